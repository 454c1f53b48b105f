/*
 * Turns project-relative paths into source-tree paths and finds commands by trying each PATH
 * folder in order, the first executable match winning.
 */
#include "Scripts.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace scripts {

std::string sourcePath(const std::string& relative) { return e2e::sourceDir() + "/" + relative; }

std::string whichCommand(const std::string& name) {
  const char* const path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty PATH entry means the current directory: ":/bin" tries "./name", then "/bin/name".
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::string();
}

}  // namespace scripts

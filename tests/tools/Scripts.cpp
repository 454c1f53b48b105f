#include "Scripts.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace scripts {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

Result run(const std::string& commandLine) {
  Result result;
  const std::string dir = makeTempDir("quazor-script");
  if (dir.empty()) {
    return result;
  }
  const std::string full =
      "(" + commandLine + ") </dev/null >" + shellQuote(dir + "/out") + " 2>" + shellQuote(dir + "/err");
  const int status = std::system(full.c_str());
  if (status != -1 && WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else if (status != -1 && WIFSIGNALED(status)) {
    result.status = 128 + WTERMSIG(status);
  }
  result.out = readFile(dir + "/out");
  result.err = readFile(dir + "/err");
  return result;
}

std::string sourcePath(const std::string& relative) { return e2e::sourceDir() + "/" + relative; }

std::string whichCommand(const std::string& name) {
  const char* const path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::string();
}

}  // namespace scripts

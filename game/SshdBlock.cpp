// quazor-sshd-block: writes the arcade's block of sshd_config for paths given, as
// quazor --sshd-config prints it for its own installation. The build runs it for the
// Debian package's drop-in, whose paths are those of the installed package; it is not
// installed.
//
//   quazor-sshd-block USER KEY_COMMAND COMMAND STATE_HOME RUNTIME_DIR OUTPUT

#include <cstdio>
#include <string>

#include "KeyLine.h"
#include "SshdConfig.h"

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: quazor-sshd-block USER KEY_COMMAND COMMAND STATE_HOME RUNTIME_DIR OUTPUT\n");
    return 2;
  }
  const sshdConfig::Paths paths{argv[2], argv[3], argv[4], argv[5]};
  for (const std::string& path : {paths.keyCommand, paths.command, paths.stateHome, paths.runtime}) {
    if (path != keyLine::kNoFolder && !keyLine::isPlainPath(path)) {
      std::fprintf(stderr, "quazor-sshd-block: %s is not a plain path\n", path.c_str());
      return 1;
    }
  }
  FILE* const out = std::fopen(argv[6], "w");
  if (out == nullptr) {
    std::fprintf(stderr, "quazor-sshd-block: cannot write %s\n", argv[6]);
    return 1;
  }
  const bool written = std::fputs(sshdConfig::block(argv[1], paths).c_str(), out) >= 0;
  return std::fclose(out) == 0 && written ? 0 : 1;
}

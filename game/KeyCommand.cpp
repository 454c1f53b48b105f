// quazor-keys: the arcade's key command, which sshd runs (AuthorizedKeysCommand) for
// every key offered at a login as the arcade's user:
//
//   quazor-keys COMMAND STATE_HOME RUNTIME_DIR FINGERPRINT TYPE KEY
//
// the first three from the server's sshd_config (as quazor --sshd-config writes them;
// RUNTIME_DIR "-" for none), the last three sshd's tokens %f %t %k. It prints the one
// authorized_keys line that lets that key visit the arcade and nothing else (see
// KeyLine), and exits 0; for anything it does not accept it prints nothing and exits 1.
// It reads no file, runs no other program and holds nothing: sshd runs it for
// strangers, before they have logged in.

#include <cstdio>
#include <string>
#include <vector>

#include "KeyLine.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::string line = keyLine::forArguments(arguments);
  if (line.empty()) {
    return 1;
  }
  return std::fputs(line.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

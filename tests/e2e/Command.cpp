/*
 * Runs a shell command line for a test, catching its output and errors in scratch files that are
 * read back into the result.
 */
#include "Command.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Tmux.h"
#include "Watchdog.h"

namespace command {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

Result run(const std::string& commandLine) {
  // A tmux server or a game that the command leaves behind ends with this process.
  e2e::watchChildren();
  Result result;
  const std::string dir = e2e::makeTempDir("quazor-run");
  // Without a folder the command is not run and status stays -1.
  if (dir.empty()) {
    return result;
  }
  // The parentheses make the redirections cover the whole line: in "a; b" both are captured, not
  // just b.
  const std::string full = "(" + commandLine + ") </dev/null >" + e2e::shellQuote(dir + "/out") + " 2>" +
                           e2e::shellQuote(dir + "/err");
  const int status = std::system(full.c_str());
  if (status != -1 && WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else if (status != -1 && WIFSIGNALED(status)) {
    // A shell ended by signal 9 gives 137.
    result.status = 128 + WTERMSIG(status);
  }
  result.out = readFile(dir + "/out");
  result.err = readFile(dir + "/err");
  return result;
}

}  // namespace command

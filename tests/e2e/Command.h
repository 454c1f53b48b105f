#ifndef QUAZOR_TESTS_COMMAND_H
#define QUAZOR_TESTS_COMMAND_H

// Running a shell command line and reading files back, for the suites that check what
// commands do: the scripts in tools/ and the installed game.

#include <string>

namespace command {

struct Result {
  int status = -1;  // the exit status, or 128 + the signal
  std::string out;
  std::string err;
};
// Runs a command line through /bin/sh with no input: standard input is /dev/null, never
// a terminal. Its output and errors are gathered in a fresh scratch folder.
Result run(const std::string& commandLine);

// The whole file, byte for byte; empty when it cannot be read.
std::string readFile(const std::string& path);

}  // namespace command

#endif

#ifndef QUAZOR_TESTS_SCRIPTS_H
#define QUAZOR_TESTS_SCRIPTS_H

// Helpers for the tests of the scripts in tools/: running a command line with its
// output and status, reading files, and where the project's files are. Every test runs
// the script from the source tree, so a change to a script is what its tests see.

#include <string>

#include "Tmux.h"

namespace scripts {

using e2e::linesOf;
using e2e::makeTempDir;
using e2e::shellQuote;

struct Result {
  int status = -1;  // the exit status, or 128 + the signal
  std::string out;
  std::string err;
};
// Runs a command line through /bin/sh with no input: standard input is /dev/null, never
// a terminal.
Result run(const std::string& commandLine);

std::string readFile(const std::string& path);
// A path in the project's source tree, for example "tools/packages.sh".
std::string sourcePath(const std::string& relative);
// Where a command is found on this process's PATH; empty when it is not.
std::string whichCommand(const std::string& name);

}  // namespace scripts

#endif

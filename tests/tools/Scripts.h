#ifndef QUAZOR_TESTS_SCRIPTS_H
#define QUAZOR_TESTS_SCRIPTS_H

// Helpers for the tests of the scripts in tools/: running a command line with its
// output and status, reading files, and where the project's files are. Every test runs
// the script from the source tree, so a change to a script is what its tests see.

#include <string>

#include "Command.h"
#include "Tmux.h"

namespace scripts {

using e2e::linesOf;
using e2e::makeTempDir;
using e2e::quazorBinary;
using e2e::shellQuote;

using command::readFile;
using command::Result;
using command::run;

// A path in the project's source tree, for example "tools/packages.sh".
std::string sourcePath(const std::string& relative);
// Where a command is found on this process's PATH; empty when it is not.
std::string whichCommand(const std::string& name);

}  // namespace scripts

#endif

#ifndef QUAZOR_TESTS_PROGRAM_H
#define QUAZOR_TESTS_PROGRAM_H

// Runs a program with its arguments as they are (no shell), standard input /dev/null,
// and keeps what it writes to standard output and standard error.

#include <string>
#include <vector>

namespace support {

struct ProgramResult {
  int status = -1;  // the exit status, or 128 + the signal, or -1 when it did not run
  std::string out;
  std::string err;
};

// arguments[0] is a path or a name on PATH; folder, when not empty, is its working folder.
ProgramResult runProgram(const std::vector<std::string>& arguments, const std::string& folder = std::string());

}  // namespace support

#endif

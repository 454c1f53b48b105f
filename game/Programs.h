#ifndef QUAZOR_PROGRAMS_H
#define QUAZOR_PROGRAMS_H

// Other programs that quazor starts: the join program, and ssh-keygen for the keys of
// invitations. Their arguments go to them as they are, one by one: no shell reads them.

#include <string>
#include <vector>

namespace programs {

// The absolute path of an executable file of that name in a folder of PATH, the first
// one; empty when there is none.
std::string onPath(const std::string& name);

// Runs the program (arguments[0], a path, or a name looked up on PATH) and waits for it:
// its exit status, or -1 when it could not run or ended by a signal. With input set, the
// program reads those bytes as its standard input; with output set, its standard output
// is kept there. Its standard error is the caller's, unless quiet.
int run(const std::vector<std::string>& arguments, const std::string* input = nullptr,
        std::string* output = nullptr, bool quiet = false);

// Becomes the program at the path arguments[0] (exec); returns only when that failed.
void become(const std::vector<std::string>& arguments);

}  // namespace programs

#endif

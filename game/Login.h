#ifndef QUAZOR_LOGIN_H
#define QUAZOR_LOGIN_H

// Who runs quazor, and on which machine: what a friend types to log in here.

#include <string>

namespace login {

// The user's name, or the user id where the system has no name for it.
std::string userName();
// The machine's name on the network (uname -n).
std::string machineName();

}  // namespace login

#endif

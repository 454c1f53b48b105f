/*
 * Asks the system for the effective user's account name and the host's node name.
 */
#include "Login.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace login {

std::string userName() {
  const passwd* entry = getpwuid(geteuid());
  return entry != nullptr && entry->pw_name != nullptr ? entry->pw_name : std::to_string(geteuid());
}

std::string machineName() {
  utsname names{};
  // An empty string means that uname failed.
  return uname(&names) == 0 ? names.nodename : std::string();
}

}  // namespace login

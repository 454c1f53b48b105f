#ifndef QUAZOR_SSHDCONFIG_H
#define QUAZOR_SSHDCONFIG_H

// quazor --sshd-config USER: the block of sshd_config that opens the arcade to anyone
// with an SSH key, as USER, the user that runs quazor --serve. Every key offered for USER
// is answered by the key command (quazor-keys, beside the game program; see KeyLine)
// with a line that runs only the visit, carrying the key's fingerprint; the block allows
// nothing else: public keys only, no forwarding of any kind, no ~/.ssh/rc, a terminal,
// one session a connection. The visit gets the folders in which the arcade's socket is
// found as they are for whoever prints the block: print it as USER, in the environment
// that quazor --serve has.
//
// PerSourceMaxStartups, the limit of connections from one address that have yet to log
// in, is a setting sshd takes outside a Match block only; it stands before the block, and
// counts for every user of the server.

#include <string>

class Installation;

namespace sshdConfig {

// The paths that the block names, each a plain path (see keyLine::isPlainPath); the
// runtime folder keyLine::kNoFolder when there is none.
struct Paths {
  std::string keyCommand;
  std::string command;
  std::string stateHome;
  std::string runtime;
};

// The block for the user.
std::string block(const std::string& user, const Paths& paths);

// Prints the block for the user and this installation, in this environment; or one line
// on standard error. The exit status.
int print(const std::string& user, const Installation& installation);

}  // namespace sshdConfig

#endif

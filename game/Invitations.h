#ifndef QUAZOR_INVITATIONS_H
#define QUAZOR_INVITATIONS_H

// Invitations: a friend without an account of their own plays through an SSH key that
// quazor --invite adds to ~/.ssh/authorized_keys on a line of its own,
//
//   restrict,pty,command="'/usr/games/quazor' --guest '/home/you/.local/state'" ssh-ed25519 AAAA... NAME
//
// For whoever logs in with that key, sshd runs this command and nothing else, whatever
// command the client asks for (restrict: no forwarding of ports, agent or X11, no
// ~/.ssh/rc; pty: a terminal all the same). The command names the installation by its
// absolute path, and carries the folders in which a hosted game's socket is found, as
// they are for the inviting user: a login over ssh gets the environment that sshd makes,
// not the user's. Such a line is an invitation when its options are exactly these, its
// command has no '"' and runs --guest, and its comment, NAME, is one plain word. Every
// other line of the file is left as it is, byte for byte.

#include <optional>
#include <string>
#include <vector>

namespace invitations {

struct Invitation {
  size_t line = 0;  // its line in the file, from 1
  std::string name;
  std::string type;
  std::string blob;
};

// The invitations among the lines of a keys file.
std::vector<Invitation> in(const std::string& bytes);
// The invitation of that name among them, if there is one.
std::optional<Invitation> named(const std::string& bytes, const std::string& name);
// The file with the line added at the end. A last line without its line feed stays the
// last, as it is, so that taking the line out again gives back the file as it was.
std::string withLine(const std::string& bytes, const std::string& line);
// The file without its line number (from 1); every other line stays as it is.
std::string withoutLine(const std::string& bytes, size_t number);
// The forced command of an invitation: the command, the state home and the runtime
// folder (when not empty), each a single-quoted word for the shell that sshd runs it
// with.
std::string forcedCommand(const std::string& command, const std::string& stateHome, const std::string& runtime);

// quazor --invite FILE [NAME], --invites and --uninvite NAME: each prints what it did,
// or one line on standard error, and gives the exit status.
int invite(const std::string& file, const std::string& name, const std::string& command);
int list();
int uninvite(const std::string& name);

}  // namespace invitations

#endif

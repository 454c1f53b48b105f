#ifndef QUAZOR_KEYLINE_H
#define QUAZOR_KEYLINE_H

// The line that the arcade's key command gives sshd for a key offered at a login, as a
// line of authorized_keys:
//
//   restrict,pty,command="/usr/bin/env 'XDG_STATE_HOME=/var/lib' 'XDG_RUNTIME_DIR=/run' '/usr/games/quazor' --visit SHA256:..." ssh-ed25519 AAAA...
//
// Whoever offers the key may log in, and runs that command and nothing else (restrict:
// no forwarding of any kind, no ~/.ssh/rc; pty: a terminal all the same). The command
// carries the key's fingerprint, which is how the arcade tells visitors apart, and the
// folders in which the arcade's socket is found: sshd gives the login its own
// environment, not the arcade's. Every word comes from sshd (the fingerprint, the type
// and the key) or from the server's sshd_config (the paths), and each is checked before
// it is used: a fingerprint as SHA256: and 43 characters of base64, the type as one of
// OpenSSH's plain key types, the key as base64 holding a key of that type, each path as
// absolute and of plain characters. Anything else gives no line at all.

#include <string>
#include <vector>

namespace keyLine {

// The characters of a path that sshd_config, an authorized_keys line and a shell all
// take as they are: letters, digits and / . _ + -.
inline constexpr const char* kPathCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._+-";
// Stands for "no runtime folder" where one is expected.
inline constexpr const char* kNoFolder = "-";

// "SHA256:" and 43 characters of [A-Za-z0-9+/], as ssh-keygen and sshd write one.
bool isFingerprint(const std::string& text);
// An absolute path of kPathCharacters only, without "//", at most 1024 bytes.
bool isPlainPath(const std::string& text);

// The command that sshd runs for a visitor: quazor --visit with the fingerprint, run by
// env with the state home and the runtime folder set (or, given kNoFolder, unset).
std::string visitCommand(const std::string& command, const std::string& stateHome, const std::string& runtime,
                         const std::string& fingerprint);

// The key command's line for its arguments, COMMAND STATE_HOME RUNTIME_DIR FINGERPRINT
// TYPE KEY, with its line feed; empty when any of them is refused.
std::string forArguments(const std::vector<std::string>& arguments);

}  // namespace keyLine

#endif

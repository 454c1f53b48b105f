/*
 * Turns a user name and the paths of an installation into text for sshd_config, printed on
 * standard output, with refusals and warnings on standard error. print gathers the paths from the
 * installation and the environment, refuses what the text could not carry, and only then calls
 * block, which joins strings and checks nothing itself. The last step walks up the folders above
 * the key command and warns about one that sshd would reject, without changing the exit status.
 */
#include "SshdConfig.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "CommandLine.h"
#include "Installation.h"
#include "KeyLine.h"

namespace sshdConfig {

namespace {

// What sshd allows at once from one address before a login (see the header).
constexpr int kStartupsPerSource = 4;
// A connection that stops answering goes after this many seconds times the count.
constexpr int kAliveInterval = 30;
// With the interval of 30 seconds, a silent connection is closed after about 30 * 4 = 120 seconds.
constexpr int kAliveCount = 4;
// The longest user name that useradd makes.
constexpr size_t kLongestUserName = 32;

// An unset variable and an empty one both come back empty, so callers need a single test.
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

// Returns the exit status 1, so that a check in print can report and leave in one statement.
int fail(const std::string& line) {
  std::fprintf(stderr, "quazor: %s\n", line.c_str());
  return 1;
}

// sshd runs a key command only when it and every folder above it belong to root and no
// one else may write to them; the first that does not, or empty.
std::string unsafeFolderOf(const std::string& path) {
  // Goes from the file up to the root: /usr/lib/x, /usr/lib, /usr, then the empty string, which
  // stands for "/". The path has to begin with a slash, since without one rfind finds nothing,
  // substr returns the same text and the walk would not end.
  std::string at = path;
  for (;;) {
    struct stat status {};
    // stat follows links, so a link is judged by its target. The mask 022 is the write bit of
    // group and others: 0755 passes, 0775 does not.
    if (stat(at.empty() ? "/" : at.c_str(), &status) != 0 || status.st_uid != 0 || (status.st_mode & 022) != 0) {
      return at.empty() ? "/" : at;
    }
    if (at.empty()) {
      return std::string();
    }
    at = at.substr(0, at.rfind('/'));
  }
}

}  // namespace

// The user and the paths go into the text as they are, so a blank or a line break in one would
// change what sshd reads; print checks them before it calls this.
std::string block(const std::string& user, const Paths& paths) {
  // sshd itself replaces %f, %t and %k with the fingerprint, type and base64 text of the offered
  // key, so they must reach the file unexpanded.
  const std::string keyCommand = paths.keyCommand + " " + paths.command + " " + paths.stateHome + " " +
                                 paths.runtime + " %f %t %k";
  std::string text;
  text += "# The arcade of quazor: anyone with an SSH key logs in as " + user + " (ssh " + user + "@HOST)\n";
  text += "# and visits the arcade that quazor --serve runs as " + user + ", and does nothing else.\n";
  text += "# Made by quazor --sshd-config " + user + ".\n";
  text += "#\n";
  text += "# sshd takes this limit outside a Match block only, so it counts for every user:\n";
  text += "# connections from one address that have yet to log in, at most this many at once.\n";
  text += "PerSourceMaxStartups " + std::to_string(kStartupsPerSource) + "\n";
  text += "\n";
  text += "Match User " + user + "\n";
  text += "    # Any key: the key command answers for it with a line that runs the visit, with\n";
  text += "    # the key's fingerprint, and nothing else. Public keys only.\n";
  // Without a keys file, a key listed in the user's own home opens nothing; the command below is
  // the one source of keys.
  text += "    AuthorizedKeysFile none\n";
  text += "    AuthorizedKeysCommand " + keyCommand + "\n";
  text += "    AuthorizedKeysCommandUser " + user + "\n";
  text += "    AuthorizedPrincipalsFile none\n";
  text += "    TrustedUserCAKeys none\n";
  text += "    AuthenticationMethods publickey\n";
  text += "    PubkeyAuthentication yes\n";
  text += "    PasswordAuthentication no\n";
  text += "    KbdInteractiveAuthentication no\n";
  text += "    HostbasedAuthentication no\n";
  text += "    PermitEmptyPasswords no\n";
  text += "    # A terminal, and no forwarding of any kind, no ~/.ssh/rc.\n";
  text += "    PermitTTY yes\n";
  text += "    DisableForwarding yes\n";
  text += "    AllowTcpForwarding no\n";
  text += "    AllowStreamLocalForwarding no\n";
  text += "    AllowAgentForwarding no\n";
  text += "    X11Forwarding no\n";
  text += "    PermitTunnel no\n";
  text += "    PermitListen none\n";
  text += "    PermitOpen none\n";
  text += "    GatewayPorts no\n";
  text += "    PermitUserRC no\n";
  text += "    # One session a connection; a connection that stops answering is closed.\n";
  text += "    MaxSessions 1\n";
  text += "    ClientAliveInterval " + std::to_string(kAliveInterval) + "\n";
  text += "    ClientAliveCountMax " + std::to_string(kAliveCount) + "\n";
  return text;
}

int print(const std::string& user, const Installation& installation) {
  // A name that sshd's Match would take as a pattern, or useradd refuse, is none.
  if (!plainWord(user, kNameCharacters) || user.size() > kLongestUserName || user[0] == '-') {
    return fail("'" + shownOnOneLine(user) + "' is not a user name (letters, digits and . _ -, at most 32)");
  }
  // An unknown user gives null and is accepted, so the block can be printed before the account
  // exists. The uid test catches a root account under another name.
  const passwd* entry = getpwnam(user.c_str());
  if (user == "root" || (entry != nullptr && entry->pw_uid == 0)) {
    return fail("the arcade's visitors would be root; give it a user of its own (adduser --system quazor)");
  }
  std::string stateHome = variable("XDG_STATE_HOME");
  // A relative path counts as unset, and HOME is tried instead.
  if (stateHome.empty() || stateHome[0] != '/') {
    const std::string home = variable("HOME");
    if (home.empty() || home[0] != '/') {
      return fail("cannot find a state folder: neither XDG_STATE_HOME nor HOME is an absolute path");
    }
    stateHome = home + "/.local/state";
  }
  const std::string runtime = variable("XDG_RUNTIME_DIR");
  // The values follow the order of the fields in Paths; all are strings, so a swap would compile
  // unnoticed.
  const Paths paths{installation.keyProgram(), installation.command(), stateHome,
                    !runtime.empty() && runtime[0] == '/' ? runtime : std::string(keyLine::kNoFolder)};
  if (access(paths.keyCommand.c_str(), X_OK) != 0) {
    return fail("cannot find the key command " + shownOnOneLine(paths.keyCommand));
  }
  // kNoFolder is let through because it stands for a missing runtime folder and is not a path.
  for (const std::string& path : {paths.keyCommand, paths.command, paths.stateHome, paths.runtime}) {
    if (path != keyLine::kNoFolder && !keyLine::isPlainPath(path)) {
      return fail("the path " + shownOnOneLine(path) +
                  " holds a character other than letters, digits and / . _ + -, which sshd_config cannot carry");
    }
  }
  std::fputs(block(user, paths).c_str(), stdout);
  // The block is right all the same: a warning, not a refusal.
  if (const std::string unsafe = unsafeFolderOf(paths.keyCommand); !unsafe.empty()) {
    std::fprintf(stderr,
                 "quazor: sshd will not run the key command: %s must belong to root and be writable by no one "
                 "else; install quazor where it is\n",
                 unsafe.c_str());
  }
  return 0;
}

}  // namespace sshdConfig

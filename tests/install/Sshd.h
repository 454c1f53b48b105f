#ifndef QUAZOR_TESTS_SSHD_H
#define QUAZOR_TESTS_SSHD_H

// A real OpenSSH server of the test's own, for the tests of invited keys: sshd started
// in the foreground on a free port of 127.0.0.1, with a scratch host key and a scratch
// configuration that reads the keys of this user from one given file and nothing of the
// system's (no PAM, no system host key, no system sshd_config). It accepts public keys
// only, and allows forwarding, terminals and the sftp subsystem, so that whatever an
// invited key may not do is refused by its line in the keys file. As root, it sees a
// scratch copy of /etc in which root's login shell is /bin/sh, so that the machine's own
// shell start-up files print nothing into a session. The server dies with the object, and with
// the test process should that die first.
//
// For the arcade's tests it can also take passwords, have lines of its own added after
// its settings (as a server's administrator adds a block), and see a scratch copy of
// /etc in place of the system's, with users of the test's own that exist for that server
// alone: it runs in a mount namespace of its own where that copy is bound over /etc.

#include <sys/types.h>

#include <string>
#include <vector>

namespace installed {

// A port of 127.0.0.1 that nothing listens on now; 0 when none could be found.
int freePort();

struct SshdOptions {
  std::string authorizedKeys;  // the keys file of every user
  bool passwords = false;      // whether passwords are taken too
  std::string added;           // lines after the server's own settings
  std::string etc;             // a folder the server sees as /etc; none when empty
};

class Sshd {
 public:
  // Starts the server for the keys in authorizedKeys; running() tells whether it
  // listens (the reason of a failure is in the test's log).
  explicit Sshd(const std::string& authorizedKeys);
  explicit Sshd(const SshdOptions& options);
  ~Sshd();
  Sshd(const Sshd&) = delete;
  Sshd& operator=(const Sshd&) = delete;

  bool running() const { return pid_ > 0; }
  int port() const { return port_; }
  // What the server has logged so far.
  std::string log() const;
  // Its configuration file, the added lines at its end.
  std::string config() const { return dir_ + "/sshd_config"; }
  // The command line that runs sshd with these arguments as this server runs, in its
  // namespace when it has one.
  std::string sshdCommand(const std::string& arguments) const;

  // The command line of ssh logging in to this server as this user with the private
  // key and the options given; a remote command goes after it. No configuration file of
  // the system's or the user's is read, no agent is asked, and the server's host key is
  // taken on first sight into a known-hosts file of the server's own.
  std::string ssh(const std::string& key, const std::string& options) const;
  // The same as another user.
  std::string ssh(const std::string& key, const std::string& options, const std::string& user) const;

 private:
  bool start();
  std::vector<std::string> launcher() const;
  void stop();

  SshdOptions options_;
  std::string dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace installed

#endif

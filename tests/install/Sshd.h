#ifndef QUAZOR_TESTS_SSHD_H
#define QUAZOR_TESTS_SSHD_H

// A real OpenSSH server of the test's own, for the tests of invited keys: sshd started
// in the foreground on a free port of 127.0.0.1, with a scratch host key and a scratch
// configuration that reads the keys of this user from one given file and nothing of the
// system's (no PAM, no system host key, no system sshd_config). It accepts public keys
// only, and allows forwarding, terminals and the sftp subsystem, so that whatever an
// invited key may not do is refused by its line in the keys file. The server dies with the object, and with
// the test process should that die first.

#include <sys/types.h>

#include <string>

namespace installed {

class Sshd {
 public:
  // Starts the server for the keys in authorizedKeys; running() tells whether it
  // listens (the reason of a failure is in the test's log).
  explicit Sshd(const std::string& authorizedKeys);
  ~Sshd();
  Sshd(const Sshd&) = delete;
  Sshd& operator=(const Sshd&) = delete;

  bool running() const { return pid_ > 0; }
  int port() const { return port_; }
  // What the server has logged so far.
  std::string log() const;

  // The command line of ssh logging in to this server as this user with the private
  // key and the options given; a remote command goes after it. No configuration file of
  // the system's or the user's is read, no agent is asked, and the server's host key is
  // taken on first sight into a known-hosts file of the server's own.
  std::string ssh(const std::string& key, const std::string& options) const;

 private:
  bool start(const std::string& authorizedKeys);
  void stop();

  std::string dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace installed

#endif

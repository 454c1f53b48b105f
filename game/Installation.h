#ifndef QUAZOR_INSTALLATION_H
#define QUAZOR_INSTALLATION_H

// Where the running program lies and what lies with it. An installed program lies in
// <prefix>/libexec/quazor and finds everything else below that same prefix, so that an
// installation moved to another prefix still works; a program anywhere else (in a build
// folder, say) is not installed, and plays in its working folder as it finds it.

#include <string>

class Installation {
 public:
  // The installation of the program at this absolute path, with no links in it.
  static Installation ofProgram(const std::string& program);
  // The installation of this process's own program; the program's path is empty when
  // the system does not tell it.
  static Installation ofRunningProgram();

  bool installed() const { return installed_; }
  const std::string& program() const { return program_; }
  // The join program, which lies beside the game program, installed or not.
  std::string joinProgram() const;
  // The arcade's key command for sshd, which lies beside the game program too.
  std::string keyProgram() const;
  // The installed pictures; empty when not installed.
  std::string sprites() const;
  // What a player types to start this game, by its absolute path: the installed
  // command (bin/quazor, or games/quazor in the Debian package), or the program itself.
  std::string command() const;

 private:
  std::string program_;
  std::string folder_;
  std::string prefix_;
  bool installed_ = false;
};

#endif

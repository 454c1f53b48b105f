#ifndef QUAZOR_LAUNCHER_H
#define QUAZOR_LAUNCHER_H

// What quazor does by its command line before a game starts: it answers --help and
// --version, handles the invitations and the board (--board, --forget), prints the
// arcade's block of sshd_config, lends the terminal to a hosted game through the join
// program (--join, --watch, and --guest for an invited key), runs the arcade (--serve)
// and visits it (--visit, through the join program too), and gets a game ready to play
// or host, or a room of the arcade (--room). An installed game works in the player's
// state folder, with a link to the installed pictures there; a game that is not
// installed plays in the folder it was started in, as it finds it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <brimstack/TerminalListener.h>

#include "CommandLine.h"
#include "Installation.h"

class Launcher {
 public:
  Launcher(const CommandLine& command, const Installation& installation)
      : command_(command), installation_(installation) {}

  // Does what the command line asks for, up to the start of the game. False when the
  // program ends here, with status(); lines for the player are printed already.
  [[nodiscard]] bool prepare();
  int status() const { return status_; }
  // The socket that the hosted game listens on for other terminals, bound since before
  // the join line was printed, with the friends who joined before the game started
  // waiting at it; null when the game is not hosted. The game takes it over.
  std::unique_ptr<brimstack::TerminalListener> takeListener() { return std::move(listener_); }
  // Whether the game takes its socket from QUAZOR_HOST_SOCKET, as a game started
  // without arguments outside an installation does.
  bool socketFromEnvironment() const { return socketFromEnvironment_; }
  // Whether the game is a room of the arcade: it has no terminal of its own, and its
  // socket is bound already (takeListener).
  bool isRoom() const { return command_.mode() == CommandLine::Mode::ROOM; }
  // The room's number; 0 for a game that is no room.
  int roomNumber() const;

 private:
  bool fail(const std::string& line);
  bool finish(int status);
  bool guest();
  // The terminal that sshd gave a guest or a visitor: a terminal at all, a plain TERM,
  // and only plain locale variables; false, with the line that says so, when not.
  bool checkVisitorsTerminal(const std::string& noTerminal);
  bool join(bool spectator, bool asGuest);
  // The sockets at which a hosted game, or the arcade, may listen: the runtime folder's
  // first; empty, with the line that says so, when there is no state folder either.
  std::vector<std::string> socketPaths(const std::string& name);
  // Makes the socket folder of --host and --serve (see join); false, with the line that
  // says so, when it cannot be used.
  bool makeSocketFolder(std::string& folder);
  bool serve();
  bool visit();
  static std::optional<std::string> askName();
  bool enterStateFolder();
  bool host();
  bool room();
  bool probe(const std::vector<std::string>& sockets) const;

  const CommandLine& command_;
  const Installation& installation_;
  int status_ = 0;
  std::unique_ptr<brimstack::TerminalListener> listener_;
  bool socketFromEnvironment_ = false;
};

#endif

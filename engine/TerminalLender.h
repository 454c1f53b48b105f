#ifndef BRIMSTACK_TERMINALLENDER_H
#define BRIMSTACK_TERMINALLENDER_H

#include <string>

namespace brimstack {

class TerminalRequest;

/// The joining program's side of lending a terminal to a game (see TerminalListener):
/// connects to the game's socket, sends the request with the terminal's descriptor,
/// reads the answer, and then waits while the game drives the terminal. The game closes
/// the connection once it has given the terminal back; a byte sent on it asks the game
/// to give it back now. Every wait can be cut short by a descriptor of the caller's
/// becoming readable (the read end of a pipe a signal handler writes to, say).
class TerminalLender {
 public:
  /// What connect() found.
  enum class Connected {
    YES,      ///< a game listens at the path
    NO_GAME,  ///< no socket at the path, or nothing listens on it
    FAILED,   ///< anything else; see getError()
  };
  /// How a wait ended.
  enum class Waited {
    READY,      ///< the answer came
    CLOSED,     ///< the game closed the connection
    WOKEN,      ///< the caller's descriptor became readable
    TIMED_OUT,  ///< the time given ran out
  };

  TerminalLender() = default;
  /// Closes the connection.
  ~TerminalLender();
  TerminalLender(const TerminalLender&) = delete;
  TerminalLender& operator=(const TerminalLender&) = delete;

  /// Connects to the socket at path (closing an earlier connection first).
  [[nodiscard]] Connected connect(const std::string& path);
  /// Sends the request with tty, the descriptor lent; false when it could not be sent.
  [[nodiscard]] bool lend(int tty, const TerminalRequest& request);
  /// Waits up to milliseconds for the game's one-line answer (see the TERMINAL_REPLY_
  /// words) and puts it, without its line feed, into answer.
  Waited waitForAnswer(int wakeFd, int milliseconds, std::string& answer);
  /// Asks the game to give the terminal back; false when the connection is gone.
  bool askBack();
  /// Waits for the game to close the connection, up to milliseconds (-1: no limit),
  /// reading what the game sends meanwhile.
  Waited waitForClose(int wakeFd, int milliseconds);
  /// Tells the game that this program is about to stop (TERMINAL_LINK_STOP) and waits
  /// up to milliseconds for it to say that the terminal is as it was before it joined
  /// (TERMINAL_REPLY_STOPPED): READY then, CLOSED when the game closed the connection
  /// meanwhile, TIMED_OUT otherwise.
  Waited stop(int milliseconds);
  /// Tells the game that this program runs again (TERMINAL_LINK_CONTINUE): it sets the
  /// terminal up again and draws it whole. False when the connection is gone.
  bool resume();
  /// Whether the game has said that it gave the terminal back whole
  /// (TERMINAL_REPLY_GIVEN_BACK) before it closed the connection.
  bool wasGivenBack() const { return givenBack_; }
  /// Whether the game has said that the terminal came back because the whole game
  /// ended (TERMINAL_REPLY_GAME_OVER).
  bool wasGameOver() const { return gameOver_; }
  /// What the last failure was, as one line of text.
  const std::string& getError() const { return error_; }

 private:
  // Waits for the connection or wakeFd to become readable; READY for the connection.
  Waited waitReadable(int wakeFd, int milliseconds);
  // Reads what the game sent and takes its whole lines; CLOSED once it closed the
  // connection, READY otherwise.
  Waited readSaid();

  int fd_ = -1;
  std::string error_;
  // What the game sent after its answer: the start of a line still coming.
  std::string said_;
  bool givenBack_ = false;
  bool stopped_ = false;
  bool gameOver_ = false;
};

}  // namespace brimstack

#endif

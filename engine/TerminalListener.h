#ifndef BRIMSTACK_TERMINALLISTENER_H
#define BRIMSTACK_TERMINALLISTENER_H

#include <string>
#include <vector>

namespace brimstack {

/// The most joined terminals that play beside the game's own one.
inline constexpr int JOINED_PLAYERS_MAX = 3;
/// The most joined terminals that only watch.
inline constexpr int SPECTATORS_MAX = 8;
/// The steps a peer has, from its connection on, to send its whole request.
inline constexpr int TERMINAL_REQUEST_STEPS = 90;

/// The game's side of lending terminals: a Unix-domain stream socket at a path, where
/// programs of the game's own user connect and send a TerminalRequest line with their
/// terminal's descriptor (SCM_RIGHTS). poll(), once per step, takes in what has arrived
/// without ever waiting: a peer gets TERMINAL_REQUEST_STEPS steps for its request and
/// is dropped after that. A good request is answered "ok" and its terminal given to
/// GraphicsManager::addTerminal with the connection as the link and the request's tag,
/// which the graphics manager owns from then on; any other gets its refusal and is
/// closed.
///
/// The socket is the one-game-per-path lock: open() refuses a path at which a game
/// answers, takes over a stale socket that nothing answers on, and the socket goes
/// when the listener does. The folder holding it must be the user's alone: open()
/// refuses one that anybody else may enter. Peers of another user id (SO_PEERCRED) are
/// refused and logged.
class TerminalListener {
 public:
  /// What open() found.
  enum class Opened {
    BOUND,          ///< listening at the path
    TAKEN,          ///< another game listens there
    UNSAFE_FOLDER,  ///< the folder is missing, not a folder, not the user's, or open to others
    FAILED,         ///< anything else; see getError()
  };

  /// A listener for the socket at path, not yet open. The seat limits count joined
  /// terminals only.
  explicit TerminalListener(std::string path, int playersMax = JOINED_PLAYERS_MAX,
                            int spectatorsMax = SPECTATORS_MAX, int requestSteps = TERMINAL_REQUEST_STEPS);
  /// Closes every connection still waiting and removes the socket if it is still the
  /// one bound (same device and inode), not one that another game has bound there since.
  ~TerminalListener();
  TerminalListener(const TerminalListener&) = delete;
  TerminalListener& operator=(const TerminalListener&) = delete;

  /// Binds and listens. Writes no log line, so that it can run before the log exists.
  /// A listener that did not bind holds nothing open, and may try again.
  [[nodiscard]] Opened open();
  /// Why open() did not bind, as one line of text; empty after BOUND.
  const std::string& getError() const { return error_; }
  /// The socket's path.
  const std::string& getPath() const { return path_; }

  /// Accepts new peers and reads what waiting ones have sent, without blocking; answers
  /// every complete request, and drops peers whose time is up. Does nothing before a
  /// successful open().
  void poll();
  /// Before the game runs: accepts new peers and tells each to wait, without reading
  /// their requests, which poll() answers once the game runs; drops peers that have gone
  /// meanwhile. Writes no log line. Does nothing before a successful open().
  void hold();
  /// The listening socket, for a wait on it (see hold()); -1 before a successful open().
  int getDescriptor() const { return socket_; }
  /// Peers connected whose request has not been answered yet.
  int waitingCount() const { return static_cast<int>(waiting_.size()); }

 private:
  struct Peer {
    int fd = -1;
    int pid = 0;
    int tty = -1;
    std::string line;
    int stepsLeft = 0;
  };

  void accept();
  // Takes one connection from the queue; false when none is waiting. A peer of another
  // user is refused and closed here, and logged only when logging.
  bool take(Peer& peer, bool logging);
  // Whether the peer has closed its end; once its request is read, also whether it has
  // asked for its terminal back.
  static bool hasLeft(const Peer& peer, bool requestRead);
  // Reads what the peer has sent; true once it is done with (answered or dropped).
  bool read(Peer& peer);
  void answer(Peer& peer);
  // Answers with the refusal, logs it with the reason why, and closes the connection.
  static void refuse(Peer& peer, const char* answer, const char* why);
  static void close(Peer& peer);

  std::string path_;
  int playersMax_;
  int spectatorsMax_;
  int requestSteps_;
  int socket_ = -1;
  int lock_ = -1;
  // The socket file bound, to tell it from one that replaced it.
  unsigned long long device_ = 0;
  unsigned long long inode_ = 0;
  std::string error_;
  std::vector<Peer> waiting_;
};

}  // namespace brimstack

#endif

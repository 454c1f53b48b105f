#ifndef BRIMSTACK_TERMINALREQUEST_H
#define BRIMSTACK_TERMINALREQUEST_H

#include <optional>
#include <string>

namespace brimstack {

/// The first word of every request: the protocol's name and version. A listener
/// refuses a request with any other.
inline constexpr const char* TERMINAL_PROTOCOL = "brimstack-terminal/1";
/// The longest request line, its line feed included; a listener drops a peer that sends
/// more before the line feed.
inline constexpr int TERMINAL_REQUEST_MAX = 128;
/// The longest terminal type a request may name.
inline constexpr int TERMINAL_TYPE_MAX = 64;
/// The longest tag a request may carry.
inline constexpr int TERMINAL_TAG_MAX = 32;

/// The one-line answers of a listener to a request. Each ends with a line feed on the
/// wire.
///@{
inline constexpr const char* TERMINAL_REPLY_OK = "ok";
/// Every seat for the request's role is taken.
inline constexpr const char* TERMINAL_REPLY_FULL = "full";
/// curses cannot drive a terminal of the requested type.
inline constexpr const char* TERMINAL_REPLY_UNKNOWN_TYPE = "unknown-type";
/// The descriptor that came with the request is no terminal.
inline constexpr const char* TERMINAL_REPLY_NOT_A_TERMINAL = "not-a-terminal";
/// The request was not one line of the protocol, or came without exactly one descriptor.
inline constexpr const char* TERMINAL_REPLY_BAD_REQUEST = "bad-request";
/// The peer runs as another user.
inline constexpr const char* TERMINAL_REPLY_DENIED = "denied";
/// Not an answer yet: the game has not started, and answers once it does. The peer
/// keeps waiting for the answer that follows.
inline constexpr const char* TERMINAL_REPLY_WAIT = "wait";
/// Sent on the link once the terminal is given back whole (its screen restored and
/// its modes set back), just before the link closes; a link that closes without it
/// was dropped by a game that could not give the terminal back, or by one that died.
inline constexpr const char* TERMINAL_REPLY_GIVEN_BACK = "back";
/// Sent on the link before TERMINAL_REPLY_GIVEN_BACK when the terminal is given back
/// because the whole game ends, not because the terminal left it.
inline constexpr const char* TERMINAL_REPLY_GAME_OVER = "over";
/// Sent on the link once the terminal is lent out for a while (see
/// TERMINAL_LINK_STOP): its screen and modes are as they were before it joined.
inline constexpr const char* TERMINAL_REPLY_STOPPED = "stopped";
///@}

/// The bytes a lender sends on the link. Any other byte asks for the terminal back for
/// good.
///@{
/// The lender is about to stop (job control): the game gives the terminal's screen and
/// modes back as they were, keeps the terminal joined, draws nothing to it and reads
/// nothing from it, and answers TERMINAL_REPLY_STOPPED.
inline constexpr char TERMINAL_LINK_STOP = 'z';
/// The lender runs again: the game sets its modes and screen again and draws it whole.
/// Sent after every continue, a stop the lender could not see coming (SIGSTOP) among
/// them.
inline constexpr char TERMINAL_LINK_CONTINUE = 'c';
///@}

/// What a program that lends its terminal to a game asks for: the line it sends
/// (beside the terminal's descriptor) over the game's socket, and its parsing. The line
/// is "brimstack-terminal/1 ROLE TERM", ROLE "player" or "spectator", TERM a plain
/// terminfo name (see isPlainTerminalType), one blank between the words. A lender that
/// a go-between sent to the game adds a fourth word, the tag the go-between gave it
/// (see isPlainTag), so that the game can tell the go-between which terminal is which.
class TerminalRequest {
 public:
  /// A request for a terminal of the curses type term, to play or only to watch.
  TerminalRequest(bool spectator, std::string term, std::string tag = std::string());

  /// Whether the terminal only watches: it takes no seat.
  bool isSpectator() const { return spectator_; }
  /// The terminal's curses type, as TERM names it.
  const std::string& getTerm() const { return term_; }
  /// The request's tag; empty when it carries none.
  const std::string& getTag() const { return tag_; }

  /// The request line, with its line feed.
  std::string format() const;
  /// The request in a line without its line feed; nothing for any line that format
  /// would not write: another protocol, an unknown role, a type or a tag that is not
  /// plain, extra words or blanks.
  static std::optional<TerminalRequest> parse(const std::string& line);
  /// Whether text can name a terminfo entry and nothing else: 1 to TERMINAL_TYPE_MAX
  /// letters, digits and the characters . _ + - (no '/', which would name a file, no
  /// blank and no control character).
  static bool isPlainTerminalType(const std::string& text);
  /// Whether text can be a tag: 1 to TERMINAL_TAG_MAX letters, digits, '-' and '_'.
  static bool isPlainTag(const std::string& text);

 private:
  bool spectator_;
  std::string term_;
  std::string tag_;
};

}  // namespace brimstack

#endif

#ifndef BRIMSTACK_TERMINALREQUEST_H
#define BRIMSTACK_TERMINALREQUEST_H

#include <optional>
#include <string>
#include <vector>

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
/// The last word of a request line that a line of keys follows (see TerminalRequest).
inline constexpr const char* TERMINAL_KEYS_WORD = "+keys";
/// The first word of the line of keys.
inline constexpr const char* TERMINAL_KEYS_LINE = "keys";
/// The most key codes a line of keys holds.
inline constexpr int TERMINAL_KEYS_MAX = 16;
/// The largest key code a line of keys may name: curses' KEY_MAX.
inline constexpr int TERMINAL_KEY_CODE_MAX = 511;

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
///
/// A lender with keys of its own (a player's chosen keys, which the game gives meaning
/// to) ends the line with the word TERMINAL_KEYS_WORD, "+keys", and sends a second line,
/// "keys CODE...", of 1 to TERMINAL_KEYS_MAX decimal key codes from 1 to
/// TERMINAL_KEY_CODE_MAX, one blank between the words, at most TERMINAL_REQUEST_MAX
/// bytes too. "+keys" is no tag, so a request without keys reads as it always has, and
/// a listener that does not know the word refuses the request rather than take the
/// second line for the lender's later bytes.
class TerminalRequest {
 public:
  /// A request for a terminal of the curses type term, to play or only to watch, with
  /// the lender's keys (none: no line of keys).
  TerminalRequest(bool spectator, std::string term, std::string tag = std::string(),
                  std::vector<int> keys = std::vector<int>());

  /// Whether the terminal only watches: it takes no seat.
  bool isSpectator() const { return spectator_; }
  /// The terminal's curses type, as TERM names it.
  const std::string& getTerm() const { return term_; }
  /// The request's tag; empty when it carries none.
  const std::string& getTag() const { return tag_; }
  /// The lender's key codes; empty when the request has no line of keys.
  ///@{
  const std::vector<int>& getKeys() const { return keys_; }
  void setKeys(std::vector<int> keys);
  ///@}
  /// Whether the request line said that a line of keys follows it: the request is whole
  /// only once that line is read (parseKeys) and set.
  bool expectsKeys() const { return expectsKeys_; }

  /// The request line, with its line feed, and the line of keys after it where there
  /// are keys.
  std::string format() const;
  /// The key codes of a line of keys without its line feed; nothing for any line that
  /// format would not write: another first word, no codes or too many, a code that is
  /// not a plain decimal number in range (no sign, no leading zero), extra blanks.
  static std::optional<std::vector<int>> parseKeys(const std::string& line);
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
  // The request line without the word that announces keys.
  static std::optional<TerminalRequest> parseLine(const std::string& line);

  bool spectator_;
  std::string term_;
  std::string tag_;
  std::vector<int> keys_;
  bool expectsKeys_ = false;
};

}  // namespace brimstack

#endif

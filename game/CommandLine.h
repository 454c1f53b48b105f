#ifndef QUAZOR_COMMANDLINE_H
#define QUAZOR_COMMANDLINE_H

// The arguments of quazor, read before anything else happens: what the program is to
// do, with the values its option takes, or the one line that refuses them. Every
// argument is checked before any is acted on, so that a wrong one is never overlooked.

#include <string>
#include <vector>

class CommandLine {
 public:
  enum class Mode { PLAY, HELP, VERSION, HOST, JOIN, WATCH, INVITE, INVITES, UNINVITE, GUEST, BOARD, FORGET, SERVE, VISIT, ROOM, SSHD_CONFIG };

  // The most rooms of an arcade, and so the highest room number.
  static constexpr int ROOMS_MAX = 64;

  // The arguments after the program's name.
  static CommandLine parse(const std::vector<std::string>& arguments);

  // Whether the arguments were accepted; when not, refusal() is the line to print after
  // "quazor: " and the program ends with status 2.
  bool accepted() const { return refusal_.empty(); }
  const std::string& refusal() const { return refusal_; }
  Mode mode() const { return mode_; }
  // The values of --invite (the key file, then the name, possibly empty), of --uninvite
  // (the name), of --guest (the state home, then the runtime folder when given), of
  // --forget (the name), of --serve (the number of rooms, 8 unless --rooms gives it), of
  // --visit (the key's fingerprint, as sshd gave it: the visit checks it), of --room (the
  // room's number, 1 to ROOMS_MAX, then its socket's absolute path) and of --sshd-config
  // (the arcade's user).
  const std::vector<std::string>& values() const { return values_; }
  // The PostgreSQL database of --board-url, empty for the SQLite file of the state folder.
  const std::string& boardUrl() const { return boardUrl_; }
  // Whether --board-url goes with the mode: the modes that use the board.
  static bool takesBoardUrl(Mode mode);

 private:
  static CommandLine refused(const std::string& line);

  Mode mode_ = Mode::PLAY;
  std::vector<std::string> values_;
  std::string boardUrl_;
  std::string refusal_;
};

// Text shown on one line: control characters become '?'.
std::string shownOnOneLine(const std::string& text);

// Letters, digits and ._-: the characters of a plain name (an invited friend's, say).
inline constexpr const char* kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-";
// Whether text is one word of the characters given, at most 64 bytes long.
bool plainWord(const std::string& text, const std::string& characters);

#endif

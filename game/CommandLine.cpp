/*
 * Turns the program's arguments into a CommandLine that holds either a mode with its values or a
 * line of refusal. parse() works in three stages and returns as soon as one has decided: options
 * that must stand first and are read with their own arguments, then --board-url taken out from
 * among the others, then --serve, --forget and the plain options read from the words left. The
 * small helpers check the form of a single value.
 */
#include "CommandLine.h"

#include "PostgresBoard.h"
#include <string>

namespace {

bool absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// The arcade's rooms unless --rooms says otherwise.
constexpr int kDefaultRooms = 8;
constexpr int kMaxRooms = CommandLine::ROOMS_MAX;

constexpr const char* kRoomRefusal = "--room N --room-socket PATH is what the arcade starts for each of its rooms";

// A room's number as the arcade writes it: 1 to ROOMS_MAX in plain decimal digits.
bool roomNumber(const std::string& text) {
  // The length is tested before std::stoi, which then cannot overflow, and a leading 0 is refused:
  // "7" and "64" pass, "07" and "0" do not, and "65" fails the comparison below.
  if (text.empty() || text.size() > 2 || text[0] == '0' || text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  return std::stoi(text) <= CommandLine::ROOMS_MAX;
}

}  // namespace

std::string shownOnOneLine(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    // Without the cast, a byte of 0x80 or more would be negative where char is signed and pass for
    // a control character, so UTF-8 letters would turn into '?'.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      c = '?';
    }
  }
  return line;
}

bool plainWord(const std::string& text, const std::string& characters) {
  return !text.empty() && text.size() <= 64 && text.find_first_not_of(characters) == std::string::npos;
}

CommandLine CommandLine::refused(const std::string& line) {
  CommandLine command;
  // The line must not be empty, since accepted() tells a refusal by it. The mode stays PLAY, so a
  // caller has to look at accepted() before mode().
  command.refusal_ = line;
  return command;
}

bool CommandLine::takesBoardUrl(Mode mode) { return mode == Mode::BOARD || mode == Mode::FORGET || mode == Mode::SERVE; }

CommandLine CommandLine::parse(const std::vector<std::string>& arguments) {
  CommandLine command;
  const std::string first = arguments.empty() ? std::string() : arguments[0];
  // With no arguments the range runs from end to end; begin() + 1 would step past the end.
  const std::vector<std::string> rest(arguments.empty() ? arguments.end() : arguments.begin() + 1, arguments.end());

  // The options of inviting take values and come alone.
  if (first == "--invite") {
    if (rest.empty() || rest.size() > 2) {
      return refused("--invite takes a public key file and, optionally, a name; see quazor --help");
    }
    command.mode_ = Mode::INVITE;
    // Two values are stored in either case, so that the name can be read without a size check.
    command.values_ = {rest[0], rest.size() == 2 ? rest[1] : std::string()};
    return command;
  }
  if (first == "--invites") {
    if (!rest.empty()) {
      return refused("--invites takes no other argument; see quazor --help");
    }
    command.mode_ = Mode::INVITES;
    return command;
  }
  if (first == "--uninvite") {
    if (rest.size() != 1) {
      return refused("--uninvite takes the name of an invited friend; see quazor --help");
    }
    command.mode_ = Mode::UNINVITE;
    command.values_ = rest;
    return command;
  }
  if (first == "--guest") {
    // The forced command of an invitation: the folders are absolute paths.
    if (rest.empty() || rest.size() > 2 || !absolute(rest[0]) || (rest.size() == 2 && !absolute(rest[1]))) {
      return refused("--guest is what an invited key runs over ssh; see quazor --invite");
    }
    command.mode_ = Mode::GUEST;
    command.values_ = rest;
    return command;
  }
  if (first == "--sshd-config") {
    if (rest.size() != 1) {
      return refused("--sshd-config takes the name of the user that runs the arcade; see man quazor-arcade");
    }
    command.mode_ = Mode::SSHD_CONFIG;
    command.values_ = rest;
    return command;
  }

  if (first == "--visit") {
    if (rest.size() != 1) {
      return refused("--visit is what a key of the arcade runs over ssh; see quazor --serve");
    }
    command.mode_ = Mode::VISIT;
    command.values_ = rest;
    return command;
  }
  if (first == "--room" || first == "--room-socket") {
    // What the arcade starts for each of its rooms: both options, in either order.
    const bool ordered = first == "--room";
    // The four are option, value, option, value: with --room first the number is at index 1 and
    // the socket at 3, otherwise the other way round.
    if (arguments.size() != 4 || arguments[2] != (ordered ? "--room-socket" : "--room")) {
      return refused(kRoomRefusal);
    }
    const std::string& number = ordered ? arguments[1] : arguments[3];
    const std::string& socket = ordered ? arguments[3] : arguments[1];
    if (!roomNumber(number) || !absolute(socket)) {
      return refused(kRoomRefusal);
    }
    command.mode_ = Mode::ROOM;
    command.values_ = {number, socket};
    return command;
  }

  // --board-url URL may stand anywhere among the others; the rest is read without it.
  std::vector<std::string> words;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] != "--board-url") {
      words.push_back(arguments[i]);
      continue;
    }
    if (!command.boardUrl_.empty()) {
      return refused("--board-url is given twice; see quazor --help");
    }
    // The size test comes first, so a --board-url at the very end is refused before the next
    // argument is read. An accepted URL is stepped over by the ++i below and does not reach words.
    if (i + 1 == arguments.size() || !PostgresBoard::isUrl(arguments[i + 1])) {
      return refused("--board-url takes the URL of a PostgreSQL database, postgresql://...; see quazor --help");
    }
    command.boardUrl_ = arguments[++i];
  }
  const std::string word = words.empty() ? std::string() : words[0];
  if (word == "--serve") {
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    // The arcade: --rooms N, 1 to 64, is the one option beside it.
    if (rest.empty()) {
      command.mode_ = Mode::SERVE;
      command.values_ = {std::to_string(kDefaultRooms)};
      return command;
    }
    // Two digits at most keep std::stoi in range. Unlike a room's number, a leading 0 is taken:
    // "08" is stored as "8", while "0" and "65" fail the range test.
    const bool number = rest.size() == 2 && rest[0] == "--rooms" && !rest[1].empty() && rest[1].size() <= 2 &&
                        rest[1].find_first_not_of("0123456789") == std::string::npos;
    if (!number || std::stoi(rest[1]) < 1 || std::stoi(rest[1]) > kMaxRooms) {
      return refused("--serve takes --rooms N, N from 1 to " + std::to_string(kMaxRooms) +
                     ", and --board-url URL; see man quazor-arcade");
    }
    command.mode_ = Mode::SERVE;
    command.values_ = {std::to_string(std::stoi(rest[1]))};
    return command;
  }
  if (word == "--forget") {
    if (words.size() != 2) {
      return refused("--forget takes the name of a visitor on the board; see quazor --help");
    }
    command.mode_ = Mode::FORGET;
    command.values_ = {words[1]};
    return command;
  }

  // Every word is checked, also those after --help, so "--help --bogus" is refused. --serve and
  // --forget are not in the list because they count only as the first word: "--board --serve" is
  // refused here.
  for (const std::string& argument : words) {
    if (argument != "-h" && argument != "--help" && argument != "--version" && argument != "--host" &&
        argument != "--join" && argument != "--watch" && argument != "--board") {
      return refused("unknown argument '" + shownOnOneLine(argument) + "'; see quazor --help");
    }
  }
  // The first argument decides: --help and --version answer whatever follows them.
  if (word == "-h" || word == "--help") {
    command.mode_ = Mode::HELP;
  } else if (word == "--version") {
    command.mode_ = Mode::VERSION;
  } else if (word == "--host" || word == "--join" || word == "--watch" || word == "--board") {
    if (words.size() > 1) {
      return refused(word + " takes no other argument; see quazor --help");
    }
    command.mode_ = word == "--host"   ? Mode::HOST
                    : word == "--join" ? Mode::JOIN
                    : word == "--watch" ? Mode::WATCH
                                        : Mode::BOARD;
  }
  // --serve and --forget have returned by now, so BOARD is the one mode left that uses a URL;
  // --help and --version let it pass unused. A lone --board-url leaves the mode at PLAY and is
  // refused.
  if (!command.boardUrl_.empty() && command.mode_ != Mode::HELP && command.mode_ != Mode::VERSION &&
      !takesBoardUrl(command.mode_)) {
    return refused("--board-url goes with --serve, --board or --forget; see quazor --help");
  }
  return command;
}

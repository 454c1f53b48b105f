#include "CommandLine.h"

namespace {

bool absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

}  // namespace

std::string shownOnOneLine(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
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
  command.refusal_ = line;
  return command;
}

CommandLine CommandLine::parse(const std::vector<std::string>& arguments) {
  CommandLine command;
  const std::string first = arguments.empty() ? std::string() : arguments[0];
  const std::vector<std::string> rest(arguments.empty() ? arguments.end() : arguments.begin() + 1, arguments.end());

  // The options of inviting take values and come alone.
  if (first == "--invite") {
    if (rest.empty() || rest.size() > 2) {
      return refused("--invite takes a public key file and, optionally, a name; see quazor --help");
    }
    command.mode_ = Mode::INVITE;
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
      return refused("--sshd-config takes the name of the user that runs the arcade; see man quazor");
    }
    command.mode_ = Mode::SSHD_CONFIG;
    command.values_ = rest;
    return command;
  }

  for (const std::string& argument : arguments) {
    if (argument != "-h" && argument != "--help" && argument != "--version" && argument != "--host" &&
        argument != "--join" && argument != "--watch") {
      return refused("unknown argument '" + shownOnOneLine(argument) + "'; see quazor --help");
    }
  }
  // The first argument decides: --help and --version answer whatever follows them.
  if (first == "-h" || first == "--help") {
    command.mode_ = Mode::HELP;
  } else if (first == "--version") {
    command.mode_ = Mode::VERSION;
  } else if (first == "--host" || first == "--join" || first == "--watch") {
    if (!rest.empty()) {
      return refused(first + " takes no other argument; see quazor --help");
    }
    command.mode_ = first == "--host" ? Mode::HOST : first == "--join" ? Mode::JOIN : Mode::WATCH;
  }
  return command;
}

#include "Launcher.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

#include "Arcade.h"
#include "ArcadeConnection.h"
#include "BoardCommands.h"
#include "BoardNames.h"
#include "Invitations.h"
#include "Login.h"
#include "Programs.h"
#include "SettingsFile.h"
#include "SshdConfig.h"
#include "StateFolder.h"
#include "Usage.h"

namespace {

// The program each room of the arcade runs: this one.
constexpr const char* kOwnProgram = "/proc/self/exe";
// How long a visit waits for the arcade's answer, in milliseconds.
constexpr int kArcadeAnswerWait = 10000;
// The terminals a room of the arcade takes: its seats, and those that watch.
constexpr int kRoomPlayers = 4;
constexpr int kRoomSpectators = 8;

// The locale variables a client may send over ssh (sshd's AcceptEnv).
constexpr const char* kLocaleVariables[] = {
    "LANG",    "LANGUAGE", "LC_ALL",  "LC_CTYPE",       "LC_NUMERIC",     "LC_TIME",    "LC_COLLATE",        "LC_MONETARY",
    "LC_MESSAGES", "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

std::string workingFolder() {
  char path[4096];
  return getcwd(path, sizeof path) == nullptr ? std::string(".") : std::string(path);
}

bool inTerminal() { return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0; }

bool isFile(const std::string& path, mode_t type) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && (status.st_mode & S_IFMT) == type;
}

bool isExecutable(const std::string& path) { return isFile(path, S_IFREG) && access(path.c_str(), X_OK) == 0; }

// A folder of this user's that nobody else may enter, and no link.
bool isPrivateFolder(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
         (status.st_mode & 077) == 0;
}

bool sameFile(const std::string& one, const std::string& other) {
  struct stat first {};
  struct stat second {};
  return stat(one.c_str(), &first) == 0 && stat(other.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// A word for a shell as the player types it: as it is when it holds nothing but
// letters, digits and ._/-, else in single quotes.
std::string shellWord(const std::string& word) {
  if (!word.empty() && word.find_first_not_of(std::string(kNameCharacters) + "/") == std::string::npos) {
    return word;
  }
  std::string quoted = "'";
  for (const char c : word) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

// Reads a line from the terminal a byte at a time, so that nothing typed after it is
// taken from the game; false at the end of the input before a line feed. Meanwhile the
// listener tells every friend who joins to wait for the game.
bool readLine(brimstack::TerminalListener& listener) {
  for (;;) {
    pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {listener.getDescriptor(), POLLIN, 0}};
    // Now and then also for friends who gave up waiting, whose connections go.
    const int ready = ::poll(waits, 2, 1000);
    if (ready < 0 && errno != EINTR) {
      return false;
    }
    listener.hold();
    if (ready <= 0 || (waits[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
      continue;
    }
    char c = 0;
    const ssize_t got = read(STDIN_FILENO, &c, 1);
    if (got == 1 && c == '\n') {
      return true;
    }
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
      return false;
    }
  }
}

}  // namespace

bool Launcher::fail(const std::string& line) {
  std::fprintf(stderr, "quazor: %s\n", line.c_str());
  status_ = 1;
  return false;
}

bool Launcher::finish(int status) {
  status_ = status;
  return false;
}

bool Launcher::prepare() {
  switch (command_.mode()) {
    case CommandLine::Mode::HELP:
      std::fputs(usageText(), stdout);
      return finish(0);
    case CommandLine::Mode::VERSION:
      std::fputs(versionText(), stdout);
      return finish(0);
    case CommandLine::Mode::INVITE:
      return finish(invitations::invite(command_.values()[0], command_.values()[1], installation_.command()));
    case CommandLine::Mode::INVITES:
      return finish(invitations::list());
    case CommandLine::Mode::UNINVITE:
      return finish(invitations::uninvite(command_.values()[0]));
    case CommandLine::Mode::SSHD_CONFIG:
      return finish(sshdConfig::print(command_.values()[0], installation_));
    case CommandLine::Mode::GUEST:
      return guest() && join(false, true);
    case CommandLine::Mode::SERVE:
      return enterStateFolder() && serve();
    case CommandLine::Mode::VISIT:
      return visit();
    case CommandLine::Mode::JOIN:
    case CommandLine::Mode::WATCH:
      if (!inTerminal()) {
        return fail(std::string(command_.mode() == CommandLine::Mode::JOIN ? "--join" : "--watch") + " needs a terminal");
      }
      return join(command_.mode() == CommandLine::Mode::WATCH, false);
    case CommandLine::Mode::HOST:
      if (!inTerminal()) {
        return fail("--host needs a terminal");
      }
      return enterStateFolder() && host();
    case CommandLine::Mode::BOARD:
      // In the folder the arcade works in: the state folder when installed, else here.
      return enterStateFolder() && finish(boardCommands::show(command_.boardUrl(), workingFolder()));
    case CommandLine::Mode::FORGET:
      return enterStateFolder() &&
             finish(boardCommands::forget(command_.values()[0], command_.boardUrl(), workingFolder()));
    case CommandLine::Mode::ROOM:
      return room();
    case CommandLine::Mode::PLAY:
      if (!installation_.installed()) {
        // A game in the source tree plays as it always has.
        socketFromEnvironment_ = true;
        return true;
      }
      return enterStateFolder();
  }
  return finish(1);
}

// What an invited key runs: it joins the hosted game as --join does, in the folders
// given, with no more of what the client sent than its terminal and its type. The client
// chooses TERM, so it has to be a plain terminfo name before curses looks it up (no path,
// no control character).
bool Launcher::guest() {
  if (!checkVisitorsTerminal("a guest plays in a terminal; log in with ssh -t")) {
    return false;
  }
  setenv("XDG_STATE_HOME", command_.values()[0].c_str(), 1);
  if (command_.values().size() > 1) {
    setenv("XDG_RUNTIME_DIR", command_.values()[1].c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
  return true;
}

bool Launcher::checkVisitorsTerminal(const std::string& noTerminal) {
  unsetenv("SSH_ORIGINAL_COMMAND");
  if (!inTerminal()) {
    return fail(noTerminal);
  }
  if (!plainWord(variable("TERM"), std::string("+") + kNameCharacters)) {
    return fail(
        "TERM is not a plain terminal type (letters, digits and . _ + -, at most 64); set it to your terminal's, such "
        "as xterm-256color");
  }
  for (const char* name : kLocaleVariables) {
    if (!plainWord(variable(name), std::string("@") + kNameCharacters)) {
      unsetenv(name);
    }
  }
  return true;
}

bool Launcher::probe(const std::vector<std::string>& sockets) const {
  std::vector<std::string> arguments = {installation_.joinProgram(), "--probe"};
  arguments.insert(arguments.end(), sockets.begin(), sockets.end());
  return programs::run(arguments) == 0;
}

// The hosted game's socket lies in a folder only this user may enter: quazor in the
// runtime folder where the login has one, else run in the state folder. Joining tries
// both, the runtime folder first, so that a login without XDG_RUNTIME_DIR still finds a
// game hosted from one with it, and the other way round. Nothing is made for joining: a
// folder that is not there holds no game.
bool Launcher::join(bool spectator, bool asGuest) {
  const std::string joining = installation_.joinProgram();
  if (!isExecutable(joining)) {
    return fail("cannot find the join program " + joining);
  }
  const std::vector<std::string> sockets = socketPaths("socket");
  if (sockets.empty()) {
    return false;
  }
  // A guest cannot host a game, so is told no more than that there is none.
  if (asGuest && !probe(sockets)) {
    std::fprintf(stderr, "no game is hosted\n");
    return finish(1);
  }
  std::vector<std::string> arguments = {joining};
  if (spectator) {
    arguments.push_back("--spectator");
  }
  // The player's own keys go with the request. A guest logs in as the host, whose
  // settings are not the guest's: the game gives a guest the default keys.
  if (!asGuest) {
    SettingsFile settings(SettingsFile::defaultPath());
    settings.load();
    for (const SettingsFile::Fault& fault : settings.faults()) {
      std::fprintf(stderr, "quazor: %s %s\n", shownOnOneLine(settings.path()).c_str(),
                   SettingsFile::describe(fault).c_str());
    }
    std::string keys;
    for (const int key : settings.settings().keyCodes()) {
      keys += (keys.empty() ? "" : ",") + std::to_string(key);
    }
    arguments.push_back("--keys");
    arguments.push_back(keys);
  }
  arguments.insert(arguments.end(), sockets.begin(), sockets.end());
  programs::become(arguments);
  return fail("cannot run the join program " + joining);
}

std::vector<std::string> Launcher::socketPaths(const std::string& name) {
  std::vector<std::string> sockets;
  if (const std::string runtime = stateFolder::runtimeFolder(); !runtime.empty()) {
    sockets.push_back(runtime + "/" + name);
  }
  if (const std::string state = stateFolder::path(); !state.empty()) {
    sockets.push_back(state + "/run/" + name);
  }
  if (sockets.empty()) {
    fail("cannot find a state folder: neither XDG_STATE_HOME nor HOME is set");
  }
  return sockets;
}

// An installed game works in the state folder, with the installed pictures linked into
// it; it keeps less log than a game started in the source tree, since this is the
// player's own disk and the log is for finding faults.
bool Launcher::enterStateFolder() {
  if (command_.mode() == CommandLine::Mode::HOST && !isExecutable(installation_.joinProgram())) {
    return fail("cannot find the join program " + installation_.joinProgram());
  }
  if (!installation_.installed()) {
    return true;
  }
  const std::string pictures = installation_.sprites();
  if (!isFile(pictures, S_IFDIR)) {
    return fail("cannot find the installed pictures " + pictures);
  }
  if (variable("BRIMSTACK_LOG_LIMIT").empty()) {
    setenv("BRIMSTACK_LOG_LIMIT", "8M", 1);
  }
  const std::string state = stateFolder::path();
  if (state.empty()) {
    return fail("cannot find a state folder: neither XDG_STATE_HOME nor HOME is set");
  }
  std::string error;
  if (!stateFolder::make(state, error) || !stateFolder::keepPrivate(state, error) ||
      !stateFolder::linkPictures(state, pictures, error)) {
    return fail(error);
  }
  if (chdir(state.c_str()) != 0) {
    return fail("cannot enter the state folder " + state);
  }
  // The log and whatever else the game makes here are the player's alone.
  umask(077);
  return true;
}

int Launcher::roomNumber() const { return isRoom() ? std::atoi(command_.values()[0].c_str()) : 0; }

// A room works in the folder the arcade started it in, its log there kept small as an
// installed game's; its pictures are linked in where it is installed. Its socket is bound
// before the engine starts, so that a socket it cannot have is one line on standard
// error and status 1.
bool Launcher::room() {
  if (variable("BRIMSTACK_LOG_LIMIT").empty()) {
    setenv("BRIMSTACK_LOG_LIMIT", "8M", 1);
  }
  umask(077);
  if (installation_.installed()) {
    const std::string pictures = installation_.sprites();
    if (!isFile(pictures, S_IFDIR)) {
      return fail("cannot find the installed pictures " + pictures);
    }
    char folder[4096];
    std::string error;
    if (getcwd(folder, sizeof folder) == nullptr) {
      return fail("cannot tell the room's working folder");
    }
    if (!stateFolder::linkPictures(folder, pictures, error)) {
      return fail(error);
    }
  }
  const std::string& socket = command_.values()[1];
  auto listener = std::make_unique<brimstack::TerminalListener>(socket, kRoomPlayers, kRoomSpectators);
  if (listener->open() != brimstack::TerminalListener::Opened::BOUND) {
    return fail("room " + command_.values()[0] + " cannot listen at " + shownOnOneLine(socket) + ": " +
                shownOnOneLine(listener->getError()));
  }
  listener_ = std::move(listener);
  return true;
}

bool Launcher::makeSocketFolder(std::string& folder) {
  const std::string state = stateFolder::path();
  if (state.empty()) {
    return fail("cannot find a state folder: neither XDG_STATE_HOME nor HOME is set");
  }
  const std::string runtime = stateFolder::runtimeFolder();
  std::string error;
  if (runtime.empty() && !stateFolder::make(state, error)) {
    return fail(error);
  }
  folder = runtime.empty() ? state + "/run" : runtime;
  // The game refuses to listen in a folder others may enter, or one that is not this
  // user's; so does this, with a word on what to do about it.
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0 && mkdir(folder.c_str(), 0700) != 0 && !isFile(folder, S_IFDIR)) {
    return fail("cannot make the socket folder " + folder);
  }
  if (!isPrivateFolder(folder)) {
    return fail("the socket folder " + folder +
                " must be a folder of yours that only you may enter (chmod 700); it is not");
  }
  return true;
}

bool Launcher::host() {
  std::string sockets;
  if (!makeSocketFolder(sockets)) {
    return false;
  }
  const std::string state = stateFolder::path();
  const std::string runtime = stateFolder::runtimeFolder();
  const std::string socket = sockets + "/socket";
  std::vector<std::string> hosted = {socket};
  if (!runtime.empty()) {
    hosted.push_back(state + "/run/socket");
  }
  for (const std::string& path : hosted) {
    if (path != socket && probe({path})) {
      return fail("a hosted game is already running; join it with quazor --join");
    }
  }
  // The socket listens from here on, so that a friend who joins while the player reads
  // the join line waits for the game, and a second host is refused; a folder where no
  // socket can be made is reported before the join line.
  auto listener = std::make_unique<brimstack::TerminalListener>(socket);
  switch (listener->open()) {
    case brimstack::TerminalListener::Opened::BOUND:
      break;
    case brimstack::TerminalListener::Opened::TAKEN:
      return fail("a hosted game is already running; join it with quazor --join");
    case brimstack::TerminalListener::Opened::UNSAFE_FOLDER:
    case brimstack::TerminalListener::Opened::FAILED:
      return fail("cannot host the game: " + shownOnOneLine(listener->getError()));
  }

  // The friend's command: plain quazor when that is this command, else its full path.
  const std::string command = installation_.command();
  const std::string joiner = sameFile(programs::onPath("quazor"), command) ? "quazor" : shellWord(command);
  const std::string user = login::userName();
  std::printf(
      "Hosting a game of quazor. Your friend logs in to this machine as\n"
      "%s (for example: ssh %s@%s) and types:\n"
      "\n"
      "    %s --join\n"
      "\n",
      user.c_str(), user.c_str(), login::machineName().c_str(), joiner.c_str());
  // A friend may join already, and waits until the player starts the game.
  std::printf("Press Enter to start the game.\n");
  std::fflush(stdout);
  if (!readLine(*listener)) {
    return fail("the game was not started");
  }
  listener_ = std::move(listener);
  return true;
}

// The arcade runs where an installed game plays (the state folder) or in the folder it
// was started in, with no terminal; its rooms find their pictures through a link to the
// pictures this game plays with.
bool Launcher::serve() {
  std::string sockets;
  if (!makeSocketFolder(sockets)) {
    return false;
  }
  std::string pictures = installation_.installed() ? installation_.sprites() : std::string();
  if (!installation_.installed()) {
    std::error_code failed;
    const std::filesystem::path here = std::filesystem::current_path(failed);
    if (!failed && isFile((here / "sprites").string(), S_IFDIR)) {
      pictures = (here / "sprites").string();
    }
  }
  // Its log and its rooms' folders are the user's alone, from a build folder too.
  umask(077);
  Arcade arcade(sockets, std::stoi(command_.values()[0]), kOwnProgram, pictures,
                boardCommands::open(command_.boardUrl(), "."));
  return finish(arcade.run());
}

// A first visit's question, on the visitor's terminal as the login left it (a line at a
// time, echoed): asked again until the answer keeps to the rules of a name; nothing at
// the end of the input.
std::optional<std::string> Launcher::askName() {
  for (;;) {
    std::printf("Your name: ");
    std::fflush(stdout);
    std::string line;
    if (!std::getline(std::cin, line)) {
      std::printf("\n");
      return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (boardNames::valid(line)) {
      return line;
    }
    std::printf("A name is 1 to 12 letters, digits, - or _.\n");
  }
}

// What a key of the arcade runs: the fingerprint comes from sshd's key line, and is
// checked before anything else is looked at. The arcade places the visit; the join
// program then lends the terminal to the room, keeping the arcade's connection open
// for as long as the visit lasts.
bool Launcher::visit() {
  const std::string& fingerprint = command_.values()[0];
  if (!VisitRequest::isFingerprint(fingerprint)) {
    return fail("--visit takes a key's fingerprint (SHA256: and 43 characters of base64)");
  }
  if (!checkVisitorsTerminal("a visit plays in a terminal; log in with ssh -t")) {
    return false;
  }
  const std::string joining = installation_.joinProgram();
  if (!isExecutable(joining)) {
    return fail("cannot find the join program " + joining);
  }
  const std::vector<std::string> sockets = socketPaths("arcade");
  if (sockets.empty()) {
    return false;
  }
  ArcadeConnection arcade;
  switch (arcade.connect(sockets)) {
    case ArcadeConnection::Connected::YES:
      break;
    case ArcadeConnection::Connected::NO_ARCADE:
      return fail("the arcade is closed; try again later");
    case ArcadeConnection::Connected::FAILED:
      return fail("cannot reach the arcade: " + shownOnOneLine(arcade.getError()));
  }
  std::optional<VisitAnswer> answer = arcade.ask(VisitRequest(fingerprint, variable("TERM")), kArcadeAnswerWait);
  while (answer && answer->asksName()) {
    if (answer->wasTaken()) {
      std::printf("That name is taken; choose another.\n");
    }
    const std::optional<std::string> name = askName();
    if (!name) {
      return fail("no name was given");
    }
    answer = arcade.giveName(*name, kArcadeAnswerWait);
  }
  if (!answer) {
    return fail(arcade.getError());
  }
  if (answer->isRefused()) {
    return fail(shownOnOneLine(answer->getText()));
  }
  const int connection = arcade.release();
  std::vector<std::string> arguments = {joining};
  if (answer->isSpectator()) {
    arguments.push_back("--spectator");
  }
  arguments.insert(arguments.end(), {"--tag", answer->getTag(), "--arcade", std::to_string(connection),
                                     answer->getSocket()});
  programs::become(arguments);
  close(connection);
  return fail("cannot run the join program " + joining);
}

// Program entry: reads the command line (see Launcher for what each option does before
// a game starts), then brings the engine up, loads the sprites, creates the match
// controller and hands control to the game loop, which runs until the process is
// interrupted. A hosted game listens at a socket, so that other terminals of the user
// can join it (see HostedGame): quazor --host binds it before it prints the join line,
// and a game started without arguments from the source tree binds the one that
// QUAZOR_HOST_SOCKET names. A room of the arcade (quazor --room) is a hosted game
// without a terminal of its own: it serves the terminals that join it, and talks with the
// arcade through its standard input and output (see RoomLink).

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <brimstack/Box.h>
#include <brimstack/GameManager.h>
#include <brimstack/GraphicsManager.h>
#include <brimstack/LogManager.h>
#include <brimstack/ResourceManager.h>
#include <brimstack/TerminalListener.h>
#include <brimstack/WorldManager.h>
#include "CommandLine.h"
#include "HostedGame.h"
#include "Installation.h"
#include "Launcher.h"
#include "MenuControl.h"
#include "RoomLink.h"
#include "Seats.h"
#include "SettingsFile.h"

using namespace brimstack;

namespace {

struct SpriteFile {
  const char* label;
  const char* file;
};

constexpr SpriteFile kSprites[] = {
    {"whiteBike", "sprites/spr-bike-white.txt"},   {"blueBike", "sprites/spr-bike-blue.txt"},
    {"greenBike", "sprites/spr-bike-green.txt"},   {"redBike", "sprites/spr-bike-red.txt"},
    {"yellowBike", "sprites/spr-bike-yellow.txt"}, {"title", "sprites/spr-quazor.txt"},
};

// The variable that names the socket of a hosted game.
constexpr const char* kHostSocketVariable = "QUAZOR_HOST_SOCKET";

// The socket bound before curses starts, so that a refusal is a plain line on standard
// error; null when the game is not hosted, or when hosting failed (failed is then set).
std::unique_ptr<TerminalListener> bindHostSocket(const char* path, bool& failed) {
  failed = false;
  if (path == nullptr || *path == '\0') {
    return nullptr;
  }
  auto listener = std::make_unique<TerminalListener>(path);
  switch (listener->open()) {
    case TerminalListener::Opened::BOUND:
      return listener;
    case TerminalListener::Opened::TAKEN:
      std::fprintf(stderr, "quazor: a hosted game is already running; join it with quazor --join\n");
      break;
    case TerminalListener::Opened::UNSAFE_FOLDER:
    case TerminalListener::Opened::FAILED:
      std::fprintf(stderr, "quazor: cannot host the game: %s\n", shownOnOneLine(listener->getError()).c_str());
      break;
  }
  failed = true;
  return nullptr;
}

// The one place where a room's controller is set up for the room numbered so: the
// arcade's rules on its seats, and their moves to watching told to the arcade.
void setUpRoom(MenuControl& control, RoomLink& link, int number) {
  LogManager::getInstance().log("main()", "room %d: serving joined terminals only", number);
  control.setArcade(number);
  link.reportMovesOf(control.getRoomSeats());
}

}  // namespace

void loadResources() {
  ResourceManager& resources = ResourceManager::getInstance();
  for (const SpriteFile& sprite : kSprites) {
    resources.loadSprite(sprite.file, sprite.label);
  }
}

int main(int argc, char** argv) {
  const CommandLine command = CommandLine::parse(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (!command.accepted()) {
    std::fprintf(stderr, "quazor: %s\n", command.refusal().c_str());
    return 2;
  }
  const Installation installation = Installation::ofRunningProgram();
  Launcher launcher(command, installation);
  if (!launcher.prepare()) {
    return launcher.status();
  }
  // A room has no terminal of its own: nothing of curses reaches its standard input or
  // output, and its TERM is nobody's.
  const bool room = launcher.isRoom();
  if (room) {
    GraphicsManager::setOwnTerminal(false);
  }
  // Curses would end the process with a terse message of its own; checking first lets
  // the game say what to do before it has changed anything.
  if (!room && !GraphicsManager::terminalIsKnown()) {
    std::fprintf(stderr, "quazor: unknown terminal type \"%s\"; set TERM to your terminal (for example xterm-256color)\n",
                 std::getenv("TERM") == nullptr ? "" : std::getenv("TERM"));
    return 1;
  }
  // A type such as "dumb" is known but cannot place text: the game would start blank.
  if (!room && !GraphicsManager::terminalIsUsable()) {
    std::fprintf(stderr, "quazor: terminal type \"%s\" %s; set TERM to your terminal (for example xterm-256color)\n",
                 std::getenv("TERM"), GraphicsManager::terminalFault(std::getenv("TERM")));
    return 1;
  }
  // quazor --host has bound its socket already; a game from the source tree binds the
  // one its variable names.
  std::unique_ptr<TerminalListener> listener = launcher.takeListener();
  if (!listener && launcher.socketFromEnvironment()) {
    bool hostingFailed = false;
    listener = bindHostSocket(std::getenv(kHostSocketVariable), hostingFailed);
    if (hostingFailed) {
      return 1;
    }
  }
  Manager& game = GameManager::getInstance();
  LogManager::getInstance();
  loadResources();
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const Box boundary(Position(0, 0), graphics.getHorizontal(), graphics.getVertical());
  const Box view(Position(0, 0), graphics.getHorizontal(), graphics.getVertical());
  WorldManager& world = WorldManager::getInstance();
  world.setBoundry(boundary);
  world.setView(view);
  // The controller lives in the world like every game object; the world deletes it.
  MenuControl* const control = new MenuControl;
  // Only the lines of a settings file that changed nothing reach the log.
  SettingsFile settings(SettingsFile::defaultPath());
  settings.load();
  for (const SettingsFile::Fault& fault : settings.faults()) {
    LogManager::getInstance().log("SettingsFile::load", "%s %s", settings.path().c_str(),
                                  SettingsFile::describe(fault).c_str());
  }
  control->setSettingsFile(std::move(settings));
  if (listener) {
    // Only a game that others can join has seats: one that nobody can join plays and
    // logs as it always has. A room's seats come with its rules (setUpRoom).
    if (!room) {
      control->setSeats(new Seats);
    }
    new HostedGame(std::move(listener));
  }
  if (room) {
    setUpRoom(*control, *new RoomLink, launcher.roomNumber());
  }
  game.startUp();
  // A room's standard output is the arcade's, for its lines alone; its menu's choices
  // are nobody's to keep.
  if (!room) {
    control->rememberChoices();
    std::printf("Success\n");
  }
  return 0;
}

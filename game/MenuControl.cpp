#include "MenuControl.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "ArcadeRules.h"
#include "Bike.h"
#include "BikeArt.h"
#include "BikeLook.h"
#include "Colors.h"
#include "EventBikeDestroy.h"
#include <brimstack/EventKeyboard.h>
#include <brimstack/EventStep.h>
#include <brimstack/EventTerminal.h>
#include <brimstack/GameManager.h>
#include <brimstack/GraphicsManager.h>
#include <brimstack/LogManager.h>
#include <brimstack/Sprite.h>
#include "MatchSetup.h"
#include "Seats.h"
#include "Wall.h"
#include <brimstack/WorldManager.h>

using namespace brimstack;

namespace {

constexpr int kEndSteps = 33;
constexpr int kMaxWallLength = MAX_WALL_LIFETIME;

constexpr int kKeyPlayer1 = '1';
constexpr int kKeyPlayer2 = '2';
constexpr int kKeyBot1 = '3';
constexpr int kKeyBot2 = '4';
constexpr int kKeyUp = 259;
constexpr int kKeyDown = 258;
constexpr int kKeyOptions = 'o';

constexpr const char* kPieceTypes[] = {"wall", "bikeplayer", "bikeai", "bike", "bikeart"};

bool isPiece(const Object& object) {
  for (const char* type : kPieceTypes) {
    if (object.isType(type)) {
      return true;
    }
  }
  return false;
}

}  // namespace

MenuControl::MenuControl() {
  BikeLook::setUp();
  readScreenSize();
  changeState(TITLE);
  if (screenTooLarge()) {
    state = SCREEN_ERROR;
  }
  registerInterest(KEYBOARD_EVENT);
  registerInterest(STEP_EVENT);
  registerInterest(BIKE_DESTROY_EVENT);
}

MenuControl::~MenuControl() = default;

void MenuControl::readScreenSize() {
  const GraphicsManager& graphics = GraphicsManager::getInstance();
  if (arcade) {
    std::tie(screenWidth, screenHeight) = arcade->roomSize();
  } else {
    screenWidth = graphics.getHorizontal();
    screenHeight = graphics.getVertical();
  }
  placePicture();
}

void MenuControl::placePicture() const {
  if (seats == nullptr) {
    return;
  }
  GraphicsManager::getInstance().centrePicture(state == GAME ? arena
                                                             : Box(Position(0, 0), screenWidth, screenHeight));
}

// Too large in the one way left: so long and thin that no arena of its shape fits in the
// world (see MatchSetup::arenaFor).
bool MenuControl::screenTooLarge() const { return !MatchSetup::arenaFor(screenWidth, screenHeight); }

bool MenuControl::titleArtFits() const { return screenWidth >= titleArtWidth; }

// Where the picture would be cut, it is hidden and the title screen names the game in
// plain letters instead.
void MenuControl::placeTitleArt() {
  const ObjectList objects = WorldManager::getInstance().getAllObjects();
  for (ObjectListIterator it(&objects); !it.isDone(); it.next()) {
    if (it.currentItem()->isType("bikeart")) {
      auto* const art = static_cast<BikeArt*>(it.currentItem());
      art->setPosition(Position(screenWidth / 2, screenHeight / 2 - 5));
      art->setShown(titleArtFits());
    }
  }
}

std::string MenuControl::checkState() const {
  switch (state) {
    case GAME:
      return "GAME";
    case MENU:
      return "MENU";
    default:
      return "UNKNOWN";
  }
}

void MenuControl::changeState(State newState) {
  state = newState;
  // A paused match left for another screen: its frozen pieces go with the deletions.
  paused = false;
  startRefused = false;
  setAltitude(0);
  LogManager& log = LogManager::getInstance();
  log.log("MenuControl::changeState", "State is now %s", checkState().c_str());
  switch (newState) {
    case GAME:
      setupRoom();
      log.log("MenuControl::changeState", "State is now GAME");
      break;
    case MENU:
      deleteObjects();
      log.log("MenuControl::changeState", "State is now MENU");
      break;
    case TITLE: {
      deleteObjects();
      auto* const art = new BikeArt(Position(screenWidth / 2, screenHeight / 2 - 5), "title");
      // The width comes from the art's own look-up: another look-up would log again.
      const Sprite* const picture = art->getSprite();
      titleArtWidth = picture != nullptr ? picture->getWidth() : kTitleArtWidth;
      art->setShown(titleArtFits());
      break;
    }
    case GAME_OVER:
      deleteObjects();
      break;
    case OPTIONS: {
      deleteObjects();
      Settings current = settings;
      current.setWallLength(wallLength);
      current.setSeats(getChosenSeats());
      std::vector<std::string> faults;
      for (const SettingsFile::Fault& fault : settingsFile.faults()) {
        faults.push_back(SettingsFile::describe(fault));
      }
      options.open(current, faults);
      break;
    }
    case SCREEN_ERROR:
      break;
  }
  placePicture();
}

void MenuControl::deleteObjects() {
  WorldManager& world = WorldManager::getInstance();
  const ObjectList objects = world.getAllObjects();
  for (ObjectListIterator it(&objects); !it.isDone(); it.next()) {
    Object* const object = it.currentItem();
    if (isPiece(*object)) {
      world.markForDelete(object);
    }
  }
}

int MenuControl::eventHandler(Event* event) {
  LogManager& log = LogManager::getInstance();
  const std::string type = event->getType();
  if (type == KEYBOARD_EVENT) {
    log.log("MenuControl::eventHandler", "Got Keyboard Event");
    const EventKeyboard* const keyboard = static_cast<EventKeyboard*>(event);
    const int key = keyboard->getKey();
    const int terminal = keyboard->getTerminal();
    const Settings keys = keysOf(terminal);
    if (terminal != 0) {
      // A joined terminal's q lets that terminal go, on any screen; the game plays on.
      // A spectator's other keys do nothing.
      GraphicsManager& graphics = GraphicsManager::getInstance();
      if (keys.answers(Settings::QUIT, key)) {
        log.log("MenuControl::eventHandler", "Terminal %i leaves", terminal);
        graphics.removeTerminal(terminal);
        return 1;
      }
      if (graphics.isSpectator(terminal)) {
        return 0;
      }
    }
    if (arcade) {
      return arcade->key(*this, terminal, key);
    }
    if (state == OPTIONS) {
      if (terminal == 0) {
        optionsKey(key);
      }
      return 1;
    }
    if (state == GAME) {
      // Also the resize that curses reports as a key: the match stops before its bikes
      // take another step off the screen.
      readScreenSize();
      if (!paused && !matchFits()) {
        pause("Match paused: the terminal is smaller than the match");
      }
      if (keys.answers(Settings::PAUSE, key)) {
        if (!paused) {
          pause("Match paused");
        } else if (matchFits()) {
          resume();
        }
        return 1;
      }
    } else if (keys.answers(Settings::QUIT, key)) {
      // The loop ends after this step; the program then shuts down as at any normal end.
      log.log("MenuControl::eventHandler", "Quit");
      GameManager::getInstance().setGameOver();
      return 1;
    }
    if (state == SCREEN_ERROR) {
      return 0;
    }
    if (state == TITLE && key == kKeyOptions && terminal == 0) {
      changeState(OPTIONS);
      return 1;
    }
    if (key == startKey) {
      switch (state) {
        case MENU:
          // A terminal grown too large since start-up gets the start-up's answer.
          readScreenSize();
          if (screenTooLarge()) {
            state = SCREEN_ERROR;
          } else if (seats != nullptr && !MatchSetup::roomFor(getEnabled(), screenWidth, screenHeight)) {
            if (!startRefused) {
              const std::pair<int, int> needed = getSizeNeeded();
              LogManager::getInstance().log("MenuControl::eventHandler",
                                            "No room for the match on %i x %i: it needs %i x %i", screenWidth,
                                            screenHeight, needed.first, needed.second);
            }
            startRefused = true;
          } else {
            changeState(GAME);
          }
          break;
        case GAME:
          if (!matchEnding) {
            changeState(MENU);
          }
          break;
        case GAME_OVER:
          changeState(TITLE);
          break;
        case TITLE:
          changeState(MENU);
          break;
        case SCREEN_ERROR:
        case OPTIONS:
          break;
      }
      return 1;
    }
    switch (key) {
      case kKeyPlayer1:
        player1Enabled = !player1Enabled;
        return 1;
      case kKeyPlayer2:
        player2Enabled = !player2Enabled;
        return 1;
      case kKeyBot1:
        bot1Enabled = !bot1Enabled;
        return 1;
      case kKeyBot2:
        bot2Enabled = !bot2Enabled;
        return 1;
      case kKeyUp:
        if (state == MENU) {
          wallLength = std::min(wallLength + 1, kMaxWallLength);
          return 1;
        }
        return 0;
      case kKeyDown:
        if (state == MENU) {
          wallLength = std::max(wallLength - 1, 0);
          return 1;
        }
        return 0;
      default:
        return 0;
    }
  }
  if (type == STEP_EVENT) {
    // Every death of the deciding update has been booked by now.
    result.setDecidingUpdate(false);
    const int oldWidth = screenWidth;
    const int oldHeight = screenHeight;
    readScreenSize();
    if (screenWidth != oldWidth || screenHeight != oldHeight) {
      placeTitleArt();
    }
    if (state == SCREEN_ERROR && !screenTooLarge() && !arcade) {
      changeState(TITLE);
    }
    if (startRefused && MatchSetup::roomFor(getEnabled(), screenWidth, screenHeight)) {
      startRefused = false;
    }
    // A room pauses for nobody: a terminal too small for its match is told the size it
    // needs, and the next match is laid out for the terminals as they are then.
    if (state == GAME && !paused && !matchFits() && !arcade) {
      pause("Match paused: the terminal is smaller than the match");
    }
    if (--blinkCounter <= 0) {
      blinkCounter = blinkPeriod;
    }
    if (matchEnding && !paused && --endCountdown <= 0) {
      endCountdown = kEndSteps;
      matchEnding = false;
      if (const std::optional<Participant> winner = result.getWinner()) {
        score.addWin(*winner);
      } else {
        score.addDraw();
      }
      changeState(GAME_OVER);
    }
    if (arcade) {
      arcade->step(*this);
    }
    return 0;
  }
  if (type == TERMINAL_EVENT) {
    const auto* const change = static_cast<const EventTerminal*>(event);
    if (change->isJoined()) {
      seatTaken(change->getTerminal());
    } else {
      terminalLeft(change->getTerminal());
    }
    return 0;
  }
  if (type == BIKE_DESTROY_EVENT) {
    log.log("MenuControl::eventHandler", "Got EVENT_BIKE_DESTROY");
    const auto* const destroyed = static_cast<EventBikeDestroy*>(event);
    handlePlayerDeath(destroyed->color, destroyed->bike);
  }
  return 0;
}

void MenuControl::handlePlayerDeath(int color, std::int64_t bike) {
  if (!result.bookDeath(color, bike)) {
    return;
  }
  // The bikes that crash in one step are deleted one after another in the next update.
  // The winner is decided at the first death that leaves at most one bike counted, and
  // decided again at every later death of that same update, so that a bike destroyed
  // there is never named. Deaths after that update change nothing.
  if (state != GAME || (matchEnding && !result.isDecidingUpdate()) || result.getAlive() > 1) {
    return;
  }
  result.nameWinner();
  matchEnding = true;
  result.setDecidingUpdate(true);
}

void MenuControl::setArcade(int room) {
  if (arcade) {
    return;
  }
  roomSeats = new Seats(Seats::Kind::ROOM);  // the world owns it
  setSeats(roomSeats);
  arcade = std::make_unique<ArcadeRules>(room, *roomSeats);
  // Every seat rides in every match: a player's bike or a computer bike.
  player1Enabled = true;
  player2Enabled = true;
  bot1Enabled = true;
  bot2Enabled = true;
  changeState(MENU);
  readScreenSize();
}

void MenuControl::setSeats(const Seats* newSeats) {
  if (seats == nullptr && newSeats != nullptr) {
    // The seats registered when they were made, before this: they take or free a seat
    // before the controller hears of it.
    registerInterest(TERMINAL_EVENT);
  }
  seats = newSeats;
  placePicture();
}

bool& MenuControl::enabledFlag(Participant participant) {
  switch (participant) {
    case Participant::PLAYER1:
      return player1Enabled;
    case Participant::PLAYER2:
      return player2Enabled;
    case Participant::BOT1:
      return bot1Enabled;
    case Participant::BOT2:
      break;
  }
  return bot2Enabled;
}

void MenuControl::seatTaken(int terminal) {
  const std::optional<Participant> seat = seats == nullptr ? std::nullopt : seats->seatOf(terminal);
  if (!seat || terminal == 0) {
    return;
  }
  const auto index = static_cast<std::size_t>(*seat);
  bool& enabled = enabledFlag(*seat);
  switchedOnFor[index] = terminal;
  enabledBefore[index] = enabled;
  enabled = true;
  LogManager::getInstance().log("MenuControl::seatTaken", "%s takes part for terminal %i",
                                Seats::nameOf(seats, *seat), terminal);
}

void MenuControl::terminalLeft(int terminal) {
  for (std::size_t index = 0; index < switchedOnFor.size(); ++index) {
    if (switchedOnFor[index] != terminal) {
      continue;
    }
    const auto seat = static_cast<Participant>(index);
    switchedOnFor[index] = -1;
    enabledFlag(seat) = enabledBefore[index];
    if (state != GAME) {
      continue;
    }
    // Nobody steers the bike any more: it goes as a crashed one does, its trail with
    // it, in this step's world update, and counts as a loss. A computer bike in the seat
    // was never the terminal's and rides on.
    WorldManager& world = WorldManager::getInstance();
    const ObjectList objects = world.getAllObjects();
    for (ObjectListIterator it(&objects); !it.isDone(); it.next()) {
      Object* const object = it.currentItem();
      if (object->isType("bikeplayer") &&
          static_cast<const Bike*>(object)->getColor() == colors::PARTICIPANT_COLORS[index]) {
        LogManager::getInstance().log("MenuControl::terminalLeft", "terminal %i left the match: its bike is destroyed",
                                      terminal);
        world.markForDelete(object);
      }
    }
  }
}

std::pair<int, int> MenuControl::getSizeNeeded() const { return MatchSetup::sizeFor(getEnabled()); }

std::vector<int> MenuControl::getPlayersSmallerThan(int width, int height) const {
  const GraphicsManager& graphics = GraphicsManager::getInstance();
  std::vector<int> terminals = graphics.getTerminals();
  if (graphics.hasTerminal(0)) {
    terminals.insert(terminals.begin(), 0);
  }
  std::vector<int> smaller;
  for (const int terminal : terminals) {
    if (!graphics.isSpectator(terminal) &&
        (graphics.getHorizontal(terminal) < width || graphics.getVertical(terminal) < height)) {
      smaller.push_back(terminal);
    }
  }
  return smaller;
}

bool MenuControl::matchFits() const { return screenWidth >= matchWidth && screenHeight >= matchHeight; }

void MenuControl::freezePieces(bool frozen) {
  const ObjectList objects = WorldManager::getInstance().getAllObjects();
  for (ObjectListIterator it(&objects); !it.isDone(); it.next()) {
    if (isPiece(*it.currentItem())) {
      it.currentItem()->setFrozen(frozen);
    }
  }
}

// The pieces stop where they stand: they are not moved, walls do not age and the bikes
// hear no keys, while the controller goes on stepping. Drawn last, its message stands
// over the arena.
void MenuControl::pause(const char* why) {
  LogManager::getInstance().log("MenuControl::pause", "%s", why);
  paused = true;
  freezePieces(true);
  setAltitude(MAX_ALTITUDE);
}

void MenuControl::resume() {
  LogManager::getInstance().log("MenuControl::resume", "Match resumed");
  paused = false;
  freezePieces(false);
  setAltitude(0);
}

void MenuControl::setupRoom() {
  result.start();
  readScreenSize();
  // The menu lets no match start where there is no arena; the terminal as it is then.
  arena = MatchSetup::arenaFor(screenWidth, screenHeight).value_or(Box(Position(0, 0), screenWidth, screenHeight));
  matchWidth = arena.getCorner().getX() + arena.getHorizontal();
  matchHeight = arena.getCorner().getY() + arena.getVertical();
  MatchSetup setup(arena);
  // The computer bikes steer as the settings say (computer = standard or hard).
  const ComputerSkill skill =
      settings.getComputer() == Settings::HARD ? ComputerSkill::HARD : ComputerSkill::STANDARD;
  setup.setComputerSkill(Participant::BOT1, skill);
  setup.setComputerSkill(Participant::BOT2, skill);
  const std::array<bool, PARTICIPANT_COUNT> enabled = {player1Enabled, player2Enabled, bot1Enabled, bot2Enabled};
  for (const MatchSetup::Started& bike : setup.placeBikes(enabled, wallLength, seats, &settings)) {
    result.addStarted(bike.participant, bike.bike, seats != nullptr && seats->getJoined(bike.participant));
  }
  setupWalls();
  placePicture();
}

// Laid around the arena that setupRoom has just chosen, the one the bikes were placed in.
void MenuControl::setupWalls() { MatchSetup(arena).layBorder(); }

void MenuControl::draw() {
  if (arcade) {
    arcade->draw(*this);
    return;
  }
  switch (state) {
    case MENU:
      menuScreen.draw(*this);
      if (startRefused) {
        tooSmallScreen.draw(*this);
      }
      break;
    case TITLE:
      titleScreen.draw(*this);
      break;
    case GAME_OVER:
      gameOverScreen.draw(*this);
      break;
    case SCREEN_ERROR:
      sizeErrorScreen.draw(*this);
      break;
    case GAME:
      pauseScreen.draw(*this);
      watchScreen.draw(*this);
      break;
    case OPTIONS:
      optionsScreen.draw(*this);
      break;
  }
}

void MenuControl::setSettingsFile(SettingsFile file) {
  settingsFile = std::move(file);
  applySettings();
}

// A seat switched on for a joined terminal stays on while the terminal holds it, and
// goes back to the setting's choice when it leaves.
void MenuControl::applySettings() {
  settings = settingsFile.settings();
  wallLength = settings.getWallLength();
  const std::array<bool, PARTICIPANT_COUNT>& seats = settings.getSeats();
  for (std::size_t index = 0; index < seats.size(); ++index) {
    if (switchedOnFor[index] >= 0) {
      enabledBefore[index] = seats[index];
    } else {
      enabledFlag(static_cast<Participant>(index)) = seats[index];
    }
  }
}

Settings MenuControl::keysOf(int terminal) const {
  if (terminal == 0) {
    return settings;
  }
  return Settings::ofKeyCodes(GraphicsManager::getInstance().getTerminalKeys(terminal)).value_or(Settings());
}

std::array<bool, PARTICIPANT_COUNT> MenuControl::getChosenSeats() const {
  std::array<bool, PARTICIPANT_COUNT> chosen = getEnabled();
  for (std::size_t index = 0; index < chosen.size(); ++index) {
    if (switchedOnFor[index] >= 0) {
      chosen[index] = enabledBefore[index];
    }
  }
  return chosen;
}

void MenuControl::rememberChoices() {
  std::string error;
  if (!settingsFile.remember(wallLength, getChosenSeats(), error)) {
    LogManager::getInstance().log("MenuControl::rememberChoices", "the menu's choices are not kept: %s",
                                  error.c_str());
  }
}

void MenuControl::optionsKey(int key) {
  switch (options.press(key)) {
    case Options::Outcome::STAY:
      return;
    case Options::Outcome::BACK:
      changeState(TITLE);
      return;
    case Options::Outcome::SAVE:
      break;
  }
  std::string error;
  if (!settingsFile.save(options.getSettings(), error)) {
    LogManager::getInstance().log("MenuControl::optionsKey", "the options are not saved: %s", error.c_str());
    options.setMessage("not saved: " + error);
    return;
  }
  applySettings();
  changeState(TITLE);
}

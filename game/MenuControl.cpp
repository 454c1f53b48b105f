#include "MenuControl.h"

#include <sstream>
#include <vector>

#include "BikeAI.h"
#include "BikeArt.h"
#include "BikePlayer.h"
#include "EventBikeDestroy.h"
#include "EventKeyboard.h"
#include "EventStep.h"
#include "GraphicsManager.h"
#include "LogManager.h"
#include "Utility.h"
#include "Wall.h"
#include "WorldManager.h"

namespace {

constexpr int kMaxScreenCells = 4999;
constexpr int kEndSteps = 33;
constexpr int kMaxWallLength = MAX_WALL_LIFETIME;
constexpr float kBikeSpeed = 1.0F;

constexpr int kKeyPlayer1 = '1';
constexpr int kKeyPlayer2 = '2';
constexpr int kKeyBot1 = '3';
constexpr int kKeyBot2 = '4';
constexpr int kKeyUp = 259;
constexpr int kKeyDown = 258;

constexpr int kRed = 1;
constexpr int kGreen = 2;
constexpr int kYellow = 3;
constexpr int kBlue = 4;
constexpr int kWhite = 7;

constexpr const char* kPieceTypes[] = {"wall", "bikeplayer", "bikeai", "bike", "bikeart"};

constexpr const char* kSizeError = "ERROR: Screen Size is too big. Please reduce the terminal window size and try again";
constexpr const char* kSizeErrorExit = "use ctrl + c to exit";
// Blank rows between the two lines of the size error.
constexpr int kSizeErrorGap = 3;

// A new bike's first step along its row covers two cells, so a bike that starts a single
// cell from the border in its heading has no room for it.
constexpr int kFirstMoveCells = 2;

// The cells a bike takes at the start of a match: its start cell and the cells its first
// move passes into.
std::vector<Position> startCells(Position start, Direction heading) {
  std::vector<Position> cells = {start};
  const int moved = heading == LEFT || heading == RIGHT ? kFirstMoveCells : 1;
  for (int i = 0; i < moved; ++i) {
    cells.push_back(Bike::getNextSpot(cells.back(), heading));
  }
  return cells;
}

// Whether one of the cells, or a cell up to margin rows above or below one, is taken.
bool meets(const std::vector<Position>& cells, const std::vector<Position>& taken, int margin) {
  for (const Position& cell : cells) {
    for (const Position& other : taken) {
      const int rowsApart = cell.getY() - other.getY();
      if (cell.getX() == other.getX() && rowsApart >= -margin && rowsApart <= margin) {
        return true;
      }
    }
  }
  return false;
}

bool isPiece(const Object& object) {
  for (const char* type : kPieceTypes) {
    if (object.isType(type)) {
      return true;
    }
  }
  return false;
}

// The text broken at spaces into rows of at most width characters, as many words to a
// row as fit; a word wider than that gets a row of its own.
std::vector<std::string> breakAtSpaces(const std::string& text, int width) {
  const std::size_t room = width > 0 ? static_cast<std::size_t>(width) : 1;
  std::vector<std::string> rows;
  std::string row;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    if (!row.empty() && row.size() + 1 + word.size() > room) {
      rows.push_back(row);
      row.clear();
    }
    if (!row.empty()) {
      row += ' ';
    }
    row += word;
  }
  if (!row.empty()) {
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

MenuControl::MenuControl() {
  readScreenSize();
  changeState(TITLE);
  if (screenTooLarge()) {
    state = SCREEN_ERROR;
  }
  registerInterest(KEYBOARD_EVENT);
  registerInterest(STEP_EVENT);
  registerInterest(BIKE_DESTROY_EVENT);
}

void MenuControl::readScreenSize() {
  const GraphicsManager& graphics = GraphicsManager::getInstance();
  screenWidth = graphics.getHorizontal();
  screenHeight = graphics.getVertical();
}

// An arena of more cells than that could fill the world's object list with walls.
bool MenuControl::screenTooLarge() const {
  return static_cast<long long>(screenWidth) * screenHeight > kMaxScreenCells;
}

void MenuControl::placeTitleArt() {
  const ObjectList objects = WorldManager::getInstance().getAllObjects();
  for (ObjectListIterator it(&objects); !it.isDone(); it.next()) {
    if (it.currentItem()->isType("bikeart")) {
      it.currentItem()->setPosition(Position(screenWidth / 2, screenHeight / 2 - 5));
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
    case TITLE:
      deleteObjects();
      new BikeArt(Position(screenWidth / 2, screenHeight / 2 - 5), "title");
      break;
    case GAME_OVER:
      deleteObjects();
      break;
    case SCREEN_ERROR:
      break;
  }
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
    const int key = static_cast<EventKeyboard*>(event)->getKey();
    if (key == startKey && state != SCREEN_ERROR) {
      switch (state) {
        case MENU:
          // A terminal grown too large since start-up gets the start-up's answer.
          readScreenSize();
          if (screenTooLarge()) {
            state = SCREEN_ERROR;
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
    decidingUpdate = false;
    const int oldWidth = screenWidth;
    const int oldHeight = screenHeight;
    readScreenSize();
    if (screenWidth != oldWidth || screenHeight != oldHeight) {
      placeTitleArt();
    }
    if (--blinkCounter <= 0) {
      blinkCounter = blinkPeriod;
    }
    if (matchEnding && --endCountdown <= 0) {
      endCountdown = kEndSteps;
      matchEnding = false;
      changeState(GAME_OVER);
    }
    return 0;
  }
  if (type == BIKE_DESTROY_EVENT) {
    log.log("MenuControl::eventHandler", "Got EVENT_BIKE_DESTROY");
    handlePlayerDeath(static_cast<EventBikeDestroy*>(event)->color);
  }
  return 0;
}

void MenuControl::handlePlayerDeath(int color) {
  if (color == kGreen) {
    player1Alive = 0;
  } else if (color == kRed) {
    player2Alive = 0;
  } else {
    --botsAlive;
  }
  // The bikes that crash in one step are deleted one after another in the next update.
  // The winner is decided at the first death that leaves at most one bike counted, and
  // decided again at every later death of that same update, so that a bike destroyed
  // there is never named. Deaths after that update change nothing.
  if (state != GAME || (matchEnding && !decidingUpdate) || player1Alive + player2Alive + botsAlive > 1) {
    return;
  }
  nameWinner();
  matchEnding = true;
  decidingUpdate = true;
}

void MenuControl::nameWinner() {
  if (player1Alive > 0) {
    winnerText = "Player 1 WINS!";
    winnerColor = kGreen;
  } else if (player2Alive > 0) {
    winnerText = "Player 2 WINS!";
    winnerColor = kRed;
  } else if (botsAlive > 0) {
    winnerText = "AI WINS";
    winnerColor = kWhite;
  } else {
    winnerText.clear();
    winnerColor = kWhite;
  }
}

bool MenuControl::hasRoom(Position start, Direction heading) const {
  const int x = start.getX();
  const int y = start.getY();
  const int landing = x + (heading == RIGHT ? kFirstMoveCells : (heading == LEFT ? -kFirstMoveCells : 0));
  return x > 0 && x < screenWidth - 1 && y > 0 && y < screenHeight - 1 && landing >= 0 && landing < screenWidth;
}

void MenuControl::setupRoom() {
  player1Alive = 0;
  player2Alive = 0;
  botsAlive = 0;
  decidingUpdate = false;
  // A match that ends with nobody left must not show the winner of an earlier match.
  nameWinner();
  readScreenSize();
  const int w = screenWidth;
  const int h = screenHeight;
  const Position player1Start(2, 4);
  const Position player2Start(w - 2, h - 4);
  const Position bot1Start(2, h - 4);
  const Position bot2Start(w - 2, 4);
  // No bike may start on, or move first into, a cell that another takes at the start. A
  // bike that would meet one placed before it (8 rows put the top and the bottom bikes on
  // one row; 8 columns or fewer bring the left and the right bikes within reach) starts
  // on another row toward its own border: the nearest that keeps a free row between it
  // and the others (a computer bike on the row next to a player turns into the player's
  // fresh trail at once), else the nearest that meets nobody; with neither it stays out.
  std::vector<Position> taken;
  Position start;
  const auto place = [&](Position wanted, Direction heading, int rowStep) {
    const auto takes = [&](int margin) {
      const std::vector<Position> cells = startCells(start, heading);
      if (meets(cells, taken, margin)) {
        return false;
      }
      taken.insert(taken.end(), cells.begin(), cells.end());
      return true;
    };
    const auto anotherRow = [&](int margin) {
      for (start = Position(wanted.getX(), wanted.getY() + rowStep); hasRoom(start, heading);
           start.setY(start.getY() + rowStep)) {
        if (takes(margin)) {
          return true;
        }
      }
      return false;
    };
    start = wanted;
    return hasRoom(start, heading) && (takes(0) || anotherRow(1) || anotherRow(0));
  };
  if (player1Enabled && place(player1Start, RIGHT, -1)) {
    new BikePlayer(RIGHT, kGreen, start, wallLength, PLAYER1, kBikeSpeed);
    ++player1Alive;
  }
  if (player2Enabled && place(player2Start, LEFT, 1)) {
    new BikePlayer(LEFT, kRed, start, wallLength, PLAYER2, kBikeSpeed);
    ++player2Alive;
  }
  if (bot1Enabled && place(bot1Start, RIGHT, 1)) {
    new BikeAI(RIGHT, kBlue, start, wallLength, kBikeSpeed);
    ++botsAlive;
  }
  if (bot2Enabled && place(bot2Start, LEFT, -1)) {
    new BikeAI(LEFT, kYellow, start, wallLength, kBikeSpeed);
    ++botsAlive;
  }
  setupWalls();
}

// Laid along the size that setupRoom has just read, the one the bikes were placed on.
void MenuControl::setupWalls() {
  const int w = screenWidth;
  const int h = screenHeight;
  for (int x = 0; x < w; ++x) {
    Wall* const top = new Wall(nullptr, Position(x, 0), 0);
    Wall* const bottom = new Wall(nullptr, Position(x, h - 1), 0);
    top->setLiveForever(true);
    bottom->setLiveForever(true);
  }
  for (int y = 0; y < h; ++y) {
    Wall* const left = new Wall(nullptr, Position(0, y), 0);
    Wall* const right = new Wall(nullptr, Position(w - 1, y), 0);
    left->setLiveForever(true);
    right->setLiveForever(true);
  }
}

void MenuControl::drawParticipant(const char* label, const char* prompt, int column, int row, int color, bool enabled,
                                  bool blinkOn) {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  graphics.drawString(Position(column, row), label, ALIGN_LEFT, color);
  if (enabled) {
    graphics.drawString(Position(column, row + 1), "ENABLED", ALIGN_LEFT, kWhite);
  } else if (blinkOn) {
    graphics.drawString(Position(column, row + 1), prompt, ALIGN_LEFT, kWhite);
  }
}

void MenuControl::drawMenu() {
  LogManager::getInstance().log("MenuControl::draw", "state is MENU, drawing text");
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const int w = screenWidth;
  const int h = screenHeight;
  const bool blinkOn = blinkCounter > blinkPeriod / 2;
  drawParticipant("Player1", "Press '1'", 2, 4, kGreen, player1Enabled, blinkOn);
  drawParticipant("Player2", "Press '2'", w - 15, h - 5, kRed, player2Enabled, blinkOn);
  drawParticipant("Bot1", "Press '3'", 2, h - 5, kBlue, bot1Enabled, blinkOn);
  drawParticipant("Bot2", "Press '4'", w - 15, 4, kYellow, bot2Enabled, blinkOn);
  graphics.drawString(Position(w / 2, h / 2 + 7), "press SPACE to play", ALIGN_CENTRE, kWhite);
  graphics.drawString(Position(w / 2, h / 2 + 3), "Use Arrow Keys to set Wall Length", ALIGN_CENTRE, kWhite);
  graphics.drawString(Position(w / 2, h / 2 + 4), "Set Wall Length to 0 for endless walls", ALIGN_CENTRE, kWhite);
  graphics.drawString(Position(w / 2, h / 2 - 1), "Wall Length", ALIGN_CENTRE, kWhite);
  graphics.drawString(Position(w / 2, h / 2), Utility::getInstance().intToString(wallLength), ALIGN_CENTRE, kWhite);
}

// Each line of the message is broken onto as many centred rows as the terminal's width
// needs, so that it can be read whole.
void MenuControl::drawSizeError() {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const int column = screenWidth / 2;
  int row = screenHeight / 2;
  for (const std::string& line : breakAtSpaces(kSizeError, screenWidth)) {
    graphics.drawString(Position(column, row++), line, ALIGN_CENTRE, kWhite);
  }
  row += kSizeErrorGap;
  for (const std::string& line : breakAtSpaces(kSizeErrorExit, screenWidth)) {
    graphics.drawString(Position(column, row++), line, ALIGN_CENTRE, kWhite);
  }
}

void MenuControl::draw() {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const int w = screenWidth;
  const int h = screenHeight;
  switch (state) {
    case MENU:
      drawMenu();
      break;
    case TITLE:
      graphics.drawString(Position(w / 2, h / 2 + 5), "Press SPACE to start, CTRL + C to exit", ALIGN_CENTRE, kWhite);
      break;
    case GAME_OVER:
      graphics.drawString(Position(w / 2, h / 2), "GAME OVER", ALIGN_CENTRE, kWhite);
      graphics.drawString(Position(w / 2, h / 2 + 2), winnerText, ALIGN_CENTRE, winnerColor);
      graphics.drawString(Position(w / 2, h / 2 + 4), "press SPACE to continue", ALIGN_CENTRE, kWhite);
      break;
    case SCREEN_ERROR:
      drawSizeError();
      break;
    case GAME:
      break;
  }
}

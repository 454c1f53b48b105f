#include "MenuControl.h"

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
  GraphicsManager& graphics = GraphicsManager::getInstance();
  screenWidth = graphics.getHorizontal();
  screenHeight = graphics.getVertical();
  changeState(TITLE);
  if (static_cast<long long>(screenWidth) * screenHeight > kMaxScreenCells) {
    state = SCREEN_ERROR;
  }
  registerInterest(KEYBOARD_EVENT);
  registerInterest(STEP_EVENT);
  registerInterest(BIKE_DESTROY_EVENT);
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
          changeState(GAME);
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
  if (state != GAME || player1Alive + player2Alive + botsAlive > 1) {
    return;
  }
  if (player1Alive > 0) {
    winnerText = "Player 1 WINS!";
    winnerColor = kGreen;
  }
  if (player2Alive > 0) {
    winnerText = "Player 2 WINS!";
    winnerColor = kRed;
  }
  if (botsAlive > 0) {
    winnerText = "AI WINS";
    winnerColor = kWhite;
  }
  matchEnding = true;
}

void MenuControl::setupRoom() {
  player1Alive = 0;
  player2Alive = 0;
  botsAlive = 0;
  // A match that ends with nobody left must not show the winner of an earlier match.
  winnerText.clear();
  winnerColor = kWhite;
  const int w = screenWidth;
  const int h = screenHeight;
  if (player1Enabled) {
    new BikePlayer(RIGHT, kGreen, Position(2, 4), wallLength, PLAYER1, kBikeSpeed);
    ++player1Alive;
  }
  if (player2Enabled) {
    new BikePlayer(LEFT, kRed, Position(w - 2, h - 4), wallLength, PLAYER2, kBikeSpeed);
    ++player2Alive;
  }
  if (bot1Enabled) {
    new BikeAI(RIGHT, kBlue, Position(2, h - 4), wallLength, kBikeSpeed);
    ++botsAlive;
  }
  if (bot2Enabled) {
    new BikeAI(LEFT, kYellow, Position(w - 2, 4), wallLength, kBikeSpeed);
    ++botsAlive;
  }
  setupWalls();
}

void MenuControl::setupWalls() {
  const GraphicsManager& graphics = GraphicsManager::getInstance();
  for (int x = 0; x < graphics.getHorizontal(); ++x) {
    Wall* const top = new Wall(nullptr, Position(x, 0), 0);
    Wall* const bottom = new Wall(nullptr, Position(x, graphics.getVertical() - 1), 0);
    top->setLiveForever(true);
    bottom->setLiveForever(true);
  }
  for (int y = 0; y < graphics.getVertical(); ++y) {
    Wall* const left = new Wall(nullptr, Position(0, y), 0);
    Wall* const right = new Wall(nullptr, Position(graphics.getHorizontal() - 1, y), 0);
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
      graphics.drawString(Position(w / 2, h / 2),
                          "ERROR: Screen Size is too big. Please reduce the terminal window size and try again",
                          ALIGN_CENTRE, kWhite);
      graphics.drawString(Position(w / 2, h / 2 + 4), "use ctrl + c to exit", ALIGN_CENTRE, kWhite);
      break;
    case GAME:
      break;
  }
}

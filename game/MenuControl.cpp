#include "MenuControl.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "BikeAI.h"
#include "BikeArt.h"
#include "BikeLook.h"
#include "BikePlayer.h"
#include "EventBikeDestroy.h"
#include <brimstack/EventKeyboard.h>
#include <brimstack/EventStep.h>
#include <brimstack/GameManager.h>
#include <brimstack/GraphicsManager.h>
#include <brimstack/LogManager.h>
#include "TextLayout.h"
#include <brimstack/Utility.h>
#include "Wall.h"
#include <brimstack/WorldManager.h>

using namespace brimstack;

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
constexpr int kKeysPause[] = {'p', 'P'};
constexpr int kKeysQuit[] = {'q', 'Q'};

constexpr int kRed = 1;
constexpr int kGreen = 2;
constexpr int kYellow = 3;
constexpr int kBlue = 4;
constexpr int kWhite = 7;
// The colour of each participant's bike, indexed by Participant.
constexpr int kParticipantColors[] = {kGreen, kRed, kBlue, kYellow};

constexpr const char* kPieceTypes[] = {"wall", "bikeplayer", "bikeai", "bike", "bikeart"};

constexpr const char* kSizeError = "ERROR: Screen Size is too big. Please reduce the terminal window size and try again";
constexpr const char* kSizeErrorExit = "use ctrl + c to exit";
// Blank rows between the two lines of the size error.
constexpr int kSizeErrorGap = 3;

constexpr const char* kTitlePrompt = "Press SPACE to start, CTRL + C to exit";
constexpr const char* kMenuPrompt = "press SPACE to play";
constexpr const char* kGameOverPrompt = "press SPACE to continue";
constexpr const char* kKeyLine = "Player 1: arrow keys   Player 2: w a s d   p: pause   q: quit";
// The key line on two rows, for a terminal too narrow for it on one.
constexpr const char* kKeyLineSteering = "Player 1: arrow keys   Player 2: w a s d";
constexpr const char* kKeyLineGame = "p: pause   q: quit";
constexpr const char* kPaused = "PAUSED";
constexpr const char* kPausedGoOn = "press p to go on";
constexpr const char* kPausedTooSmall = "the window is too small for this match";

// The widest text under a participant's label ("Press '1'"): the room its corner keeps,
// so that the menu stands still while the prompts blink.
constexpr int kCornerWidth = 9;
// The rows by which the corner labels may move toward their edge of the screen: the top
// ones start in row 4, the bottom ones in the fifth row from the bottom.
constexpr int kCornerRise = 4;
constexpr int kCornerDrop = 3;
// The rows by which the wall-length texts and the hints may move from their places.
constexpr int kCentreShift = 2;

// A participant's score row is its menu name padded to this width, a gap, its wins.
constexpr int kScoreNameWidth = 7;
constexpr const char* kScoreGap = "   ";

bool isOneOf(int key, const int (&keys)[2]) { return key == keys[0] || key == keys[1]; }

int length(const std::string& text) { return static_cast<int>(text.size()); }

// The row, or the last row where it lies below the screen.
int onScreen(int row, int height) { return std::min(row, height - 1); }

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
  // A paused match left for another screen: its frozen pieces go with the deletions.
  paused = false;
  setAltitude(0);
  LogManager& log = LogManager::getInstance();
  log.log("MenuControl::changeState", "State is now %s", checkState().c_str());
  switch (newState) {
    case GAME:
      setupRoom();
      // The size that setupRoom laid the arena out on.
      matchWidth = screenWidth;
      matchHeight = screenHeight;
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
    if (state == GAME) {
      // Also the resize that curses reports as a key: the match stops before its bikes
      // take another step off the screen.
      readScreenSize();
      if (!paused && !matchFits()) {
        pause("Match paused: the terminal is smaller than the match");
      }
      if (isOneOf(key, kKeysPause)) {
        if (!paused) {
          pause("Match paused");
        } else if (matchFits()) {
          resume();
        }
        return 1;
      }
    } else if (isOneOf(key, kKeysQuit)) {
      // The loop ends after this step; the program then shuts down as at any normal end.
      log.log("MenuControl::eventHandler", "Quit");
      GameManager::getInstance().setGameOver();
      return 1;
    }
    if (state == SCREEN_ERROR) {
      return 0;
    }
    if (key == startKey) {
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
    if (state == SCREEN_ERROR && !screenTooLarge()) {
      changeState(TITLE);
    }
    if (state == GAME && !paused && !matchFits()) {
      pause("Match paused: the terminal is smaller than the match");
    }
    if (--blinkCounter <= 0) {
      blinkCounter = blinkPeriod;
    }
    if (matchEnding && !paused && --endCountdown <= 0) {
      endCountdown = kEndSteps;
      matchEnding = false;
      if (winner) {
        score.addWin(*winner);
      } else {
        score.addDraw();
      }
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
    if (color == kBlue) {
      bot1Alive = false;
    } else if (color == kYellow) {
      bot2Alive = false;
    }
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
    winner = Participant::PLAYER1;
  } else if (player2Alive > 0) {
    winnerText = "Player 2 WINS!";
    winnerColor = kRed;
    winner = Participant::PLAYER2;
  } else if (botsAlive > 0) {
    winnerText = "AI WINS";
    winnerColor = kWhite;
    winner = bot1Alive ? Participant::BOT1 : Participant::BOT2;
  } else {
    winnerText.clear();
    winnerColor = kWhite;
    winner.reset();
  }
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
  bot1Alive = false;
  bot2Alive = false;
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
    bot1Alive = true;
  }
  if (bot2Enabled && place(bot2Start, LEFT, -1)) {
    new BikeAI(LEFT, kYellow, start, wallLength, kBikeSpeed);
    ++botsAlive;
    bot2Alive = true;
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

// Every text has its place; where the terminal is too small for that, the prompt comes
// first, then the wall length, the participants and the hints, each moved a little or
// left out so that no text is drawn over another.
void MenuControl::drawMenu() {
  LogManager::getInstance().log("MenuControl::draw", "state is MENU, drawing text");
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const int w = screenWidth;
  const int h = screenHeight;
  TextLayout layout(w, h);
  const int promptRow = onScreen(h / 2 + 7, h);
  layout.claim(TextLayout::centred(w / 2, promptRow, length(kMenuPrompt)));
  graphics.drawString(Position(w / 2, promptRow), kMenuPrompt, ALIGN_CENTRE, kWhite);

  // The value keeps the room of two digits, the most it has.
  const std::vector<int> shifts = TextLayout::nearest(kCentreShift, -1);
  if (const std::optional<int> shift = layout.reserveMoved(
          {TextLayout::centred(w / 2, h / 2 - 1, length("Wall Length")), TextLayout::centred(w / 2, h / 2, 2)},
          shifts)) {
    graphics.drawString(Position(w / 2, h / 2 - 1 + *shift), "Wall Length", ALIGN_CENTRE, kWhite);
    graphics.drawString(Position(w / 2, h / 2 + *shift), Utility::getInstance().intToString(wallLength), ALIGN_CENTRE,
                        kWhite);
  }
  drawCorners(layout);

  const char* const hints[] = {"Use Arrow Keys to set Wall Length", "Set Wall Length to 0 for endless walls"};
  const int hintRows[] = {h / 2 + 3, h / 2 + 4};
  const auto hintSpan = [&](int i) { return TextLayout::centred(w / 2, hintRows[i], length(hints[i])); };
  if (const std::optional<int> shift = layout.reserveMoved({hintSpan(0), hintSpan(1)}, shifts)) {
    for (int i = 0; i < 2; ++i) {
      graphics.drawString(Position(w / 2, hintRows[i] + *shift), hints[i], ALIGN_CENTRE, kWhite);
    }
    return;
  }
  for (int i = 0; i < 2; ++i) {
    if (const std::optional<int> shift = layout.reserveMoved({hintSpan(i)}, shifts)) {
      graphics.drawString(Position(w / 2, hintRows[i] + *shift), hints[i], ALIGN_CENTRE, kWhite);
    }
  }
}

// The participants stand in the corners where their bikes start. Where the middle of a
// low terminal leaves them no room there, the top pair moves up and the bottom pair
// down, each pair on rows of its own, as little as will do; where even that fails, each
// finds room near its place on its own, or is left out.
void MenuControl::drawCorners(TextLayout& layout) {
  struct Corner {
    const char* label;
    const char* prompt;
    int column;
    bool top;
    int color;
    bool enabled;
  };
  const int w = screenWidth;
  const int h = screenHeight;
  const Corner corners[] = {
      {"Player1", "Press '1'", 2, true, kGreen, player1Enabled},
      {"Player2", "Press '2'", w - 15, false, kRed, player2Enabled},
      {"Bot1", "Press '3'", 2, false, kBlue, bot1Enabled},
      {"Bot2", "Press '4'", w - 15, true, kYellow, bot2Enabled},
  };
  constexpr int kCount = 4;
  const int topRow = 4;
  const int bottomRow = h - 5;
  const auto spansAt = [](const Corner& corner, int row) {
    return std::vector<TextSpan>{TextLayout::fromColumn(corner.column, row, kCornerWidth),
                                 TextLayout::fromColumn(corner.column, row + 1, kCornerWidth)};
  };
  int rows[kCount] = {};
  bool placed[kCount] = {};
  bool together = false;
  for (int moved = 0; moved <= kCornerRise + kCornerDrop && !together; ++moved) {
    for (int rise = 0; rise <= std::min(moved, kCornerRise) && !together; ++rise) {
      const int top = topRow - rise;
      const int bottom = bottomRow + moved - rise;
      if (moved - rise > kCornerDrop || bottom < top + 2) {
        continue;
      }
      std::vector<TextSpan> spans;
      for (int i = 0; i < kCount; ++i) {
        rows[i] = corners[i].top ? top : bottom;
        const std::vector<TextSpan> own = spansAt(corners[i], rows[i]);
        spans.insert(spans.end(), own.begin(), own.end());
      }
      together = layout.reserve(spans);
    }
  }
  for (int i = 0; i < kCount; ++i) {
    placed[i] = together;
    if (!together) {
      const Corner& corner = corners[i];
      const int row = corner.top ? topRow : bottomRow;
      const std::optional<int> shift =
          layout.reserveMoved(spansAt(corner, row), corner.top ? TextLayout::nearest(kCornerRise, -1)
                                                               : TextLayout::nearest(kCornerDrop, 1));
      placed[i] = shift.has_value();
      rows[i] = row + shift.value_or(0);
    }
  }
  const bool blinkOn = blinkCounter > blinkPeriod / 2;
  for (int i = 0; i < kCount; ++i) {
    if (placed[i]) {
      const Corner& corner = corners[i];
      drawParticipant(corner.label, corner.prompt, corner.column, rows[i], corner.color, corner.enabled, blinkOn);
    }
  }
}

// The key line stands a blank row below the prompt, or right below it where room is
// short, on two rows where the terminal is too narrow for one, or not at all.
void MenuControl::drawTitle() {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const int w = screenWidth;
  const int h = screenHeight;
  TextLayout layout(w, h);
  const int promptRow = onScreen(h / 2 + 5, h);
  layout.claim(TextLayout::centred(w / 2, promptRow, length(kTitlePrompt)));
  graphics.drawString(Position(w / 2, promptRow), kTitlePrompt, ALIGN_CENTRE, kWhite);
  for (int below : {2, 1}) {
    if (layout.reserve({TextLayout::centred(w / 2, promptRow + below, length(kKeyLine))})) {
      graphics.drawString(Position(w / 2, promptRow + below), kKeyLine, ALIGN_CENTRE, kWhite);
      return;
    }
  }
  for (int below : {2, 1}) {
    if (layout.reserve({TextLayout::centred(w / 2, promptRow + below, length(kKeyLineSteering)),
                        TextLayout::centred(w / 2, promptRow + below + 1, length(kKeyLineGame))})) {
      graphics.drawString(Position(w / 2, promptRow + below), kKeyLineSteering, ALIGN_CENTRE, kWhite);
      graphics.drawString(Position(w / 2, promptRow + below + 1), kKeyLineGame, ALIGN_CENTRE, kWhite);
      return;
    }
  }
}

// Where the terminal is too low, the prompt comes first, on the last row, and the banner
// and "GAME OVER" move up as far as they must; the score follows below the prompt.
void MenuControl::drawGameOver() {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const int w = screenWidth;
  const int h = screenHeight;
  TextLayout layout(w, h);
  const int promptRow = onScreen(h / 2 + 4, h);
  layout.claim(TextLayout::centred(w / 2, promptRow, length(kGameOverPrompt)));
  graphics.drawString(Position(w / 2, promptRow), kGameOverPrompt, ALIGN_CENTRE, kWhite);
  const int bannerRow = h / 2 + 2;
  if (const std::optional<int> shift = layout.reserveMoved(
          {TextLayout::centred(w / 2, bannerRow, length(winnerText))}, TextLayout::upward(bannerRow))) {
    // Where colours are off, the banner takes the look of the winner's bike, the
    // computer bike's too; "AI WINS" in colour stays white.
    const int bannerColor =
        !graphics.usesColor() && winner ? kParticipantColors[static_cast<int>(*winner)] : winnerColor;
    graphics.drawString(Position(w / 2, bannerRow + *shift), winnerText, ALIGN_CENTRE, bannerColor);
  }
  const int titleRow = h / 2;
  if (const std::optional<int> shift = layout.reserveMoved(
          {TextLayout::centred(w / 2, titleRow, length("GAME OVER"))}, TextLayout::upward(titleRow))) {
    graphics.drawString(Position(w / 2, titleRow + *shift), "GAME OVER", ALIGN_CENTRE, kWhite);
  }
  drawScore(layout, promptRow);
}

// One row per participant, named as the menu names it and in its colour, then the
// draws: a blank row below the prompt, or right below it where room is short; where
// even that is too little, the rows that fit.
void MenuControl::drawScore(TextLayout& layout, int promptRow) {
  struct Line {
    const char* name;
    int count;
    int color;
  };
  const Line lines[] = {
      {"Player1", score.getWins(Participant::PLAYER1), kGreen},
      {"Player2", score.getWins(Participant::PLAYER2), kRed},
      {"Bot1", score.getWins(Participant::BOT1), kBlue},
      {"Bot2", score.getWins(Participant::BOT2), kYellow},
      {"Draws", score.getDraws(), kWhite},
  };
  constexpr int kLines = 5;
  const Utility& utility = Utility::getInstance();
  int digits = 1;
  for (const Line& line : lines) {
    digits = std::max(digits, length(utility.intToString(line.count)));
  }
  const int width = kScoreNameWidth + length(kScoreGap) + digits;
  const int column = screenWidth / 2 - width / 2;
  const auto spansFrom = [&](int first, int count) {
    std::vector<TextSpan> spans;
    for (int i = 0; i < count; ++i) {
      spans.push_back(TextLayout::fromColumn(column, first + i, width));
    }
    return spans;
  };
  int first = promptRow + 1;
  int shown = 0;
  if (layout.reserve(spansFrom(promptRow + 2, kLines))) {
    first = promptRow + 2;
    shown = kLines;
  } else if (layout.reserve(spansFrom(first, kLines))) {
    shown = kLines;
  } else {
    while (shown < kLines && layout.reserve(spansFrom(first + shown, 1))) {
      ++shown;
    }
  }
  GraphicsManager& graphics = GraphicsManager::getInstance();
  for (int i = 0; i < shown; ++i) {
    graphics.drawString(Position(column, first + i), lines[i].name, ALIGN_LEFT, lines[i].color);
    graphics.drawString(Position(column + width, first + i), utility.intToString(lines[i].count), ALIGN_RIGHT, kWhite);
  }
}

// Centred over the part of the arena that the terminal shows, each line with a blank
// cell on either side so that it reads clearly over the trails: "PAUSED" above the
// middle row, the rest below it past a blank row, all moved up, and then closed up,
// where fewer rows show.
void MenuControl::drawPause() {
  const int w = std::min(screenWidth, matchWidth);
  const int h = std::min(screenHeight, matchHeight);
  std::vector<std::string> lines{kPaused};
  if (matchFits()) {
    lines.emplace_back(kPausedGoOn);
  } else {
    const Utility& utility = Utility::getInstance();
    const std::string needed =
        "make it at least " + utility.intToString(matchWidth) + " x " + utility.intToString(matchHeight);
    for (const std::string& text : {std::string(kPausedTooSmall), needed}) {
      for (const std::string& line : breakAtSpaces(text, w - 2)) {
        lines.push_back(line);
      }
    }
  }
  const int count = static_cast<int>(lines.size());
  const int gap = count + 1 <= h ? 1 : 0;
  const int top = std::max(0, std::min(h / 2 - 1, h - count - gap));
  GraphicsManager& graphics = GraphicsManager::getInstance();
  for (int i = 0; i < count; ++i) {
    const int row = top + i + (i > 0 ? gap : 0);
    if (row >= h) {
      break;
    }
    graphics.drawString(Position(w / 2, row), " " + lines[static_cast<std::size_t>(i)] + " ", ALIGN_CENTRE, kWhite);
  }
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
  switch (state) {
    case MENU:
      drawMenu();
      break;
    case TITLE:
      drawTitle();
      break;
    case GAME_OVER:
      drawGameOver();
      break;
    case SCREEN_ERROR:
      drawSizeError();
      break;
    case GAME:
      if (paused) {
        drawPause();
      }
      break;
  }
}

#include "MenuControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Bike.h"
#include <brimstack/Box.h>
#include <brimstack/EventKeyboard.h>
#include <brimstack/EventStep.h>
#include <brimstack/GameManager.h>
#include <brimstack/GraphicsManager.h>
#include "Harness.h"
#include <brimstack/InputManager.h>
#include <brimstack/ObjectList.h>
#include <brimstack/ObjectListIterator.h>
#include "ScreenLayout.h"
#include "Wall.h"
#include <brimstack/WorldManager.h>

using namespace brimstack;

namespace {

constexpr int kSpace = ' ';
constexpr int kUp = 259;
constexpr int kDown = 258;
// The code by which curses reports that the terminal has a new size.
constexpr int kResize = 410;

using screen::kBlue;
using screen::kGreen;
using screen::kRed;
using screen::kWhite;
using screen::kYellow;

const char* stateName(State state) {
  switch (state) {
    case GAME:
      return "GAME";
    case MENU:
      return "MENU";
    case TITLE:
      return "TITLE";
    case GAME_OVER:
      return "GAME_OVER";
    case SCREEN_ERROR:
      return "SCREEN_ERROR";
  }
  return "?";
}

// The match controller on a real screen and in the real world, driven one game-loop
// step at a time. Keys go through the input manager's registry, as the loop delivers
// them, so the player bikes see them too.
class MatchControl : public testing::Test {
 protected:
  void start(int columns = 80, int rows = 24) {
    harness::setTerminalSize(columns, rows);
    GraphicsManager& graphics = GraphicsManager::getInstance();
    const Box screen(Position(0, 0), graphics.getHorizontal(), graphics.getVertical());
    world().setBoundry(screen);
    world().setView(screen);
    control_ = new MenuControl;
  }

  // The terminal window changes size, as curses takes it in when it reports the resize.
  static void resize(int columns, int rows) {
    ASSERT_TRUE(harness::resizeTerminal(columns, rows));
    ASSERT_EQ(GraphicsManager::getInstance().getHorizontal(), columns);
    ASSERT_EQ(GraphicsManager::getInstance().getVertical(), rows);
  }

  static WorldManager& world() { return WorldManager::getInstance(); }
  MenuControl& control() { return *control_; }
  State state() const { return control_->getState(); }

  void press(int key) {
    EventKeyboard event;
    event.setKey(key);
    InputManager::getInstance().onEvent(&event);
  }
  void press(const std::vector<int>& keys) {
    for (int key : keys) {
      press(key);
    }
  }
  // One key per loop step, as a player types them.
  void play(const std::vector<int>& keys) {
    for (int key : keys) {
      press(key);
      step();
    }
  }
  // The controller's own answer to a key, without the bikes.
  int handle(int key) {
    EventKeyboard event;
    event.setKey(key);
    return control_->eventHandler(&event);
  }

  // One loop step: the back buffer is blanked, then step event, world update and
  // drawing, so that the buffer afterwards holds what the step showed.
  void step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      GraphicsManager::getInstance().swapBuffers();
      EventStep event;
      GameManager::getInstance().onEvent(&event);
      world().update();
      world().draw();
    }
  }
  // Draws the world as it stands, without moving anything.
  void redraw() {
    GraphicsManager::getInstance().swapBuffers();
    world().draw();
  }

  // Brings the controller into the state through the keys and crashes a player would
  // cause; a match reached this way has both players and no computer bike.
  void reach(State target) {
    ASSERT_EQ(state(), target == SCREEN_ERROR ? SCREEN_ERROR : TITLE);
    if (target == MENU || target == GAME || target == GAME_OVER) {
      press(kSpace);
    }
    if (target == GAME || target == GAME_OVER) {
      press(kSpace);
    }
    if (target == GAME_OVER) {
      crash({kRed});
      step(33);
    }
    ASSERT_EQ(state(), target);
  }

  template <class T = Object>
  std::vector<T*> objectsOfType(const char* type) const {
    std::vector<T*> found;
    const ObjectList all = world().getAllObjects();
    for (ObjectListIterator it(&all); !it.isDone(); it.next()) {
      if (it.currentItem()->isType(type)) {
        found.push_back(dynamic_cast<T*>(it.currentItem()));
      }
    }
    return found;
  }
  std::vector<Bike*> bikes() const {
    std::vector<Bike*> all = objectsOfType<Bike>("bikeplayer");
    for (Bike* bike : objectsOfType<Bike>("bikeai")) {
      all.push_back(bike);
    }
    return all;
  }
  Bike* bikeOfColor(int color) const {
    for (Bike* bike : bikes()) {
      if (bike->getColor() == color) {
        return bike;
      }
    }
    return nullptr;
  }
  int countOf(const char* type) const { return static_cast<int>(objectsOfType(type).size()); }

  // Destroys the bikes of these colours in one world update, in this order, as
  // collisions in one step would.
  void crash(const std::vector<int>& colors) {
    for (int color : colors) {
      Bike* bike = bikeOfColor(color);
      ASSERT_NE(bike, nullptr) << "no bike of colour " << color;
      world().markForDelete(bike);
    }
    step();
  }

  static std::string textAt(int x, int y, std::size_t length) {
    const std::vector<std::string> rows = harness::bufferRows();
    return rows.at(static_cast<std::size_t>(y)).substr(static_cast<std::size_t>(x), length);
  }
  // The text stands at (x, y), every cell bold in the colour.
  static void expectText(const std::string& text, int x, int y, int color) {
    SCOPED_TRACE("\"" + text + "\" at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    EXPECT_EQ(textAt(x, y, text.size()), text);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const harness::Cell cell = harness::cellAt(x + static_cast<int>(i), y);
      EXPECT_EQ(cell.pair, color) << "column " << x + static_cast<int>(i);
      EXPECT_TRUE(cell.bold) << "column " << x + static_cast<int>(i);
    }
  }
  static int nonBlankCells() {
    int count = 0;
    for (const std::string& row : harness::bufferRows()) {
      count += static_cast<int>(std::count_if(row.begin(), row.end(), [](char c) { return c != ' '; }));
    }
    return count;
  }
  static int nonBlank(const std::string& text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return c != ' '; }));
  }

  // The score of the run on an 80 x 24 game-over screen, rows Player1, Player2, Bot1,
  // Bot2 and draws: each name in its colour, then its count in white, the counts right
  // aligned below each other, the rows centred together. Returns their non-blank cells.
  static int expectScore(const std::vector<int>& counts) {
    std::size_t digits = 1;
    for (int count : counts) {
      digits = std::max(digits, std::to_string(count).size());
    }
    const int width = 10 + static_cast<int>(digits);
    const int column = 40 - width / 2;
    int cells = 0;
    for (int i = 0; i < 5; ++i) {
      const std::string count = std::to_string(counts.at(static_cast<std::size_t>(i)));
      std::string row = screen::kScoreNames[i];
      row.resize(static_cast<std::size_t>(width) - count.size(), ' ');
      row += count;
      SCOPED_TRACE(row);
      EXPECT_EQ(textAt(column, screen::kScoreRow + i, row.size()), row);
      expectText(screen::kScoreNames[i], column, screen::kScoreRow + i, screen::kScoreColors[i]);
      expectText(count, column + width - static_cast<int>(count.size()), screen::kScoreRow + i, kWhite);
      cells += nonBlank(row);
    }
    return cells;
  }

  // What can be seen of a match, piece by piece: each bike with its cell, heading and
  // colour, each wall with its cell, look, owner and the steps it has left; then the
  // controller's state and whether the end countdown runs.
  std::vector<std::string> matchPicture() const {
    std::vector<std::string> pieces;
    for (const Bike* bike : bikes()) {
      pieces.push_back("bike " + std::to_string(bike->getColor()) + " at " + cellName(bike->getPosition()) +
                       " heading " + std::to_string(bike->getDirection()) + " after " +
                       std::to_string(bike->getLastDirection()));
    }
    for (const Wall* wall : objectsOfType<Wall>("wall")) {
      const int owner = wall->getOwner() == nullptr ? 0 : wall->getOwner()->getColor();
      pieces.push_back("wall " + std::string(1, wall->getImageChar()) + " of " + std::to_string(owner) + " at " +
                       cellName(wall->getPosition()) + " for " + std::to_string(wall->getLifetime()));
    }
    std::sort(pieces.begin(), pieces.end());
    pieces.push_back(std::string(stateName(state())) + (control_->isMatchEnding() ? ", ending" : ""));
    return pieces;
  }
  static std::string cellName(Position p) {
    return "(" + std::to_string(p.getX()) + ", " + std::to_string(p.getY()) + ")";
  }

  MenuControl* control_ = nullptr;
};

// --- states and keys ------------------------------------------------------------------

TEST_F(MatchControl, SpaceWalksTitleMenuGameMenuGameGameOverTitle) {
  start();
  EXPECT_EQ(state(), TITLE);
  EXPECT_EQ(countOf("bikeart"), 1);
  EXPECT_EQ(harness::countLogLines("MenuControl::changeState", "State is now UNKNOWN"), 1);

  press(kSpace);
  EXPECT_EQ(state(), MENU);
  step();
  EXPECT_EQ(countOf("bikeart"), 0) << "the title art goes with the title";
  EXPECT_EQ(harness::countLogLines("MenuControl::changeState", "State is now MENU"), 2);

  press(kSpace);
  EXPECT_EQ(state(), GAME);
  EXPECT_EQ(harness::countLogLines("MenuControl::changeState", "State is now GAME"), 2);
  EXPECT_EQ(bikes().size(), 2U);

  play({kSpace});
  EXPECT_EQ(state(), MENU) << "space abandons a running match";
  EXPECT_TRUE(bikes().empty());
  press(kSpace);
  EXPECT_EQ(state(), GAME);
  EXPECT_EQ(harness::countLogLines("MenuControl::changeState", "State is now GAME"), 4);
  EXPECT_EQ(harness::countLogLines("MenuControl::changeState", "State is now MENU"), 4);

  crash({kRed});
  step(33);
  EXPECT_EQ(state(), GAME_OVER);
  EXPECT_EQ(harness::countLogLines("MenuControl::changeState", "State is now UNKNOWN"), 2);

  press(kSpace);
  EXPECT_EQ(state(), TITLE);
  EXPECT_EQ(countOf("bikeart"), 1) << "a fresh title art";
  EXPECT_EQ(harness::countLogLines("MenuControl::changeState", "State is now UNKNOWN"), 3);
  EXPECT_EQ(harness::countLogLines("MenuControl::eventHandler", "Got Keyboard Event"), 5);
}

TEST_F(MatchControl, TitleArtIsCentredAboveThePromptAndAnimatesEverySecondStep) {
  start();
  const std::vector<Object*> art = objectsOfType("bikeart");
  ASSERT_EQ(art.size(), 1U);
  EXPECT_EQ(art[0]->getPosition().getX(), 40);
  EXPECT_EQ(art[0]->getPosition().getY(), 7);
  EXPECT_EQ(art[0]->getSpriteSlowDown(), 2);
  EXPECT_TRUE(art[0]->isCentered());
  step();
  expectText("Press SPACE to start, CTRL + C to exit", 21, 17, kWhite);
  expectText(screen::kTitleKeys.text, screen::kTitleKeys.x, screen::kTitleKeys.y, screen::kTitleKeys.color);
  EXPECT_EQ(nonBlankCells(), nonBlank("Press SPACE to start, CTRL + C to exit") + nonBlank(screen::kTitleKeys.text))
      << "without a title sprite the prompt and the keys are all there is";
}

class KeysInEveryState : public MatchControl, public testing::WithParamInterface<State> {
 protected:
  void SetUp() override {
    if (GetParam() == SCREEN_ERROR) {
      start(100, 50);
    } else {
      start();
    }
    reach(GetParam());
  }
};

// On the size error they do nothing, as every key there but the quit keys.
TEST_P(KeysInEveryState, DigitsOneToFourToggleTheirParticipant) {
  struct Toggle {
    int key;
    bool (MenuControl::*enabled)() const;
    bool initially;
  };
  const Toggle toggles[] = {
      {'1', &MenuControl::isPlayer1Enabled, true},
      {'2', &MenuControl::isPlayer2Enabled, true},
      {'3', &MenuControl::isBot1Enabled, false},
      {'4', &MenuControl::isBot2Enabled, false},
  };
  const State before = state();
  const bool toggling = before != SCREEN_ERROR;
  for (const Toggle& toggle : toggles) {
    SCOPED_TRACE(std::string("key ") + static_cast<char>(toggle.key));
    EXPECT_EQ((control().*toggle.enabled)(), toggle.initially);
    EXPECT_EQ(handle(toggle.key), toggling ? 1 : 0);
    EXPECT_EQ((control().*toggle.enabled)(), toggling ? !toggle.initially : toggle.initially);
    press(toggle.key);
    EXPECT_EQ((control().*toggle.enabled)(), toggle.initially);
  }
  EXPECT_EQ(state(), before);
}

TEST_P(KeysInEveryState, ArrowsSetTheWallLengthOnlyInTheMenu) {
  const bool inMenu = GetParam() == MENU;
  EXPECT_EQ(handle(kUp), inMenu ? 1 : 0);
  EXPECT_EQ(control().getWallLength(), inMenu ? 51 : 50);
  EXPECT_EQ(handle(kDown), inMenu ? 1 : 0);
  EXPECT_EQ(handle(kDown), inMenu ? 1 : 0);
  EXPECT_EQ(control().getWallLength(), inMenu ? 49 : 50);
}

// The pause keys work only in a match, and the quit keys everywhere but there.
TEST_P(KeysInEveryState, OtherKeysAreNotConsumed) {
  std::vector<int> keys{'0', '5', 'w', 'a', 's', 'd', 260, 261, '\n', 27};
  if (GetParam() == GAME) {
    keys.insert(keys.end(), {'q', 'Q'});
  } else {
    keys.insert(keys.end(), {'p', 'P'});
  }
  for (int key : keys) {
    SCOPED_TRACE(key);
    EXPECT_EQ(handle(key), 0);
  }
  EXPECT_EQ(state(), GetParam());
  EXPECT_FALSE(control().isPaused());
}

INSTANTIATE_TEST_SUITE_P(States, KeysInEveryState, testing::Values(TITLE, MENU, GAME, GAME_OVER, SCREEN_ERROR),
                         [](const testing::TestParamInfo<State>& info) { return std::string(stateName(info.param)); });

TEST_F(MatchControl, WallLengthStopsAtEightyAndAtZero) {
  start();
  reach(MENU);
  for (int i = 0; i < 35; ++i) {
    press(kUp);
  }
  EXPECT_EQ(control().getWallLength(), 80);
  step();
  expectText("80", 39, 12, kWhite);
  for (int i = 0; i < 85; ++i) {
    press(kDown);
  }
  EXPECT_EQ(control().getWallLength(), 0);
  step();
  expectText("0", 40, 12, kWhite);
  EXPECT_EQ(textAt(38, 12, 5), "  0  ") << "a single digit, no padding";
  press(kUp);
  EXPECT_EQ(control().getWallLength(), 1);
}

TEST_F(MatchControl, SpaceDuringTheEndCountdownIsIgnored) {
  start();
  reach(GAME);
  crash({kRed});
  ASSERT_TRUE(control().isMatchEnding());
  step(10);
  EXPECT_EQ(handle(kSpace), 1) << "the key is consumed all the same";
  EXPECT_EQ(state(), GAME);
  step(22);
  EXPECT_EQ(state(), GAME);
  step();
  EXPECT_EQ(state(), GAME_OVER) << "the countdown ran on undisturbed";
}

TEST_F(MatchControl, ScreenErrorIgnoresEveryKeyButQuit) {
  start(100, 50);
  ASSERT_EQ(state(), SCREEN_ERROR);
  for (int key : std::vector<int>{kSpace, '1', '2', '3', '4', kUp, kDown, 'p', 'x'}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(handle(key), 0);
    step();
  }
  EXPECT_EQ(state(), SCREEN_ERROR);
  EXPECT_TRUE(control().isPlayer1Enabled());
  EXPECT_TRUE(control().isPlayer2Enabled());
  EXPECT_FALSE(control().isBot1Enabled());
  EXPECT_FALSE(control().isBot2Enabled());
  EXPECT_EQ(control().getWallLength(), 50);
  expectText("use ctrl + c to exit", 40, 29, kWhite);
  EXPECT_EQ(harness::countLogLines("MenuControl::eventHandler", "Got Keyboard Event"), 9);
}

TEST_F(MatchControl, ADigitPressedDuringAMatchTakesEffectAtTheNextMatch) {
  start();
  reach(GAME);
  press('3');
  press('1');
  step();
  EXPECT_EQ(countOf("bikeai"), 0);
  EXPECT_EQ(countOf("bikeplayer"), 2);
  play({kSpace});
  press(kSpace);
  ASSERT_EQ(state(), GAME);
  EXPECT_EQ(countOf("bikeai"), 1);
  ASSERT_EQ(countOf("bikeplayer"), 1);
  EXPECT_EQ(bikeOfColor(kRed)->getType(), "bikeplayer");
}

// --- the end of a match -----------------------------------------------------------------

struct MatchCase {
  const char* name;
  std::vector<int> menuKeys;  // pressed in the menu before the match
  std::vector<int> crashed;  // colours destroyed in one update, in this order
  std::string banner;
  int bannerColor;
  int bannerColumn;
  int scored;  // the row of the score that counts the match: Player1, Player2, Bot1, Bot2, draws
};

void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }

class MatchEnd : public MatchControl, public testing::WithParamInterface<MatchCase> {};

TEST_P(MatchEnd, DecidesTheBannerAndShowsItThirtyThreeStepsLater) {
  const MatchCase& c = GetParam();
  start();
  reach(MENU);
  press(c.menuKeys);
  press(kSpace);
  ASSERT_EQ(state(), GAME);
  const std::size_t riders = bikes().size();

  crash(c.crashed);
  EXPECT_TRUE(control().isMatchEnding());
  EXPECT_EQ(control().getWinnerText(), c.banner);
  EXPECT_EQ(control().getWinnerColor(), c.bannerColor);
  EXPECT_EQ(harness::countLogLines("MenuControl::eventHandler", "Got EVENT_BIKE_DESTROY"),
            static_cast<int>(c.crashed.size()));

  step(32);
  EXPECT_EQ(state(), GAME) << "the countdown runs";
  EXPECT_EQ(bikes().size(), riders - c.crashed.size()) << "a survivor rides on";
  step();
  ASSERT_EQ(state(), GAME_OVER);
  EXPECT_TRUE(bikes().empty()) << "the survivor is removed with the arena";
  EXPECT_EQ(countOf("wall"), 0);

  expectText("GAME OVER", 36, 12, kWhite);
  expectText(c.banner, c.bannerColumn, 14, c.bannerColor);
  expectText("press SPACE to continue", 29, 16, kWhite);
  std::vector<int> counts(5, 0);
  counts[static_cast<std::size_t>(c.scored)] = 1;
  const int scoreCells = expectScore(counts);
  EXPECT_EQ(nonBlankCells(),
            nonBlank("GAME OVER") + nonBlank(c.banner) + nonBlank("press SPACE to continue") + scoreCells);
}

constexpr int kPlayer1Row = 0;
constexpr int kPlayer2Row = 1;
constexpr int kBot1Row = 2;
constexpr int kBot2Row = 3;
constexpr int kDrawsRow = 4;

// A computer bike's win counts for that bike, though the banner names neither.
const MatchCase kMatchCases[] = {
    {"Player2Crashes", {}, {kRed}, "Player 1 WINS!", kGreen, 33, kPlayer1Row},
    {"Player1Crashes", {}, {kGreen}, "Player 2 WINS!", kRed, 33, kPlayer2Row},
    {"TwoComputerBikesAlone", {'1', '2', '3', '4'}, {kBlue}, "AI WINS", kWhite, 37, kBot2Row},
    {"ComputerBikeOutlivesBothPlayers", {'3'}, {kRed, kGreen}, "AI WINS", kWhite, 37, kBot1Row},
    {"Player1AgainstTheYellowComputerBike", {'2', '4'}, {kYellow}, "Player 1 WINS!", kGreen, 33, kPlayer1Row},
    {"TwoOfThreeInOneUpdateLeaveTheComputerBike", {'3'}, {kGreen, kRed}, "AI WINS", kWhite, 37, kBot1Row},
    // The bikes that go in the update of the deciding crash are all gone when it ends:
    // none of them is named, whatever the order in which the world deletes them.
    {"LastTwoInOneUpdatePlayer1First", {}, {kGreen, kRed}, "", kWhite, 40, kDrawsRow},
    {"LastTwoInOneUpdatePlayer2First", {}, {kRed, kGreen}, "", kWhite, 40, kDrawsRow},
    {"LastTwoInOneUpdateComputerBikeLast", {'2', '3'}, {kGreen, kBlue}, "", kWhite, 40, kDrawsRow},
    {"LastTwoComputerBikesInOneUpdate", {'1', '2', '3', '4'}, {kYellow, kBlue}, "", kWhite, 40, kDrawsRow},
    {"AllFourInOneUpdate", {'3', '4'}, {kBlue, kGreen, kYellow, kRed}, "", kWhite, 40, kDrawsRow},
};

INSTANTIATE_TEST_SUITE_P(Outcomes, MatchEnd, testing::ValuesIn(kMatchCases),
                         [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

TEST_F(MatchControl, NoBannerWhileMoreThanOneBikeIsLeft) {
  start();
  reach(MENU);
  press({'3', '4'});
  press(kSpace);
  crash({kGreen});
  crash({kYellow});
  EXPECT_FALSE(control().isMatchEnding());
  step(40);
  EXPECT_EQ(state(), GAME) << "two bikes are still riding";
}

// The survivor crashes the given number of steps after the deciding crash: in the very
// next update, halfway through the countdown, or in its last update.
class SurvivorCrash : public MatchControl, public testing::WithParamInterface<int> {};

TEST_P(SurvivorCrash, DuringTheCountdownChangesNeitherBannerNorTiming) {
  const int later = GetParam();
  start();
  reach(GAME);
  crash({kRed});
  step(later - 1);
  crash({kGreen});
  EXPECT_TRUE(bikes().empty());
  EXPECT_EQ(control().getWinnerText(), "Player 1 WINS!");
  EXPECT_EQ(control().getWinnerColor(), kGreen);
  step(32 - later);
  EXPECT_EQ(state(), GAME);
  step();
  EXPECT_EQ(state(), GAME_OVER);
  expectText("Player 1 WINS!", 33, 14, kGreen);
}

INSTANTIATE_TEST_SUITE_P(StepsAfterTheDecidingCrash, SurvivorCrash, testing::Values(1, 10, 32),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// The players ride at each other along one row until they meet. Who moves into whom
// depends only on the gap between them, and both bikes are destroyed either way.
class HeadOn : public MatchControl, public testing::WithParamInterface<int> {};

TEST_P(HeadOn, PlayersWhoMeetAreBothGoneAndTheGameOverScreenNamesNobody) {
  const int columns = GetParam();
  start(columns, 8);
  reach(GAME);
  Bike* const player1 = bikeOfColor(kGreen);
  Bike* const player2 = bikeOfColor(kRed);
  ASSERT_NE(player1, nullptr);
  ASSERT_NE(player2, nullptr);
  ASSERT_EQ(player1->getPosition().getY(), 4);
  ASSERT_EQ(player2->getPosition().getY(), 4);
  int steps = 0;
  while (!control().isMatchEnding() && steps < columns) {
    step();
    ++steps;
  }
  ASSERT_TRUE(control().isMatchEnding()) << "the players never met";
  EXPECT_TRUE(bikes().empty()) << "both bikes are destroyed in the same update";
  EXPECT_EQ(harness::countLogLines("MenuControl::eventHandler", "Got EVENT_BIKE_DESTROY"), 2);
  EXPECT_EQ(control().getWinnerText(), "");
  step(32);
  EXPECT_EQ(state(), GAME);
  step();
  ASSERT_EQ(state(), GAME_OVER);
  expectText("GAME OVER", columns / 2 - 4, 4, kWhite);
  EXPECT_EQ(textAt(0, 6, static_cast<std::size_t>(columns)), std::string(static_cast<std::size_t>(columns), ' '));
  expectText("press SPACE to continue", columns / 2 - 11, 7, kWhite);
  EXPECT_EQ(nonBlankCells(), nonBlank("GAME OVER") + nonBlank("press SPACE to continue"))
      << "the prompt stands on the last row; the score has no room below it";
}

INSTANTIATE_TEST_SUITE_P(Widths, HeadOn, testing::Values(40, 41),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "x8"; });

TEST_F(MatchControl, SingleBikeMatchDoesNotShowTheWinnerOfTheMatchBefore) {
  start();
  reach(GAME_OVER);
  ASSERT_EQ(control().getWinnerText(), "Player 1 WINS!");
  play({kSpace, kSpace, '2'});
  press(kSpace);
  ASSERT_EQ(state(), GAME);
  ASSERT_EQ(bikes().size(), 1U);

  crash({kGreen});
  step(32);
  EXPECT_EQ(state(), GAME) << "the second match counts down the full 33 steps too";
  step();
  ASSERT_EQ(state(), GAME_OVER);
  EXPECT_EQ(control().getWinnerText(), "");
  EXPECT_EQ(textAt(0, 14, 80), std::string(80, ' '));
  expectText("GAME OVER", 36, 12, kWhite);
}

TEST_F(MatchControl, BikesRemovedByAnAbandonedMatchDecideNothing) {
  start();
  reach(GAME);
  step(3);
  press(kSpace);
  EXPECT_EQ(state(), MENU);
  EXPECT_EQ(bikes().size(), 2U) << "pieces go at the next update";
  step();
  EXPECT_TRUE(bikes().empty());
  EXPECT_EQ(countOf("wall"), 0);
  EXPECT_EQ(harness::countLogLines("MenuControl::eventHandler", "Got EVENT_BIKE_DESTROY"), 2);
  EXPECT_FALSE(control().isMatchEnding());
  step(40);
  EXPECT_EQ(state(), MENU) << "no game-over screen follows an abandoned match";
}

// --- the arena ----------------------------------------------------------------------------

TEST_F(MatchControl, FourBikesLineUpInTheirCornersWithTheMenuWallLength) {
  start();
  reach(MENU);
  press({'3', '4', kDown, kDown, kDown});
  press(kSpace);
  ASSERT_EQ(state(), GAME);

  struct Start {
    int color;
    const char* type;
    int x;
    int y;
    Direction direction;
    char image;
  };
  const Start line[] = {
      {kGreen, "bikeplayer", 2, 4, RIGHT, '>'},
      {kRed, "bikeplayer", 78, 20, LEFT, '<'},
      {kBlue, "bikeai", 2, 20, RIGHT, '>'},
      {kYellow, "bikeai", 78, 4, LEFT, '<'},
  };
  ASSERT_EQ(bikes().size(), 4U);
  redraw();
  for (const Start& s : line) {
    SCOPED_TRACE("colour " + std::to_string(s.color));
    Bike* bike = bikeOfColor(s.color);
    ASSERT_NE(bike, nullptr);
    EXPECT_EQ(bike->getType(), s.type);
    EXPECT_EQ(bike->getPosition().getX(), s.x);
    EXPECT_EQ(bike->getPosition().getY(), s.y);
    EXPECT_EQ(bike->getDirection(), s.direction);
    EXPECT_EQ(bike->getWallLength(), 47);
    const harness::Cell cell = harness::cellAt(s.x, s.y);
    EXPECT_EQ(cell.ch, s.image);
    EXPECT_EQ(cell.pair, s.color);
  }
}

TEST_F(MatchControl, BorderOfWhiteWallsClosesTheArena) {
  start();
  reach(GAME);
  const std::vector<Wall*> walls = objectsOfType<Wall>("wall");
  EXPECT_EQ(walls.size(), 208U);
  std::set<std::pair<int, int>> cells;
  for (const Wall* wall : walls) {
    const int x = wall->getPosition().getX();
    const int y = wall->getPosition().getY();
    EXPECT_TRUE(x == 0 || x == 79 || y == 0 || y == 23) << "wall inside at (" << x << ", " << y << ")";
    EXPECT_EQ(wall->getOwner(), nullptr);
    cells.insert({x, y});
  }
  EXPECT_EQ(cells.size(), 204U) << "every border cell, the corners twice";

  step(30);
  EXPECT_EQ(countOf("wall"), 208 + 2 * 31)
      << "the border lives forever; each bike laid 31 walls, two in its first step";
  for (int x = 0; x < 80; ++x) {
    for (int y : {0, 23}) {
      const harness::Cell cell = harness::cellAt(x, y);
      EXPECT_EQ(cell.ch, '#') << x << ", " << y;
      EXPECT_EQ(cell.pair, kWhite) << x << ", " << y;
    }
  }
  for (int y = 0; y < 24; ++y) {
    EXPECT_EQ(harness::cellAt(0, y).ch, '#') << y;
    EXPECT_EQ(harness::cellAt(79, y).ch, '#') << y;
  }
}

TEST_F(MatchControl, MatchWithoutParticipantsIsOnlyTheBorderAndNeverEnds) {
  start();
  reach(MENU);
  press({'1', '2'});
  press(kSpace);
  ASSERT_EQ(state(), GAME);
  EXPECT_TRUE(bikes().empty());
  EXPECT_EQ(countOf("wall"), 208);
  step(100);
  EXPECT_EQ(state(), GAME);
  EXPECT_FALSE(control().isMatchEnding());
  EXPECT_EQ(nonBlankCells(), 2 * 80 + 2 * 22) << "nothing but the border is drawn";
  press(kSpace);
  step();
  EXPECT_EQ(state(), MENU);
  EXPECT_EQ(countOf("wall"), 0);
}

struct StartCell {
  int color;
  int x;
  int y;
};

// Player 1 and computer bike 1 set out to the right, the others to the left.
Direction headingOf(int color) { return color == kGreen || color == kBlue ? RIGHT : LEFT; }

// The start cell and the two cells that a first step from it covers along its row.
std::set<std::pair<int, int>> startCells(const StartCell& s) {
  const int step = headingOf(s.color) == RIGHT ? 1 : -1;
  return {{s.x, s.y}, {s.x + step, s.y}, {s.x + 2 * step, s.y}};
}

struct LineUpCase {
  int columns;
  int rows;
  std::vector<StartCell> bikes;  // the bikes that take part, where they start
};

void PrintTo(const LineUpCase& c, std::ostream* out) { *out << c.columns << " x " << c.rows; }

class LineUp : public MatchControl, public testing::WithParamInterface<LineUpCase> {};

// All four are enabled in the menu of an 80 x 24 terminal, which then takes the size of
// the case before space starts the match. A bike whose corner is not inside the border,
// or whose first move would jump past it, stays out of the match.
TEST_P(LineUp, BikesAndBorderAreLaidOutOnTheTerminalAsItIsWhenTheMatchStarts) {
  const LineUpCase& c = GetParam();
  const int w = c.columns;
  const int h = c.rows;
  start();
  reach(MENU);
  press({'3', '4'});
  step();
  resize(w, h);
  step();
  press(kSpace);
  ASSERT_EQ(state(), GAME);

  ASSERT_EQ(bikes().size(), c.bikes.size());
  redraw();
  std::set<std::pair<int, int>> taken;
  for (const StartCell& s : c.bikes) {
    SCOPED_TRACE("colour " + std::to_string(s.color));
    Bike* const bike = bikeOfColor(s.color);
    ASSERT_NE(bike, nullptr);
    EXPECT_EQ(bike->getPosition().getX(), s.x);
    EXPECT_EQ(bike->getPosition().getY(), s.y);
    EXPECT_TRUE(s.x > 0 && s.x < w - 1 && s.y > 0 && s.y < h - 1) << "the bike starts on or outside the border";
    EXPECT_EQ(harness::cellAt(s.x, s.y).pair, s.color) << "the bike is on the screen";
    for (const std::pair<int, int>& cell : startCells(s)) {
      EXPECT_TRUE(taken.insert(cell).second)
          << "(" << cell.first << ", " << cell.second << ") is another bike's start or first move";
    }
  }

  const std::vector<Wall*> walls = objectsOfType<Wall>("wall");
  EXPECT_EQ(walls.size(), static_cast<std::size_t>(2 * w + 2 * h));
  std::set<std::pair<int, int>> cells;
  for (const Wall* wall : walls) {
    const int x = wall->getPosition().getX();
    const int y = wall->getPosition().getY();
    EXPECT_TRUE(((x == 0 || x == w - 1) && y >= 0 && y < h) || ((y == 0 || y == h - 1) && x >= 0 && x < w))
        << "wall off the border at (" << x << ", " << y << ")";
    cells.insert({x, y});
  }
  const std::size_t borderCells = w > 2 && h > 2 ? static_cast<std::size_t>(2 * w + 2 * h - 4)
                                                 : static_cast<std::size_t>(w * h);
  EXPECT_EQ(cells.size(), borderCells) << "the border is closed";

  if (c.bikes.empty()) {
    step(60);
    EXPECT_EQ(state(), GAME) << "a match without bikes waits for space";
    EXPECT_FALSE(control().isMatchEnding());
    press(kSpace);
    EXPECT_EQ(state(), MENU);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, LineUp,
    testing::Values(LineUpCase{60, 20, {{kGreen, 2, 4}, {kRed, 58, 16}, {kBlue, 2, 16}, {kYellow, 58, 4}}},
                    LineUpCase{99, 50, {{kGreen, 2, 4}, {kRed, 97, 46}, {kBlue, 2, 46}, {kYellow, 97, 4}}},
                    LineUpCase{20, 10, {{kGreen, 2, 4}, {kRed, 18, 6}, {kBlue, 2, 6}, {kYellow, 18, 4}}},
                    // Row 4 is the bottom border: player 1 and computer bike 2 stay out.
                    LineUpCase{10, 5, {{kRed, 8, 1}, {kBlue, 2, 1}}},
                    // Eight rows put rows 4 and H - 4 together: the computer bikes, which
                    // would start on the players' cells, start two rows nearer their
                    // borders, a free row between them and the players.
                    LineUpCase{40, 8, {{kGreen, 2, 4}, {kRed, 38, 4}, {kBlue, 2, 6}, {kYellow, 38, 2}}},
                    // Eight columns too: player 2's first move would reach player 1's. No
                    // row with a free row around it is left for computer bike 1.
                    LineUpCase{8, 8, {{kGreen, 2, 4}, {kRed, 6, 6}, {kBlue, 2, 5}, {kYellow, 6, 2}}},
                    // The smallest terminal with room for all four; the left and right
                    // bikes of a row would ride into each other's start cells.
                    LineUpCase{5, 6, {{kGreen, 2, 4}, {kRed, 3, 2}, {kBlue, 2, 3}, {kYellow, 3, 1}}},
                    // Column 3 is the right border: a bike heading right from column 2
                    // would jump it in its first move, which covers two cells.
                    LineUpCase{4, 6, {{kRed, 2, 2}, {kYellow, 2, 4}}},
                    LineUpCase{3, 3, {}}, LineUpCase{2, 30, {}}, LineUpCase{1, 1, {}}),
    [](const testing::TestParamInfo<LineUpCase>& info) {
      return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
    });

// The corners' start rows (4 and H - 4) and columns (2 and W - 2) come within a first
// move of each other only on low or narrow terminals: every terminal up to 10 rows or
// 10 columns high or wide, up to 99 x 50, is tried. A bike takes part wherever its
// corner has room (inside the border, its first move within the screen); no bike starts
// on, or moves first into, a cell of another bike's start or first move; and wherever
// the corners keep the bikes apart, each starts exactly in its corner. Where they would
// not, a bike keeps its column and heading and starts on another row.
TEST_F(MatchControl, OnLowAndNarrowTerminalsTheBikesStartApartAndInTheirCornersWhereverTheyCan) {
  start();
  reach(MENU);
  press({'3', '4'});
  int moved = 0;
  for (int w = 1; w <= 99; ++w) {
    for (int h = 1; h <= (w <= 10 ? 50 : 10); ++h) {
      const StartCell corners[] = {{kGreen, 2, 4}, {kRed, w - 2, h - 4}, {kBlue, 2, h - 4}, {kYellow, w - 2, 4}};
      std::vector<StartCell> roomy;
      bool cornersApart = true;
      std::set<std::pair<int, int>> cornerCells;
      for (const StartCell& s : corners) {
        const int landing = headingOf(s.color) == RIGHT ? s.x + 2 : s.x - 2;
        if (s.x > 0 && s.x < w - 1 && s.y > 0 && s.y < h - 1 && landing >= 0 && landing < w) {
          roomy.push_back(s);
          for (const std::pair<int, int>& cell : startCells(s)) {
            cornersApart = cornerCells.insert(cell).second && cornersApart;
          }
        }
      }
      resize(w, h);
      press(kSpace);
      ASSERT_EQ(state(), GAME) << w << " x " << h;
      ASSERT_EQ(bikes().size(), roomy.size()) << w << " x " << h << ": every bike with room takes part";
      std::set<std::pair<int, int>> taken;
      for (const StartCell& s : roomy) {
        const Bike* const bike = bikeOfColor(s.color);
        ASSERT_NE(bike, nullptr) << w << " x " << h << ", colour " << s.color;
        const StartCell at{s.color, bike->getPosition().getX(), bike->getPosition().getY()};
        EXPECT_EQ(at.x, s.x) << w << " x " << h << ", colour " << s.color;
        EXPECT_EQ(bike->getDirection(), headingOf(s.color)) << w << " x " << h << ", colour " << s.color;
        EXPECT_TRUE(at.y > 0 && at.y < h - 1) << w << " x " << h << ", colour " << s.color << " on row " << at.y;
        if (cornersApart) {
          EXPECT_EQ(at.y, s.y) << w << " x " << h << ", colour " << s.color << " left its corner";
        }
        moved += at.y != s.y ? 1 : 0;
        for (const std::pair<int, int>& cell : startCells(at)) {
          EXPECT_TRUE(taken.insert(cell).second) << w << " x " << h << ": (" << cell.first << ", " << cell.second
                                                 << ") is another bike's start or first move";
        }
      }
      press(kSpace);
      world().executeMarkedForDelete();  // no step: nothing needs drawing here
      ASSERT_EQ(state(), MENU);
      if (HasFailure()) {
        return;
      }
    }
  }
  EXPECT_GT(moved, 0) << "some terminal needs a bike moved";
}

// Eight rows: the four bikes start on rows 3 to 5 and are all still riding half a second
// in (the players, on one row, meet after 17 steps).
TEST_F(MatchControl, FourBikesOnFortyByEightAreStillRidingHalfASecondIn) {
  start(40, 8);
  reach(MENU);
  press({'3', '4'});
  press(kSpace);
  ASSERT_EQ(state(), GAME);
  ASSERT_EQ(bikes().size(), 4U);
  step(15);
  EXPECT_EQ(bikes().size(), 4U);
  EXPECT_EQ(harness::countLogLines("MenuControl::eventHandler", "Got EVENT_BIKE_DESTROY"), 0);
  EXPECT_FALSE(control().isMatchEnding());
}

// Grown to 5000 cells in the menu: space brings the size error, as it would have shown
// at start-up, and no match.
TEST_F(MatchControl, TerminalGrownPastTheLargestArenaGetsTheSizeErrorInsteadOfAMatch) {
  start();
  reach(MENU);
  resize(100, 50);
  step();
  expectText("press SPACE to play", 41, 32, kWhite);
  press(kSpace);
  EXPECT_EQ(state(), SCREEN_ERROR);
  EXPECT_TRUE(bikes().empty());
  EXPECT_EQ(countOf("wall"), 0);
  EXPECT_EQ(harness::countLogLines("MenuControl::changeState", "State is now GAME"), 0);
  step();
  expectText("ERROR: Screen Size is too big. Please reduce the terminal window size and try again", 9, 25, kWhite);
  expectText("use ctrl + c to exit", 40, 29, kWhite);
  EXPECT_EQ(handle(kSpace), 0);
  resize(80, 24);
  step();
  EXPECT_EQ(state(), TITLE) << "the size error gives way once the terminal is small enough";
}

// The title, the menu and the game-over screen are laid out on the terminal as it is.
TEST_F(MatchControl, ScreensFollowTheTerminalWhenItIsResized) {
  start();
  resize(60, 20);
  step();
  expectText("Press SPACE to start, CTRL + C to exit", 11, 15, kWhite);
  const std::vector<Object*> art = objectsOfType("bikeart");
  ASSERT_EQ(art.size(), 1U);
  EXPECT_EQ(art[0]->getPosition().getX(), 30);
  EXPECT_EQ(art[0]->getPosition().getY(), 5);

  play({kSpace});
  ASSERT_EQ(state(), MENU);
  const screen::PlacedText menu[] = {
      {"Player1", 2, 4, kGreen},
      {"ENABLED", 2, 5, kWhite},
      {"Player2", 45, 15, kRed},
      {"ENABLED", 45, 16, kWhite},
      {"Bot1", 2, 15, kBlue},
      {"Bot2", 45, 4, kYellow},
      {"press SPACE to play", 21, 17, kWhite},
      {"Use Arrow Keys to set Wall Length", 14, 13, kWhite},
      {"Set Wall Length to 0 for endless walls", 11, 14, kWhite},
      {"Wall Length", 25, 9, kWhite},
      {"50", 29, 10, kWhite},
  };
  for (const screen::PlacedText& t : menu) {
    expectText(t.text, t.x, t.y, t.color);
  }

  press(kSpace);
  ASSERT_EQ(state(), GAME);
  resize(70, 22);
  crash({kRed});
  step(33);
  ASSERT_EQ(state(), GAME_OVER);
  expectText("GAME OVER", 31, 11, kWhite);
  expectText("Player 1 WINS!", 28, 13, kGreen);
  expectText("press SPACE to continue", 24, 15, kWhite);
}

// --- the screens ----------------------------------------------------------------------------

TEST_F(MatchControl, MenuShowsEveryLabelAndPromptAtItsCellInItsColour) {
  start();
  reach(MENU);
  press({'3', '4'});
  step();
  int cells = 0;
  for (const screen::PlacedText& t : screen::kMenuAllEnabled) {
    expectText(t.text, t.x, t.y, t.color);
    cells += nonBlank(t.text);
  }
  EXPECT_EQ(nonBlankCells(), cells) << "nothing else is on the menu";
  EXPECT_EQ(harness::countLogLines("MenuControl::draw", "state is MENU, drawing text"), 1);
}

TEST_F(MatchControl, PromptsOfDisabledParticipantsBlinkSeventeenStepsOnSixteenOff) {
  start();
  reach(MENU);
  press('1');  // the computer bikes are off from the start
  struct Prompt {
    const char* text;
    int x;
    int y;
  };
  const Prompt prompts[] = {{"Press '1'", 2, 5}, {"Press '3'", 2, 20}, {"Press '4'", 65, 5}};
  std::vector<bool> shown;
  for (int i = 0; i < 120; ++i) {
    step();
    const bool on = textAt(2, 5, 9) == "Press '1'";
    for (const Prompt& p : prompts) {
      SCOPED_TRACE(std::string(p.text) + " at step " + std::to_string(i));
      EXPECT_EQ(textAt(p.x, p.y, 9), on ? std::string(p.text) : std::string(9, ' '));
    }
    expectText("ENABLED", 65, 20, kWhite);
    shown.push_back(on);
  }
  std::vector<std::pair<bool, int>> runs;
  for (bool on : shown) {
    if (runs.empty() || runs.back().first != on) {
      runs.push_back({on, 0});
    }
    ++runs.back().second;
  }
  ASSERT_GE(runs.size(), 5U);
  for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
    EXPECT_EQ(runs[i].second, runs[i].first ? 17 : 16) << "run " << i;
  }
}

struct SizeCase {
  int columns;
  int rows;
  bool tooLarge;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.columns << " x " << c.rows; }

class ScreenSize : public MatchControl, public testing::WithParamInterface<SizeCase> {};

TEST_P(ScreenSize, FiveThousandCellsOrMoreShowTheErrorScreen) {
  const SizeCase& c = GetParam();
  start(c.columns, c.rows);
  EXPECT_EQ(state(), c.tooLarge ? SCREEN_ERROR : TITLE);
  EXPECT_EQ(countOf("bikeart"), 1) << "the title art stays in either case";
  step();
  const int w = c.columns;
  const int h = c.rows;
  const std::string error = "ERROR: Screen Size is too big. Please reduce the terminal window size and try again";
  const std::string prompt = "Press SPACE to start, CTRL + C to exit";
  if (c.tooLarge) {
    expectText(error, w / 2 - 41, h / 2, kWhite);
    expectText("use ctrl + c to exit", w / 2 - 10, h / 2 + 4, kWhite);
    EXPECT_EQ(nonBlankCells(), nonBlank(error) + nonBlank("use ctrl + c to exit"));
    EXPECT_EQ(harness::countLogLines("MenuControl::changeState", "State is now UNKNOWN"), 1)
        << "the error state is set without a state change";
  } else {
    expectText(prompt, w / 2 - 19, h / 2 + 5, kWhite);
    expectText(screen::kTitleKeys.text, w / 2 - 30, h / 2 + 7, kWhite);
    EXPECT_EQ(nonBlankCells(), nonBlank(prompt) + nonBlank(screen::kTitleKeys.text));
    press(kSpace);
    EXPECT_EQ(state(), MENU);
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, ScreenSize,
                         testing::Values(SizeCase{100, 50, true}, SizeCase{250, 20, true}, SizeCase{125, 40, true},
                                         SizeCase{99, 50, false}, SizeCase{71, 70, false}, SizeCase{80, 24, false}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                           return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
                         });

struct WrapCase {
  int columns;
  int rows;
  std::vector<std::string> lines;  // the first line of the message, row by row
  std::vector<std::string> exitLines = {"use ctrl + c to exit"};
};

void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.columns << " x " << c.rows; }

class SizeErrorText : public MatchControl, public testing::WithParamInterface<WrapCase> {};

// Wider than the terminal, the first line of the message is broken at spaces onto
// consecutive rows from the middle row on, each row centred; the second line keeps its
// distance below the last of them, and is broken the same way on a terminal narrower
// than itself.
TEST_P(SizeErrorText, FirstLineBreaksAtSpacesOntoCentredRowsWhenTheTerminalIsNarrower) {
  const WrapCase& c = GetParam();
  start(c.columns, c.rows);
  ASSERT_EQ(state(), SCREEN_ERROR);
  step();
  const int w = c.columns;
  const int h = c.rows;
  int row = h / 2;
  int cells = 0;
  for (const std::string& line : c.lines) {
    ASSERT_LE(static_cast<int>(line.size()), w);
    expectText(line, w / 2 - static_cast<int>(line.size()) / 2, row, kWhite);
    cells += nonBlank(line);
    ++row;
  }
  row += 3;
  for (const std::string& line : c.exitLines) {
    expectText(line, w / 2 - static_cast<int>(line.size()) / 2, row, kWhite);
    cells += nonBlank(line);
    ++row;
  }
  EXPECT_EQ(nonBlankCells(), cells) << "nothing else is on the screen";
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, SizeErrorText,
    testing::Values(
        WrapCase{83, 61, {"ERROR: Screen Size is too big. Please reduce the terminal window size and try again"}},
        WrapCase{82, 61, {"ERROR: Screen Size is too big. Please reduce the terminal window size and try", "again"}},
        WrapCase{80, 63, {"ERROR: Screen Size is too big. Please reduce the terminal window size and try", "again"}},
        WrapCase{40, 130, {"ERROR: Screen Size is too big. Please", "reduce the terminal window size and try", "again"}},
        WrapCase{8,
                 700,
                 {"ERROR:", "Screen", "Size is", "too big.", "Please", "reduce", "the", "terminal", "window",
                  "size and", "try", "again"},
                 {"use ctrl", "+ c to", "exit"}}),
    [](const testing::TestParamInfo<WrapCase>& info) {
      return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
    });

// --- pause ------------------------------------------------------------------------------

struct PauseCase {
  const char* name;
  std::vector<int> menuKeys;
  std::vector<std::pair<int, int>> steering;  // (step of the match, key) pressed before that step
  int pauseAt;  // steps of the match before p
  int pausedSteps;
  int steps;  // steps of the match compared
};

void PrintTo(const PauseCase& c, std::ostream* out) { *out << c.name; }

class PauseAndResume : public MatchControl, public testing::WithParamInterface<PauseCase> {
 protected:
  // Plays a match from the menu with the computer bikes' chances drawn afresh, and keeps
  // the picture after every step that is not paused.
  std::vector<std::vector<std::string>> playMatch(bool pausing) {
    const PauseCase& c = GetParam();
    srandom(1);
    press(kSpace);
    EXPECT_EQ(state(), GAME);
    std::vector<std::vector<std::string>> pictures;
    for (int i = 0; i < c.steps; ++i) {
      for (const auto& key : c.steering) {
        if (key.first == i) {
          press(key.second);
        }
      }
      if (pausing && i == c.pauseAt) {
        press('p');
        EXPECT_TRUE(control().isPaused());
        const std::vector<std::string> still = matchPicture();
        for (int k = 0; k < c.pausedSteps; ++k) {
          // The bikes ignore their keys.
          press({kUp, kDown, 260, 'w', 'a', 's'});
          step();
          EXPECT_EQ(matchPicture(), still) << "paused step " << k;
        }
        press('p');
        EXPECT_FALSE(control().isPaused());
      }
      step();
      pictures.push_back(matchPicture());
    }
    return pictures;
  }
  void backToTheMenu() {
    while (state() == GAME && control().isMatchEnding()) {
      step();
    }
    if (state() == GAME) {
      press(kSpace);
    }
    if (state() == GAME_OVER) {
      press({kSpace, kSpace});
    }
    step();
    ASSERT_EQ(state(), MENU);
    ASSERT_TRUE(bikes().empty());
  }
};

// The same match twice, with the computer bikes' chances the same: once straight through,
// once paused for a while. Paused, nothing changes; afterwards every step shows what the
// step with the same number of unpaused steps before it showed the first time.
TEST_P(PauseAndResume, NothingMovesWhilePausedAndTheMatchGoesOnAsIfItHadNeverStopped) {
  start();
  reach(MENU);
  press(GetParam().menuKeys);
  const std::vector<std::vector<std::string>> straight = playMatch(false);
  backToTheMenu();
  const std::vector<std::vector<std::string>> paused = playMatch(true);
  ASSERT_EQ(paused.size(), straight.size());
  for (std::size_t i = 0; i < straight.size(); ++i) {
    ASSERT_EQ(paused[i], straight[i]) << "step " << i << " of the match";
  }
  EXPECT_EQ(harness::countLogLines("MenuControl::pause", "Match paused"), 1);
  EXPECT_EQ(harness::countLogLines("MenuControl::resume", "Match resumed"), 1);
}

// Player 2 turns up, and later player 1 down, so that bikes ride along columns, a cell
// every second step: pausing on either step of such a pair resumes in step. Player 2
// turning down runs into the border at once and starts the end countdown.
INSTANTIATE_TEST_SUITE_P(
    Moments, PauseAndResume,
    testing::Values(
        PauseCase{"FourBikesEarly", {'3', '4'}, {{3, 'w'}, {10, kDown}}, 5, 20, 60},
        PauseCase{"FourBikesOnTheFirstStepOfAColumnCell", {'3', '4'}, {{3, 'w'}, {10, kDown}}, 12, 7, 60},
        PauseCase{"FourBikesOnTheSecondStepOfAColumnCell", {'3', '4'}, {{3, 'w'}, {10, kDown}}, 13, 7, 60},
        PauseCase{"DuringTheEndCountdown", {}, {{1, 's'}}, 20, 40, 60}),
    [](const testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

TEST_F(MatchControl, PausedMatchStaysOnScreenUnderItsMessageAndSpaceStillLeavesIt) {
  start();
  reach(GAME);
  step(10);
  const std::vector<std::string> arena = harness::bufferRows();
  press('P');
  ASSERT_TRUE(control().isPaused());
  press('1');
  EXPECT_FALSE(control().isPlayer1Enabled()) << "the digits still choose for the next match";
  press('1');
  step(3);
  expectText(" PAUSED ", 36, 11, kWhite);
  expectText(" press p to go on ", 31, 13, kWhite);
  const std::vector<std::string> shown = harness::bufferRows();
  for (std::size_t y = 0; y < arena.size(); ++y) {
    if (y != 11 && y != 13) {
      EXPECT_EQ(shown[y], arena[y]) << "row " << y;
    }
  }
  EXPECT_EQ(shown[11].substr(0, 36), arena[11].substr(0, 36));
  EXPECT_EQ(shown[13].substr(0, 31), arena[13].substr(0, 31));

  press(kSpace);
  EXPECT_EQ(state(), MENU);
  EXPECT_FALSE(control().isPaused());
  step();
  EXPECT_TRUE(bikes().empty());
  EXPECT_EQ(countOf("wall"), 0);
  step(40);
  EXPECT_EQ(state(), MENU) << "an abandoned paused match has no game-over screen";
  expectText("press SPACE to play", 31, 19, kWhite);
}

// In the game loop a resize comes as a key after the step event: the controller, first
// to hear keys, stops the match before the update moves anything. A resize that nobody
// reported is caught by the next step, before its update too.
TEST_F(MatchControl, AMatchPausesWhileTheTerminalIsSmallerThanItsLayoutAndGoesOnWithPOnceItFits) {
  start();
  reach(MENU);
  press({'3', '4'});
  press(kSpace);
  step(5);
  const std::vector<std::string> still = matchPicture();

  resize(60, 18);
  press(kResize);
  EXPECT_TRUE(control().isPaused());
  step();
  EXPECT_EQ(matchPicture(), still);
  expectText(" PAUSED ", 26, 8, kWhite);
  expectText(" the window is too small for this match ", 10, 10, kWhite);
  expectText(" make it at least 80 x 24 ", 17, 11, kWhite);
  EXPECT_EQ(harness::countLogLines("MenuControl::pause", "Match paused: the terminal is smaller than the match"), 1);

  press('p');
  step();
  EXPECT_TRUE(control().isPaused()) << "p cannot resume a match that does not fit";
  resize(80, 23);
  step();
  EXPECT_TRUE(control().isPaused());
  expectText(" make it at least 80 x 24 ", 27, 13, kWhite);

  resize(100, 30);
  step();
  EXPECT_TRUE(control().isPaused()) << "only p resumes";
  expectText(" PAUSED ", 36, 11, kWhite);
  expectText(" press p to go on ", 31, 13, kWhite);
  EXPECT_EQ(matchPicture(), still);
  press('p');
  step();
  EXPECT_FALSE(control().isPaused());
  EXPECT_NE(matchPicture(), still);
  step(5);
  EXPECT_FALSE(control().isPaused()) << "a terminal larger than the match is no reason to stop";

  resize(79, 24);
  step();
  EXPECT_TRUE(control().isPaused());
  const std::vector<std::string> again = matchPicture();
  step(3);
  EXPECT_EQ(matchPicture(), again);
  EXPECT_EQ(harness::countLogLines("MenuControl::pause", "Match paused: the terminal is smaller than the match"), 2);
}

// --- quit -------------------------------------------------------------------------------

// Ends the loop itself at its given step, so that a loop the key does not end still
// comes back to the test.
class StepLimit : public Object {
 public:
  explicit StepLimit(int limit) : limit_(limit) { registerInterest(STEP_EVENT); }
  int eventHandler(Event* event) override {
    if (event->getType() == STEP_EVENT && ++steps >= limit_) {
      GameManager::getInstance().setGameOver();
    }
    return 0;
  }
  int steps = 0;

 private:
  int limit_;
};

timespec standingClock() { return timespec{1000, 0}; }

int noSleep(unsigned int) { return 0; }

struct QuitCase {
  const char* name;
  State screen;
  int key;
  bool paused;
  bool ends;
};

void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }

class QuitKey : public MatchControl, public testing::WithParamInterface<QuitCase> {};

// The key comes through curses' own input queue into the real loop, which ends with the
// step that read it: the log says so, and nothing else changed.
TEST_P(QuitKey, EndsTheLoopOnEveryScreenButInAMatch) {
  const QuitCase& c = GetParam();
  if (c.screen == SCREEN_ERROR) {
    start(100, 50);
  } else {
    start();
  }
  reach(c.screen);
  if (c.paused) {
    press('p');
  }
  StepLimit* const limit = new StepLimit(40);
  GameManager& game = GameManager::getInstance();
  game.setTiming(standingClock, noSleep);
  ASSERT_TRUE(harness::queueKey(c.key));
  game.run(FRAME_TIME_MS);

  EXPECT_EQ(state(), c.screen);
  EXPECT_EQ(control().isPaused(), c.paused);
  EXPECT_EQ(harness::countLogLines("InputManager::getInput()", "key pressed --------- " + std::to_string(c.key)), 1);
  if (c.ends) {
    EXPECT_EQ(limit->steps, 1);
    EXPECT_EQ(harness::countLogLines("MenuControl::eventHandler", "Quit"), 1);
    EXPECT_EQ(harness::countLogLines("GameManager::run()", "Run step 1"), 0);
  } else {
    EXPECT_EQ(limit->steps, 40) << "the match ran on";
    EXPECT_EQ(harness::countLogLines("MenuControl::eventHandler", "Quit"), 0);
    EXPECT_EQ(bikes().size(), 2U);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, QuitKey,
                         testing::Values(QuitCase{"Title", TITLE, 'q', false, true},
                                         QuitCase{"MenuUpperCase", MENU, 'Q', false, true},
                                         QuitCase{"GameOver", GAME_OVER, 'q', false, true},
                                         QuitCase{"SizeError", SCREEN_ERROR, 'q', false, true},
                                         QuitCase{"Match", GAME, 'q', false, false},
                                         QuitCase{"MatchUpperCase", GAME, 'Q', false, false},
                                         QuitCase{"PausedMatch", GAME, 'q', true, false}),
                         [](const testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

// --- the score of the run ----------------------------------------------------------------

struct Played {
  std::vector<int> menuKeys;
  std::vector<int> crashed;  // destroyed in one update
  bool abandoned = false;  // left with space afterwards
};

struct ScoreCase {
  const char* name;
  std::vector<Played> matches;  // the last one ends on the game-over screen
  std::vector<int> counts;  // Player1, Player2, Bot1, Bot2, draws
};

void PrintTo(const ScoreCase& c, std::ostream* out) { *out << c.name; }

class RunScore : public MatchControl, public testing::WithParamInterface<ScoreCase> {};

TEST_P(RunScore, CountsTheWinsOfEachBikeAndTheDrawsOfFinishedMatches) {
  const ScoreCase& c = GetParam();
  start();
  reach(MENU);
  int finished = 0;
  for (std::size_t m = 0; m < c.matches.size(); ++m) {
    SCOPED_TRACE("match " + std::to_string(m + 1));
    const Played& match = c.matches[m];
    press(match.menuKeys);
    press(kSpace);
    ASSERT_EQ(state(), GAME);
    step(3);
    if (!match.crashed.empty()) {
      crash(match.crashed);
    }
    const Score& score = control().getScore();
    const int counted = score.getWins(Participant::PLAYER1) + score.getWins(Participant::PLAYER2) +
                        score.getWins(Participant::BOT1) + score.getWins(Participant::BOT2) + score.getDraws();
    EXPECT_EQ(counted, finished) << "a match counts once its game-over screen comes";
    if (match.abandoned) {
      play({kSpace});
      ASSERT_EQ(state(), MENU);
      continue;
    }
    step(33);
    ASSERT_EQ(state(), GAME_OVER);
    ++finished;
    if (m + 1 < c.matches.size()) {
      play({kSpace, kSpace});
      ASSERT_EQ(state(), MENU);
    }
  }
  ASSERT_EQ(state(), GAME_OVER);
  const int scoreCells = expectScore(c.counts);
  EXPECT_EQ(nonBlankCells(), nonBlank("GAME OVER") + nonBlank(control().getWinnerText()) +
                                 nonBlank("press SPACE to continue") + scoreCells);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunScore,
    testing::Values(
        // The digits' choices stay for later matches: the last two are the computer
        // bikes' alone.
        ScoreCase{"EveryWinCountsForItsOwnBike",
                  {{{}, {kRed}}, {{}, {kGreen}}, {{'1', '2', '3', '4'}, {kBlue}}, {{}, {kYellow}}},
                  {1, 1, 1, 1, 0}},
        ScoreCase{"AbandonedMatchesCountForNobody",
                  {{{}, {}, true}, {{}, {kGreen, kRed}}, {{'3'}, {kGreen}, true}, {{}, {kRed, kGreen}}},
                  {0, 0, 1, 0, 1}},
        ScoreCase{"AMatchOfOneBikeEndsInADraw", {{{'2'}, {kGreen}}, {{}, {kGreen}}}, {0, 0, 0, 0, 2}},
        ScoreCase{"TenWinsWidenTheCountColumn",
                  {{{}, {kRed}}, {{}, {kRed}}, {{}, {kRed}}, {{}, {kRed}}, {{}, {kRed}}, {{}, {kRed}}, {{}, {kRed}},
                   {{}, {kRed}}, {{}, {kRed}}, {{}, {kRed}}, {{}, {kGreen}}},
                  {10, 1, 0, 0, 0}}),
    [](const testing::TestParamInfo<ScoreCase>& info) { return std::string(info.param.name); });

// --- the size error gives way -------------------------------------------------------------

TEST_F(MatchControl, SizeErrorGivesWayToTheTitleOnceTheTerminalHasAtMost4999Cells) {
  start(100, 50);
  ASSERT_EQ(state(), SCREEN_ERROR);
  step();
  resize(99, 51);
  step();
  EXPECT_EQ(state(), SCREEN_ERROR) << "5049 cells are still too many";
  expectText("use ctrl + c to exit", 39, 29, kWhite);

  resize(71, 70);
  step();
  ASSERT_EQ(state(), TITLE);
  EXPECT_EQ(harness::countLogLines("MenuControl::changeState", "State is now UNKNOWN"), 2);
  step();
  const std::vector<Object*> art = objectsOfType("bikeart");
  ASSERT_EQ(art.size(), 1U) << "the title picture of a start, and no other";
  EXPECT_EQ(art[0]->getPosition().getX(), 35);
  EXPECT_EQ(art[0]->getPosition().getY(), 30);
  expectText("Press SPACE to start, CTRL + C to exit", 16, 40, kWhite);
  expectText(screen::kTitleKeys.text, 5, 42, kWhite);
  EXPECT_EQ(nonBlankCells(), nonBlank("Press SPACE to start, CTRL + C to exit") + nonBlank(screen::kTitleKeys.text));
  press(kSpace);
  EXPECT_EQ(state(), MENU);
}

// --- layouts on every size -----------------------------------------------------------------

// Where a text of the screen stands alone on a row: with a blank or the edge on either side.
struct Found {
  std::string text;
  int x;
  int y;
};

// Takes every text of the list off the rows wherever it stands alone, the longest texts
// first, so that a short one is not read out of a longer one. Whatever is left on the
// rows is no text of the screen, or a text that another covers in part.
std::vector<Found> takeTexts(std::vector<std::string>& rows, std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::vector<Found> found;
  for (const std::string& text : texts) {
    for (std::size_t y = 0; y < rows.size(); ++y) {
      std::string& row = rows[y];
      for (std::size_t at = row.find(text); at != std::string::npos; at = row.find(text, at + 1)) {
        const bool alone = (at == 0 || row[at - 1] == ' ') &&
                           (at + text.size() == row.size() || row[at + text.size()] == ' ');
        if (alone) {
          found.push_back({text, static_cast<int>(at), static_cast<int>(y)});
          row.replace(at, text.size(), std::string(text.size(), ' '));
        }
      }
    }
  }
  return found;
}

int occurrences(const std::vector<Found>& found, const std::string& text) {
  return static_cast<int>(std::count_if(found.begin(), found.end(), [&](const Found& f) { return f.text == text; }));
}

const std::vector<std::string> kMenuTexts = {
    "Player1", "Player2", "Bot1", "Bot2", "ENABLED", "Press '1'", "Press '4'", "press SPACE to play",
    "Use Arrow Keys to set Wall Length", "Set Wall Length to 0 for endless walls", "Wall Length", "50"};
const std::vector<std::string> kTitleTexts = {"Press SPACE to start, CTRL + C to exit", screen::kTitleKeys.text,
                                              "Player 1: arrow keys   Player 2: w a s d", "p: pause   q: quit"};
const std::vector<std::string> kGameOverTexts = {"GAME OVER",   "Player 1 WINS!", "press SPACE to continue",
                                                 "Player1   1", "Player2   0",    "Bot1      0",
                                                 "Bot2      0", "Draws     0"};

struct LayoutCase {
  State screen;
  int columns;
  int rows;
  // Texts that this size has room for, each as often as it is listed.
  std::vector<std::string> shown;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
  *out << stateName(c.screen) << " on " << c.columns << " x " << c.rows;
}

class Layout : public MatchControl, public testing::WithParamInterface<LayoutCase> {};

// The menu with player 1 and computer bike 2 waiting for their keys and both prompts
// showing, the game-over screen of player 1's win, the title: each on the size of the
// case. Every text stands whole and alone, nothing is left over from a text that another
// covers, and the prompt for space stands whole on its row, or on the last row where its
// own lies below the screen, wherever the terminal is wide enough for it.
TEST_P(Layout, NoTextCoversAnotherAndThePromptStandsWhole) {
  const LayoutCase& c = GetParam();
  start();
  std::vector<std::string> texts;
  std::string prompt;
  int promptRow = 0;
  const int w = c.columns;
  const int h = c.rows;
  if (c.screen == MENU) {
    reach(MENU);
    press({'1', '3'});
    texts = kMenuTexts;
    prompt = "press SPACE to play";
    promptRow = h / 2 + 7;
  } else if (c.screen == GAME_OVER) {
    reach(GAME_OVER);
    texts = kGameOverTexts;
    prompt = "press SPACE to continue";
    promptRow = h / 2 + 4;
  } else {
    texts = kTitleTexts;
    prompt = "Press SPACE to start, CTRL + C to exit";
    promptRow = h / 2 + 5;
  }
  resize(w, h);
  step();
  // The prompts of the menu show on 17 steps of every 33.
  const auto promptsShow = [] {
    for (const std::string& row : harness::bufferRows()) {
      if (row.find("Press '") != std::string::npos) {
        return true;
      }
    }
    return false;
  };
  for (int i = 0; i < 33 && c.screen == MENU && !promptsShow(); ++i) {
    step();
  }

  std::vector<std::string> rows = harness::bufferRows();
  const std::vector<std::string> before = rows;
  const int promptLength = static_cast<int>(prompt.size());
  if (promptLength > w && h > 0) {
    // Too wide for the terminal, the prompt shows as much of its middle as fits.
    const int row = std::min(promptRow, h - 1);
    const std::string shown = prompt.substr(static_cast<std::size_t>(promptLength / 2 - w / 2),
                                            static_cast<std::size_t>(w));
    EXPECT_EQ(rows[static_cast<std::size_t>(row)], shown);
    rows[static_cast<std::size_t>(row)] = std::string(static_cast<std::size_t>(w), ' ');
  }
  const std::vector<Found> found = takeTexts(rows, texts);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    EXPECT_EQ(rows[y], std::string(rows[y].size(), ' '))
        << "row " << y << " holds a piece of text: \"" << before[y] << "\"";
  }
  if (promptLength <= w && h > 0) {
    EXPECT_EQ(occurrences(found, prompt), 1);
    const int row = std::min(promptRow, h - 1);
    expectText(prompt, w / 2 - static_cast<int>(prompt.size()) / 2, row, kWhite);
  }
  for (const std::string& text : c.shown) {
    const int wanted = static_cast<int>(std::count(c.shown.begin(), c.shown.end(), text));
    EXPECT_EQ(occurrences(found, text), wanted) << "\"" << text << "\"";
  }
  if (c.screen == MENU) {
    // A participant's prompt or mark stands right under its name.
    for (const Found& label : found) {
      if (label.text == "Player1" || label.text == "Bot2") {
        EXPECT_EQ(textAt(label.x, label.y + 1, 9), label.text == "Player1" ? "Press '1'" : "Press '4'");
      } else if (label.text == "Player2" || label.text == "Bot1") {
        EXPECT_EQ(textAt(label.x, label.y + 1, 7), "ENABLED");
      }
    }
  }
}

const std::vector<std::string> kWholeMenu = {"Player1", "Player2", "Bot1", "Bot2", "ENABLED", "ENABLED",
                                             "Press '1'", "Press '4'", "press SPACE to play",
                                             "Use Arrow Keys to set Wall Length",
                                             "Set Wall Length to 0 for endless walls", "Wall Length", "50"};

INSTANTIATE_TEST_SUITE_P(
    Sizes, Layout,
    testing::Values(
        LayoutCase{MENU, 80, 24, kWholeMenu}, LayoutCase{MENU, 200, 24, kWholeMenu},
        LayoutCase{MENU, 70, 71, kWholeMenu}, LayoutCase{MENU, 60, 20, kWholeMenu},
        LayoutCase{MENU, 60, 18, kWholeMenu}, LayoutCase{MENU, 40, 12, kWholeMenu},
        LayoutCase{MENU,
                   40,
                   8,
                   {"Player1", "Player2", "Bot1", "Bot2", "ENABLED", "ENABLED", "Press '1'", "Press '4'",
                    "press SPACE to play", "Wall Length", "50"}},
        LayoutCase{MENU, 40, 6, {}}, LayoutCase{MENU, 30, 10, {}}, LayoutCase{MENU, 24, 12, {}},
        LayoutCase{MENU, 20, 10, {}}, LayoutCase{MENU, 12, 20, {}}, LayoutCase{MENU, 19, 3, {}},
        LayoutCase{MENU, 10, 2, {}}, LayoutCase{MENU, 1, 1, {}},
        LayoutCase{TITLE, 80, 24, {screen::kTitleKeys.text}}, LayoutCase{TITLE, 61, 18, {screen::kTitleKeys.text}},
        LayoutCase{TITLE, 60, 18, {"Player 1: arrow keys   Player 2: w a s d", "p: pause   q: quit"}},
        LayoutCase{TITLE, 80, 14, {screen::kTitleKeys.text}}, LayoutCase{TITLE, 80, 12, {}},
        LayoutCase{TITLE, 80, 10, {}},
        LayoutCase{TITLE, 40, 3, {}}, LayoutCase{TITLE, 30, 10, {}}, LayoutCase{TITLE, 1, 1, {}},
        LayoutCase{GAME_OVER, 80, 24, kGameOverTexts}, LayoutCase{GAME_OVER, 60, 21, kGameOverTexts},
        LayoutCase{GAME_OVER, 80, 20, kGameOverTexts},
        LayoutCase{GAME_OVER, 80, 16, {"GAME OVER", "Player 1 WINS!", "Player1   1", "Player2   0"}},
        LayoutCase{GAME_OVER, 80, 8, {"GAME OVER", "Player 1 WINS!"}},
        LayoutCase{GAME_OVER, 40, 8, {"GAME OVER", "Player 1 WINS!"}},
        LayoutCase{GAME_OVER, 40, 6, {"GAME OVER", "Player 1 WINS!"}},
        LayoutCase{GAME_OVER, 40, 3, {"GAME OVER", "Player 1 WINS!"}},
        LayoutCase{GAME_OVER, 40, 2, {"Player 1 WINS!"}}, LayoutCase{GAME_OVER, 20, 10, {"GAME OVER"}},
        LayoutCase{GAME_OVER, 1, 1, {}}),
    [](const testing::TestParamInfo<LayoutCase>& info) {
      return std::string(stateName(info.param.screen)) + "_" + std::to_string(info.param.columns) + "x" +
             std::to_string(info.param.rows);
    });

class PartLayout : public MatchControl, public testing::WithParamInterface<std::pair<int, int>> {};

// From 80 x 24 up, every text stands where it always has: the labels in their corners,
// the wall length in the middle with its hints below, the prompts in their rows; the
// key line two rows below the title's prompt, the score from two rows below the
// game-over prompt.
TEST_P(PartLayout, FromEightyByTwentyFourUpEveryTextKeepsItsPlace) {
  const int w = GetParam().first;
  const int h = GetParam().second;
  start(w, h);
  step();
  expectText("Press SPACE to start, CTRL + C to exit", w / 2 - 19, h / 2 + 5, kWhite);
  expectText(screen::kTitleKeys.text, w / 2 - 30, h / 2 + 7, kWhite);

  play({kSpace, '3', '4'});
  const screen::PlacedText menu[] = {
      {"Player1", 2, 4, kGreen},
      {"ENABLED", 2, 5, kWhite},
      {"Player2", w - 15, h - 5, kRed},
      {"ENABLED", w - 15, h - 4, kWhite},
      {"Bot1", 2, h - 5, kBlue},
      {"ENABLED", 2, h - 4, kWhite},
      {"Bot2", w - 15, 4, kYellow},
      {"ENABLED", w - 15, 5, kWhite},
      {"press SPACE to play", w / 2 - 9, h / 2 + 7, kWhite},
      {"Use Arrow Keys to set Wall Length", w / 2 - 16, h / 2 + 3, kWhite},
      {"Set Wall Length to 0 for endless walls", w / 2 - 19, h / 2 + 4, kWhite},
      {"Wall Length", w / 2 - 5, h / 2 - 1, kWhite},
      {"50", w / 2 - 1, h / 2, kWhite},
  };
  for (const screen::PlacedText& t : menu) {
    expectText(t.text, t.x, t.y, t.color);
  }

  press({'3', '4', kSpace});
  crash({kRed});
  step(33);
  ASSERT_EQ(state(), GAME_OVER);
  expectText("GAME OVER", w / 2 - 4, h / 2, kWhite);
  expectText("Player 1 WINS!", w / 2 - 7, h / 2 + 2, kGreen);
  expectText("press SPACE to continue", w / 2 - 11, h / 2 + 4, kWhite);
  for (int i = 0; i < 5; ++i) {
    expectText(screen::kScoreNames[i], w / 2 - 5, h / 2 + 6 + i, screen::kScoreColors[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PartLayout,
                         testing::Values(std::make_pair(80, 24), std::make_pair(81, 25), std::make_pair(99, 50),
                                         std::make_pair(200, 24), std::make_pair(80, 62)),
                         [](const testing::TestParamInfo<std::pair<int, int>>& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace

#include "MenuControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Bike.h"
#include "Box.h"
#include "EventKeyboard.h"
#include "EventStep.h"
#include "GameManager.h"
#include "GraphicsManager.h"
#include "Harness.h"
#include "InputManager.h"
#include "ObjectList.h"
#include "ObjectListIterator.h"
#include "ScreenLayout.h"
#include "Wall.h"
#include "WorldManager.h"

namespace {

constexpr int kSpace = ' ';
constexpr int kUp = 259;
constexpr int kDown = 258;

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
  EXPECT_EQ(nonBlankCells(), nonBlank("Press SPACE to start, CTRL + C to exit"))
      << "without a title sprite the prompt is all there is";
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
  for (const Toggle& toggle : toggles) {
    SCOPED_TRACE(std::string("key ") + static_cast<char>(toggle.key));
    EXPECT_EQ((control().*toggle.enabled)(), toggle.initially);
    EXPECT_EQ(handle(toggle.key), 1);
    EXPECT_EQ((control().*toggle.enabled)(), !toggle.initially);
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

TEST_P(KeysInEveryState, OtherKeysAreNotConsumed) {
  for (int key : std::vector<int>{'0', '5', 'w', 'a', 's', 'd', 260, 261, '\n', 27}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(handle(key), 0);
  }
  EXPECT_EQ(state(), GetParam());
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

TEST_F(MatchControl, ScreenErrorIgnoresSpaceForGood) {
  start(100, 50);
  ASSERT_EQ(state(), SCREEN_ERROR);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(handle(kSpace), 0);
    step();
  }
  EXPECT_EQ(state(), SCREEN_ERROR);
  expectText("use ctrl + c to exit", 40, 29, kWhite);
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
  EXPECT_EQ(nonBlankCells(), nonBlank("GAME OVER") + nonBlank(c.banner) + nonBlank("press SPACE to continue"));
}

const MatchCase kMatchCases[] = {
    {"Player2Crashes", {}, {kRed}, "Player 1 WINS!", kGreen, 33},
    {"Player1Crashes", {}, {kGreen}, "Player 2 WINS!", kRed, 33},
    {"TwoComputerBikesAlone", {'1', '2', '3', '4'}, {kBlue}, "AI WINS", kWhite, 37},
    {"ComputerBikeOutlivesBothPlayers", {'3'}, {kRed, kGreen}, "AI WINS", kWhite, 37},
    {"Player1AgainstTheYellowComputerBike", {'2', '4'}, {kYellow}, "Player 1 WINS!", kGreen, 33},
    {"TwoOfThreeInOneUpdateLeaveTheComputerBike", {'3'}, {kGreen, kRed}, "AI WINS", kWhite, 37},
    // The bikes that go in the update of the deciding crash are all gone when it ends:
    // none of them is named, whatever the order in which the world deletes them.
    {"LastTwoInOneUpdatePlayer1First", {}, {kGreen, kRed}, "", kWhite, 40},
    {"LastTwoInOneUpdatePlayer2First", {}, {kRed, kGreen}, "", kWhite, 40},
    {"LastTwoInOneUpdateComputerBikeLast", {'2', '3'}, {kGreen, kBlue}, "", kWhite, 40},
    {"LastTwoComputerBikesInOneUpdate", {'1', '2', '3', '4'}, {kYellow, kBlue}, "", kWhite, 40},
    {"AllFourInOneUpdate", {'3', '4'}, {kBlue, kGreen, kYellow, kRed}, "", kWhite, 40},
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
  EXPECT_EQ(nonBlankCells(), nonBlank("GAME OVER")) << "the prompt below is off this screen, and nothing else shows";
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
  step(3);
  EXPECT_EQ(state(), SCREEN_ERROR) << "there is no way out of the size error";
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
    EXPECT_EQ(nonBlankCells(), nonBlank(prompt));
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

}  // namespace

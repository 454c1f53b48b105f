#include "MatchControl.h"

#include <array>
#include <optional>
#include <utility>
#include <set>

#include <brimstack/EventTerminal.h>
#include "HardBikeAI.h"
#include "MatchSetup.h"
#include "Seats.h"

namespace {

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
      {kRed, "bikeplayer", 77, 19, LEFT, '<'},
      {kBlue, "bikeai", 2, 19, RIGHT, '>'},
      {kYellow, "bikeai", 77, 4, LEFT, '<'},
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

// The computer bikes steer as the controller's skill says, standard unless set; the
// players' bikes are players' bikes whatever it says.
TEST_F(MatchControl, ComputerBikesAreOfTheControllersSkill) {
  struct Case {
    const char* what;
    std::optional<ComputerSkill> skill;
    bool hard;
  };
  const Case cases[] = {
      {"not set", std::nullopt, false},
      {"standard", ComputerSkill::STANDARD, false},
      {"hard", ComputerSkill::HARD, true},
  };
  start();
  reach(MENU);
  press({'3', '4'});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.skill) {
      control().setComputerSkill(*c.skill);
    }
    press(kSpace);
    ASSERT_EQ(state(), GAME);
    ASSERT_EQ(bikes().size(), 4U);
    for (const int color : {kBlue, kYellow}) {
      Bike* const bike = bikeOfColor(color);
      ASSERT_NE(bike, nullptr);
      EXPECT_EQ(bike->getType(), "bikeai") << "both skills are computer bikes to the rest of the game";
      EXPECT_EQ(dynamic_cast<HardBikeAI*>(bike) != nullptr, c.hard) << "colour " << color;
    }
    for (const int color : {kGreen, kRed}) {
      EXPECT_EQ(bikeOfColor(color)->getType(), "bikeplayer");
    }
    press(kSpace);
    ASSERT_EQ(state(), MENU);
    world().executeMarkedForDelete();
  }
}

// One participant's skill, as a match laid out by hand sets it: the other computer bike
// keeps the standard one.
TEST_F(MatchControl, OneComputerBikeOfTheLayoutCanBeHard) {
  start();
  MatchSetup setup(Box(Position(0, 0), 80, 24));
  setup.setComputerSkill(Participant::BOT2, ComputerSkill::HARD);
  const std::vector<MatchSetup::Started> started = setup.placeBikes({false, false, true, true}, 10);
  ASSERT_EQ(started.size(), 2U);
  EXPECT_EQ(dynamic_cast<HardBikeAI*>(bikeOfColor(kBlue)), nullptr);
  EXPECT_NE(dynamic_cast<HardBikeAI*>(bikeOfColor(kYellow)), nullptr);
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
    testing::Values(LineUpCase{60, 20, {{kGreen, 2, 4}, {kRed, 57, 15}, {kBlue, 2, 15}, {kYellow, 57, 4}}},
                    LineUpCase{99, 50, {{kGreen, 2, 4}, {kRed, 96, 45}, {kBlue, 2, 45}, {kYellow, 96, 4}}},
                    // Ten rows put the bottom corners' row 5 next to the top corners' row
                    // 4: the computer bikes start a row further out.
                    LineUpCase{20, 10, {{kGreen, 2, 4}, {kRed, 17, 5}, {kBlue, 2, 6}, {kYellow, 17, 3}}},
                    // Rows 0 and 4 are the borders, and every corner lies on one: nobody
                    // takes part.
                    LineUpCase{10, 5, {}},
                    // Eight rows put the bottom corners' row 3 next to the top corners'
                    // row 4: the computer bikes, which would start next to the players,
                    // start nearer their borders, a free row between them and the players,
                    // computer bike 2 on the mirror of computer bike 1's cell.
                    LineUpCase{40, 8, {{kGreen, 2, 4}, {kRed, 37, 3}, {kBlue, 2, 6}, {kYellow, 37, 1}}},
                    // Eight columns too: player 2's first move would pass next to player
                    // 1's. No row with a free row around it is left for computer bike 1.
                    LineUpCase{8, 8, {{kGreen, 2, 4}, {kRed, 5, 6}, {kBlue, 2, 3}, {kYellow, 5, 1}}},
                    // The smallest terminal with room for all four; the left and right
                    // bikes start in one column.
                    LineUpCase{5, 6, {{kGreen, 2, 4}, {kRed, 2, 1}, {kBlue, 2, 2}, {kYellow, 2, 3}}},
                    // Column 1 is the right-hand bikes' corner: their first move, which
                    // covers two cells, would leave the screen; column 3 is the right
                    // border, which player 1's would jump.
                    LineUpCase{4, 6, {}},
                    LineUpCase{3, 3, {}}, LineUpCase{2, 30, {}}, LineUpCase{1, 1, {}}),
    [](const testing::TestParamInfo<LineUpCase>& info) {
      return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
    });

// The corners' start rows (4 and H - 5) and columns (2 and W - 3), which mirror each
// other through the arena's centre, come within a first move of each other only on low
// or narrow terminals: every terminal up to 10 rows or 10 columns high or wide, up to
// 99 x 50, is tried. A bike takes part wherever its corner has room (inside the border,
// its first move within the screen); no bike starts on, or moves first into, a cell of
// another bike's start or first move; and wherever the corners keep the bikes apart (a
// free row between any two in one column), each starts exactly in its corner. Where
// they would not, a bike keeps its column and heading and starts on another row.
TEST_F(MatchControl, OnLowAndNarrowTerminalsTheBikesStartApartAndInTheirCornersWhereverTheyCan) {
  start();
  reach(MENU);
  press({'3', '4'});
  int moved = 0;
  for (int w = 1; w <= 99; ++w) {
    for (int h = 1; h <= (w <= 10 ? 50 : 10); ++h) {
      const StartCell corners[] = {{kGreen, 2, 4}, {kRed, w - 3, h - 5}, {kBlue, 2, h - 5}, {kYellow, w - 3, 4}};
      std::vector<StartCell> roomy;
      bool cornersApart = true;
      std::set<std::pair<int, int>> cornerCells;
      for (const StartCell& s : corners) {
        const int landing = headingOf(s.color) == RIGHT ? s.x + 2 : s.x - 2;
        if (s.x > 0 && s.x < w - 1 && s.y > 0 && s.y < h - 1 && landing >= 0 && landing < w) {
          roomy.push_back(s);
          for (const std::pair<int, int>& cell : startCells(s)) {
            // Apart: no other corner's cell in the column on this row or the rows beside it.
            for (int dy = -1; dy <= 1; ++dy) {
              cornersApart = cornerCells.count({cell.first, cell.second + dy}) == 0 && cornersApart;
            }
          }
          for (const std::pair<int, int>& cell : startCells(s)) {
            cornerCells.insert(cell);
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

// --- the arena of a large terminal ----------------------------------------------------------

struct ArenaCase {
  int columns;
  int rows;
  bool made;
  int left;
  int top;
  int width;
  int height;
};

void PrintTo(const ArenaCase& c, std::ostream* out) { *out << c.columns << " x " << c.rows; }

class LargestArena : public testing::TestWithParam<ArenaCase> {};

// Up to 4999 cells the arena is the whole terminal; above, the tallest of the
// terminal's width-to-height ratio within 4999 cells, centred.
TEST_P(LargestArena, IsTheWholeTerminalOrTheTallestOfItsShapeWithinTheWorldsCapacity) {
  const ArenaCase& c = GetParam();
  const std::optional<Box> arena = MatchSetup::arenaFor(c.columns, c.rows);
  ASSERT_EQ(arena.has_value(), c.made);
  if (c.made) {
    EXPECT_EQ(arena->getCorner().getX(), c.left);
    EXPECT_EQ(arena->getCorner().getY(), c.top);
    EXPECT_EQ(arena->getHorizontal(), c.width);
    EXPECT_EQ(arena->getVertical(), c.height);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, LargestArena,
    testing::Values(ArenaCase{80, 24, true, 0, 0, 80, 24}, ArenaCase{99, 50, true, 0, 0, 99, 50},
                    ArenaCase{1, 1, true, 0, 0, 1, 1}, ArenaCase{100, 50, true, 1, 0, 98, 49},
                    ArenaCase{200, 50, true, 30, 7, 140, 35}, ArenaCase{80, 63, true, 1, 0, 78, 62},
                    ArenaCase{5000, 16, true, 2031, 6, 937, 3},
                    // No arena of these shapes within 4999 cells has a cell inside its border.
                    ArenaCase{kThinColumns, kThinRows, false, 0, 0, 0, 0}, ArenaCase{7000, 9, false, 0, 0, 0, 0},
                    ArenaCase{1, 6000, false, 0, 0, 0, 0}, ArenaCase{2, 3000, false, 0, 0, 0, 0}),
    [](const testing::TestParamInfo<ArenaCase>& info) {
      return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
    });

// Over many sizes: the arena lies within the terminal, holds at most 4999 cells, is
// centred, keeps the terminal's ratio (its width rounded down from its height), and no
// taller one of that ratio would do.
TEST(LargestArenaOfEverySize, LiesCentredInTheTerminalWithItsRatioAndAsTallAsTheWorldAllows) {
  int reduced = 0;
  for (int w = 1; w <= 400; w += 3) {
    for (int h = 1; h <= 150; h += 2) {
      const std::optional<Box> arena = MatchSetup::arenaFor(w, h);
      ASSERT_TRUE(arena.has_value()) << w << " x " << h;
      const int aw = arena->getHorizontal();
      const int ah = arena->getVertical();
      const int left = arena->getCorner().getX();
      const int top = arena->getCorner().getY();
      if (w * h <= 4999) {
        EXPECT_TRUE(aw == w && ah == h && left == 0 && top == 0) << w << " x " << h;
        continue;
      }
      ++reduced;
      EXPECT_LE(aw * ah, 4999) << w << " x " << h;
      EXPECT_EQ(aw, ah * w / h) << w << " x " << h;
      const int taller = ah + 1;
      EXPECT_GT(taller * (taller * w / h), 4999) << w << " x " << h << ": a taller arena fits";
      EXPECT_EQ(left, (w - aw) / 2) << w << " x " << h;
      EXPECT_EQ(top, (h - ah) / 2) << w << " x " << h;
      if (HasFailure()) {
        return;
      }
    }
  }
  EXPECT_GT(reduced, 0);
}

struct MaximisedCase {
  int columns;
  int rows;
  // The arena's top left cell and its extents.
  int left;
  int top;
  int width;
  int height;
};

void PrintTo(const MaximisedCase& c, std::ostream* out) { *out << c.columns << " x " << c.rows; }

class Maximised : public MatchControl, public testing::WithParamInterface<MaximisedCase> {};

// A terminal of more than 4999 cells gets the title and the menu, not the size error,
// and plays on the arena of its shape: the bikes start in the arena's corners, mirrored
// through its centre, the border closes it, and nothing of the match is drawn outside.
TEST_P(Maximised, TheTerminalPlaysOnTheLargestArenaOfItsShapeCentredInIt) {
  const MaximisedCase& c = GetParam();
  start(c.columns, c.rows);
  ASSERT_EQ(state(), TITLE);
  reach(MENU);
  press({'3', '4', kSpace});
  ASSERT_EQ(state(), GAME);
  const int right = c.left + c.width - 1;
  const int bottom = c.top + c.height - 1;
  const struct {
    int color;
    int x;
    int y;
    Direction heading;
  } starts[] = {{kGreen, c.left + 2, c.top + 4, RIGHT},
                {kRed, right - 2, bottom - 4, LEFT},
                {kBlue, c.left + 2, bottom - 4, RIGHT},
                {kYellow, right - 2, c.top + 4, LEFT}};
  ASSERT_EQ(bikes().size(), 4U);
  for (const auto& s : starts) {
    SCOPED_TRACE("colour " + std::to_string(s.color));
    const Bike* const bike = bikeOfColor(s.color);
    ASSERT_NE(bike, nullptr);
    EXPECT_EQ(bike->getPosition().getX(), s.x);
    EXPECT_EQ(bike->getPosition().getY(), s.y);
    EXPECT_EQ(bike->getDirection(), s.heading);
  }
  const std::vector<Wall*> walls = objectsOfType<Wall>("wall");
  EXPECT_EQ(walls.size(), static_cast<std::size_t>(2 * c.width + 2 * c.height));
  std::set<std::pair<int, int>> cells;
  for (const Wall* wall : walls) {
    const int x = wall->getPosition().getX();
    const int y = wall->getPosition().getY();
    EXPECT_TRUE(((x == c.left || x == right) && y >= c.top && y <= bottom) ||
                ((y == c.top || y == bottom) && x >= c.left && x <= right))
        << "wall off the arena's border at (" << x << ", " << y << ")";
    cells.insert({x, y});
  }
  EXPECT_EQ(cells.size(), static_cast<std::size_t>(2 * c.width + 2 * c.height - 4)) << "the border is closed";

  step(20);
  const std::vector<std::string> rows = harness::bufferRows();
  int inside = 0;
  for (int y = 0; y < c.rows; ++y) {
    for (int x = 0; x < c.columns; ++x) {
      const bool inArena = x >= c.left && x <= right && y >= c.top && y <= bottom;
      const char ch = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      if (!inArena) {
        EXPECT_EQ(ch, ' ') << "drawn outside the arena at (" << x << ", " << y << ")";
      } else if (ch != ' ') {
        ++inside;
      }
    }
  }
  EXPECT_GT(inside, static_cast<int>(cells.size())) << "the bikes ride in the arena";
  EXPECT_EQ(state(), GAME);
  EXPECT_EQ(bikes().size(), 4U);
}

INSTANTIATE_TEST_SUITE_P(Terminals, Maximised,
                         testing::Values(MaximisedCase{200, 50, 30, 7, 140, 35}, MaximisedCase{100, 50, 1, 0, 98, 49}),
                         [](const testing::TestParamInfo<MaximisedCase>& info) {
                           return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
                         });

// --- fair starts ----------------------------------------------------------------------------

// Nobody steering on 80 x 24, player 1 (2, 4) and player 2 (77, 19) have as many cells
// ahead of them to the border: they reach it in the same step, and the match is a draw.
// The size a match needs, for the message that names a window too small: every bike
// taking part gets a start there and on any larger size tried, and on no size a column
// narrower or a row lower, however large the other way. Player 1's start, in column 2
// of row 4 with two cells to ride, sets it; the others find rows of their own there.
TEST(SizeForAMatch, IsTheSmallestSizeWithRoomForEveryBikeTakingPart) {
  using Enabled = std::array<bool, PARTICIPANT_COUNT>;
  struct Case {
    Enabled enabled;
    int width;
    int height;
  };
  const Case cases[] = {
      {{true, false, false, false}, 5, 6},
      {{true, true, false, false}, 5, 6},
      {{true, true, true, false}, 5, 6},
      {{true, true, true, true}, 5, 6},
      {{false, false, true, true}, 5, 6},
  };
  constexpr int kLargest = 60;
  for (const Case& c : cases) {
    const std::pair<int, int> size = MatchSetup::sizeFor(c.enabled);
    SCOPED_TRACE(std::to_string(c.enabled[0]) + std::to_string(c.enabled[1]) + std::to_string(c.enabled[2]) +
                 std::to_string(c.enabled[3]) + ": " + std::to_string(size.first) + " x " +
                 std::to_string(size.second));
    EXPECT_EQ(size, std::make_pair(c.width, c.height));
    EXPECT_TRUE(MatchSetup::roomFor(c.enabled, size.first, size.second));
    for (int other = 1; other <= kLargest; ++other) {
      EXPECT_FALSE(MatchSetup::roomFor(c.enabled, size.first - 1, other)) << "height " << other;
      EXPECT_FALSE(MatchSetup::roomFor(c.enabled, other, size.second - 1)) << "width " << other;
    }
    for (int w = size.first; w <= size.first + 30; ++w) {
      for (int h = size.second; h <= size.second + 30; ++h) {
        EXPECT_TRUE(MatchSetup::roomFor(c.enabled, w, h)) << w << " x " << h;
      }
    }
  }
  EXPECT_TRUE(MatchSetup::roomFor({false, false, false, false}, 1, 1)) << "a match of nobody needs no room";
  EXPECT_FALSE(MatchSetup::roomFor({true, true, false, false}, kThinColumns, kThinRows)) << "no arena at all";
}

TEST_F(MatchControl, AnUntouchedTwoPlayerMatchEndsInADraw) {
  start();
  reach(GAME);
  int steps = 0;
  while (!control().isMatchEnding() && steps < 200) {
    step();
    ++steps;
  }
  ASSERT_TRUE(control().isMatchEnding()) << "nobody crashed";
  EXPECT_TRUE(bikes().empty()) << "both bikes crash in the same step";
  EXPECT_EQ(control().getWinnerText(), "");
  step(33);
  ASSERT_EQ(state(), GAME_OVER);
  EXPECT_EQ(control().getScore().getDraws(), 1);
  EXPECT_EQ(control().getScore().getWins(Participant::PLAYER1), 0);
  EXPECT_EQ(control().getScore().getWins(Participant::PLAYER2), 0);
  EXPECT_EQ(textAt(0, 14, 80), std::string(80, ' ')) << "no banner";
}

// Terminals that joined a game hold player 2 and bike 3: their bikes start on the same
// mirrored cells as the bikes they replace, bike 3 follows its terminal's keys, and a
// win of it names the player.
TEST_F(MatchControl, BikesOfJoinedTerminalsStartOnTheMirroredCells) {
  start();
  Seats* const seats = new Seats;
  for (const int terminal : {1, 2}) {
    EventTerminal joined(terminal, true);
    seats->eventHandler(&joined);
  }
  ASSERT_EQ(seats->getJoined(Participant::BOT1), std::optional<int>(2));
  control().setSeats(seats);
  reach(MENU);
  press({'3', '4', kSpace});
  ASSERT_EQ(state(), GAME);
  const struct {
    int color;
    const char* type;
    int x;
    int y;
  } starts[] = {{kGreen, "bikeplayer", 2, 4},
                {kRed, "bikeplayer", 77, 19},
                {kBlue, "bikeplayer", 2, 19},
                {kYellow, "bikeai", 77, 4}};
  for (const auto& s : starts) {
    SCOPED_TRACE("colour " + std::to_string(s.color));
    const Bike* const bike = bikeOfColor(s.color);
    ASSERT_NE(bike, nullptr);
    EXPECT_EQ(bike->getType(), s.type);
    EXPECT_EQ(cellName(bike->getPosition()), cellName(Position(s.x, s.y)));
  }

  EventKeyboard up;
  up.setKey(kUp);
  up.setTerminal(2);
  InputManager::getInstance().onEvent(&up);
  step(2);
  EXPECT_EQ(bikeOfColor(kBlue)->getDirection(), UP) << "bike 3 takes its terminal's arrow";
  EXPECT_EQ(bikeOfColor(kGreen)->getDirection(), RIGHT) << "player 1 is not steered from there";

  crash({kGreen, kRed, kYellow});
  EXPECT_EQ(control().getWinnerText(), "Player 3 WINS!");
  EXPECT_EQ(control().getWinnerColor(), kBlue);
}

}  // namespace

#include "MatchControl.h"

#include <set>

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

}  // namespace

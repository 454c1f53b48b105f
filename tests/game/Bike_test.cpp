#include "Bike.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Arena.h"
#include "Harness.h"

using namespace brimstack;

namespace {

using arena::Arena;
using arena::firstMoveFrom;
using arena::glyphOf;
using arena::kBlue;
using arena::kGreen;
using arena::kRed;
using arena::kWhite;
using arena::kYellow;

constexpr int kWidth = 20;
constexpr int kHeight = 12;

std::string padded(std::string text) {
  text.resize(kWidth, ' ');
  return text;
}

class BikeTrail : public testing::Test {
 protected:
  Arena arena{kWidth, kHeight};
};

TEST_F(BikeTrail, HeadingRightLaysEqualsOnEveryCellLeftAndOnTheCellItsFirstStepPasses) {
  new Bike(RIGHT, kYellow, Position(3, 5), 1.0F);
  arena.look();
  EXPECT_EQ(arena.row(5), padded("   >"));
  // Taking the start cell lays nothing, neither there nor at the default position.
  EXPECT_EQ(Arena::countType("wall"), 0);
  EXPECT_EQ(arena.charAt(0, 0), ' ');

  // Speed 1.0 along a row covers two cells in the first step and one in every later
  // step; the trail has no gap: the cell passed over gets its wall as well.
  const std::vector<std::string> frames = {
      "   ==>", "   ===>", "   ====>", "   =====>", "   ======>",
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    arena.step();
    EXPECT_EQ(arena.row(5), padded(frames[i]));
  }
  for (int x = 0; x < kWidth; ++x) {
    const harness::Cell cell = arena.cellAt(x, 5);
    if (cell.ch != ' ') {
      EXPECT_EQ(cell.pair, kYellow) << "column " << x;
      EXPECT_TRUE(cell.bold) << "column " << x;
    }
  }
  EXPECT_EQ(Arena::countType("wall"), 6);
}

// Every step covers cells that get their walls, whatever the heading and the speed: the
// trail from the start cell to the bike is unbroken.
TEST_F(BikeTrail, EveryCellBetweenTheStartAndTheBikeHoldsItsTrail) {
  struct Case {
    const char* name;
    Direction heading;
    float speed;
    int startX;
    int steps;
    const char* row;
  };
  const Case cases[] = {
      {"right at speed 1", RIGHT, 1.0F, 2, 4, "  =====>"},
      {"left at speed 1", LEFT, 1.0F, 17, 4, "            <=====  "},
      {"right at speed 2, three cells then two a step", RIGHT, 2.0F, 2, 3, "  =======>"},
      {"left at speed 2", LEFT, 2.0F, 17, 3, "          <=======  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    arena.removeAll();
    new Bike(c.heading, kGreen, Position(c.startX, 5), c.speed);
    arena.steps(c.steps);
    EXPECT_EQ(arena.row(5), padded(c.row));
    EXPECT_EQ(Arena::countType("wall"), arena.countColor(kGreen) - 1) << "one wall a cell, none doubled";
  }
}

TEST_F(BikeTrail, HeadingUpLaysABarOnEveryCellLeftOneEverySecondStep) {
  new Bike(UP, kYellow, Position(5, 10), 1.0F);
  // Column 5 from row 0 down: half a cell per step moves on steps 1, 2, 4, 6 and 8.
  const std::vector<std::string> frames = {
      "         ^| ", "        ^|| ", "        ^|| ", "       ^||| ",
      "       ^||| ", "      ^|||| ", "      ^|||| ", "     ^||||| ",
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    arena.step();
    EXPECT_EQ(arena.column(5), frames[i]);
  }
  EXPECT_EQ(arena.cellAt(5, 10).pair, kYellow);
}

TEST_F(BikeTrail, TheCellWhereTheBikeTurnedShowsAPlus) {
  Bike* const bike = new Bike(RIGHT, kGreen, Position(3, 8), 1.0F);
  arena.steps(2);
  ASSERT_EQ(arena.charAt(6, 8), '>');

  // A new heading takes effect at the bike's next move; the cell it turns on gets '+'.
  bike->setDirection(UP);
  arena.step();
  EXPECT_EQ(arena.row(8), padded("   ===+"));
  EXPECT_EQ(arena.charAt(6, 7), '^');

  arena.step();
  bike->setDirection(RIGHT);
  arena.steps(2);
  EXPECT_EQ(arena.row(8), padded("   ===+"));
  EXPECT_EQ(arena.row(7), padded("      |"));
  EXPECT_EQ(arena.row(6), padded("      +=>"));
  EXPECT_EQ(arena.cellAt(6, 8).pair, kGreen);
  EXPECT_EQ(arena.cellAt(6, 6).pair, kGreen);
}

TEST_F(BikeTrail, BikeIsDrawnAsAnArrowOfItsHeadingInItsColour) {
  struct Case {
    Direction heading;
    int color;
    char wall;
  };
  const Case cases[] = {
      {UP, kRed, '|'},
      {DOWN, kGreen, '|'},
      {LEFT, kYellow, '='},
      {RIGHT, kBlue, '='},
  };
  const Position start(10, 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(arena::nameOf(c.heading));
    arena.removeAll();
    new Bike(c.heading, c.color, start, 1.0F);
    arena.look();
    harness::Cell cell = arena.cellAt(start.getX(), start.getY());
    EXPECT_EQ(cell.ch, glyphOf(c.heading));
    EXPECT_EQ(cell.pair, c.color);
    EXPECT_TRUE(cell.bold);

    arena.step();
    const Position moved = firstMoveFrom(start, c.heading);
    cell = arena.cellAt(moved.getX(), moved.getY());
    EXPECT_EQ(cell.ch, glyphOf(c.heading));
    EXPECT_EQ(cell.pair, c.color);
    cell = arena.cellAt(start.getX(), start.getY());
    EXPECT_EQ(cell.ch, c.wall);
    EXPECT_EQ(cell.pair, c.color);
  }
}

// A crash seen from the screen: up to the crash step the victims are drawn where they
// stopped; in the next step they and their whole trails are gone, their colours have
// been reported, and everything else still stands.
struct CrashCase {
  const char* name;
  void (*build)(Arena&);
  int crashStep;
  int rowY;
  const char* crashRow;
  std::vector<int> victims;
  std::vector<int> survivors;
};

void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.name; }

void intoTheBorder(Arena&) { new Bike(RIGHT, kGreen, Position(12, 5), 1.0F); }

// Red crosses row 3 first; blue, coming up column 10, reaches row 3 in its twelfth step,
// four steps after red left a wall on (10, 3).
void intoAnotherTrail(Arena&) {
  new Bike(RIGHT, kRed, Position(2, 3), 1.0F);
  new Bike(UP, kBlue, Position(10, 10), 1.0F);
}

void headOn(Arena&) {
  new Bike(RIGHT, kGreen, Position(2, 5), 1.0F);
  new Bike(LEFT, kRed, Position(17, 5), 1.0F);
}

// Green moves first in the world's order and takes the cell both are heading for; red
// runs into green, and green, which was hit, dies too.
void intoTheSameCell(Arena&) {
  new Bike(RIGHT, kGreen, Position(2, 5), 1.0F);
  new Bike(LEFT, kRed, Position(16, 5), 1.0F);
}

class BikeCrash : public testing::TestWithParam<CrashCase> {
 protected:
  Arena arena{kWidth, kHeight};
};

TEST_P(BikeCrash, VictimsVanishWithTheirTrailsInTheNextUpdateAndAreReported) {
  const CrashCase& c = GetParam();
  arena.buildBorder();
  c.build(arena);
  for (int s = 1; s < c.crashStep; ++s) {
    arena.step();
  }
  ASSERT_TRUE(arena.destroyed().empty()) << "a bike died before the crash step";

  arena.step();
  EXPECT_EQ(arena.row(c.rowY), c.crashRow);
  EXPECT_TRUE(arena.destroyed().empty()) << "a crashed bike lives until the next update";
  std::vector<int> survivorCells;
  for (int color : c.victims) {
    EXPECT_GT(arena.countColor(color), 1) << "colour " << color;
  }
  for (int color : c.survivors) {
    survivorCells.push_back(arena.countColor(color));
  }
  const std::string topRow = arena.row(0);

  arena.step();
  EXPECT_EQ(arena.destroyed(), c.victims);
  for (int color : c.victims) {
    EXPECT_EQ(arena.countColor(color), 0) << "colour " << color << " is still on screen";
  }
  for (size_t i = 0; i < c.survivors.size(); ++i) {
    EXPECT_GE(arena.countColor(c.survivors[i]), survivorCells[i]) << "colour " << c.survivors[i];
  }
  EXPECT_EQ(arena.countColor(kWhite), 2 * kWidth + 2 * kHeight - 4);
  EXPECT_EQ(arena.row(0), topRow);
  // Left in the world: the border (its corners twice) and the survivors' trails, each
  // survivor's cells but the one its bike stands on.
  int survivingTrail = 0;
  for (int color : c.survivors) {
    survivingTrail += arena.countColor(color) - 1;
  }
  EXPECT_EQ(Arena::countType("wall"), 2 * kWidth + 2 * kHeight + survivingTrail);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, BikeCrash,
    testing::Values(CrashCase{"IntoTheBorder", intoTheBorder, 6, 5, "#           ======>#", {kGreen}, {}},
                    CrashCase{"IntoAnotherBikesTrail", intoAnotherTrail, 12, 3, "# =============>   #", {kBlue}, {kRed}},
                    CrashCase{"HeadOn", headOn, 7, 5, "# =======><======= #", {kGreen, kRed}, {}},
                    CrashCase{"IntoTheSameCell", intoTheSameCell, 6, 5, "# =======><======  #", {kRed, kGreen}, {}}),
    [](const testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

// A move of two cells meets what stands on the cell it passes over as it would meet it on
// its target: green's first step from (5, 5) would cover (6, 5) and end on (7, 5). What
// stops it there stops the whole move: green stays on its start cell and lays nothing,
// and goes in the next update. A bike that only the passed cell's wall keeps green from
// is not reached.
TEST_F(BikeTrail, NoMoveCarriesABikeOverWhatStandsOnACellItPasses) {
  struct Case {
    const char* name;
    bool wallPassed;    // a wall on (6, 5)
    bool bikePassed;    // red, heading up, on (6, 5)
    bool bikeOnTarget;  // red, heading up, on (7, 5)
    std::vector<int> destroyed;
    int redCellsAfter;  // red's cells once the crash is over: its bike and trail
  };
  const Case cases[] = {
      {"a wall", true, false, false, {kGreen}, 0},
      {"a bike: both go", false, true, false, {kGreen, kRed}, 0},
      {"a wall, and a bike behind it that green never reaches", true, false, true, {kGreen}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    arena.removeAll();
    // Green comes first in the world, so it moves while red still stands on its cell.
    new Bike(RIGHT, kGreen, Position(5, 5), 1.0F);
    if (c.wallPassed) {
      arena.wall(6, 5);
    }
    if (c.bikePassed || c.bikeOnTarget) {
      new Bike(UP, kRed, Position(c.bikePassed ? 6 : 7, 5), 1.0F);
    }
    arena.step();
    EXPECT_EQ(arena.charAt(5, 5), '>') << "green stays on its start cell";
    EXPECT_EQ(arena.countColor(kGreen), 1) << "and lays no wall";
    EXPECT_TRUE(arena.destroyed().empty());

    arena.steps(2);
    EXPECT_EQ(arena.destroyed(), c.destroyed);
    EXPECT_EQ(arena.countColor(kGreen), 0);
    EXPECT_EQ(arena.countColor(kRed), c.redCellsAfter);
    EXPECT_EQ(arena.charAt(6, 5), c.wallPassed ? '#' : ' ') << "the wall passed over stays";
  }
}

// Not only a new bike's first step: a bike that set out along a column makes its first
// move along a row two cells long too, and a wall on the cell between stops it.
TEST_F(BikeTrail, ATurnOntoARowMeetsTheWallOnTheCellItsFirstMoveAlongItPasses) {
  arena.buildBorder();
  Bike* const bike = new Bike(UP, kGreen, Position(10, 8), 1.0F);
  arena.wall(11, 6);
  arena.steps(2);
  ASSERT_EQ(arena.charAt(10, 6), '^');
  bike->setDirection(RIGHT);
  arena.step();
  EXPECT_EQ(arena.charAt(10, 6), '>') << "stopped before the wall, not on (12, 6)";
  EXPECT_EQ(arena.charAt(12, 6), ' ');
  arena.step();
  EXPECT_EQ(arena.destroyed(), std::vector<int>{kGreen});
  EXPECT_EQ(arena.charAt(11, 6), '#');
}

TEST_F(BikeTrail, TheWallThatWasHitStaysAndOnlyTheBikeGoes) {
  arena.buildBorder();
  new Bike(RIGHT, kRed, Position(2, 3), 1.0F);
  new Bike(UP, kBlue, Position(10, 10), 1.0F);
  arena.steps(13);
  ASSERT_EQ(arena.destroyed(), std::vector<int>{kBlue});
  const harness::Cell hit = arena.cellAt(10, 3);
  EXPECT_EQ(hit.ch, '=');
  EXPECT_EQ(hit.pair, kRed);
  EXPECT_EQ(arena.charAt(16, 3), '>');
  EXPECT_EQ(harness::countLogLines("Bike::~Bike", "go away"), 1);
}

// The bike's own log lines, in the order they come: its uid for every event it handles,
// and the wall line for every step event. Into the border at (19, 5): the move of the
// sixth step is refused, and the bike is deleted at the start of the seventh update.
TEST_F(BikeTrail, LogsItsUidForEveryEventAndTheWallLineForEveryStep) {
  arena.buildBorder();
  Bike* const bike = new Bike(RIGHT, kGreen, Position(12, 5), 1.0F);
  const std::string uid = harness::logLine("Bike::eventHandler()", "... uid = " + std::to_string(bike->getUID()));
  const std::string wall = harness::logLine("Bike::eventHandler()", "made a wall!!!");
  arena.steps(7);
  ASSERT_EQ(arena.destroyed(), std::vector<int>{kGreen});

  std::vector<std::string> expected;
  for (int step = 1; step <= 7; ++step) {
    expected.push_back(uid);
    expected.push_back(wall);
    if (step == 6) {
      expected.push_back(uid);  // the collision with the border
    }
  }
  std::vector<std::string> lines;
  for (const std::string& line : harness::logLines()) {
    if (line.find("Bike::eventHandler()") != std::string::npos) {
      lines.push_back(line);
    }
  }
  EXPECT_EQ(lines, expected);
}

// The look-ahead of the computer bikes, on a bordered field with one more wall at
// (10, 5) and a bike standing on (3, 8).
TEST_F(BikeTrail, FreeSpacesCountWallFreeCellsFromTheStartCellOnUpToTheLimit) {
  arena.buildBorder();
  arena.wall(10, 5);
  new Bike(DOWN, kGreen, Position(3, 8), 1.0F);
  struct Case {
    const char* what;
    Position from;
    Direction heading;
    int limit;
    int expected;
  };
  const Case cases[] = {
      {"from a wall", Position(10, 5), RIGHT, 100, 0},
      {"from a border wall", Position(0, 5), LEFT, 100, 0},
      {"wall right next to it", Position(9, 5), RIGHT, 100, 1},
      {"up to a wall", Position(5, 5), RIGHT, 100, 5},
      {"past a wall to the border", Position(11, 5), RIGHT, 100, 8},
      {"left to the border", Position(5, 5), LEFT, 100, 5},
      {"up to the border", Position(5, 5), UP, 100, 5},
      {"down to the border", Position(5, 5), DOWN, 100, 6},
      {"a bike is no wall", Position(3, 8), DOWN, 100, 3},
      {"limit used up first", Position(5, 5), RIGHT, 3, 3},
      {"no limit left", Position(5, 5), RIGHT, 0, 0},
      {"outside the border to the right", Position(30, 5), RIGHT, 100, 100},
      {"outside the border upwards", Position(5, -3), UP, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Bike::getFreeSpacesFrom(c.from, c.heading, c.limit), c.expected);
  }
  EXPECT_FALSE(Bike::isSpotAWall(Position(3, 8)));
  EXPECT_TRUE(Bike::isSpotAWall(Position(10, 5)));
  EXPECT_TRUE(Bike::isSpotAWall(Position(19, 11)));
  EXPECT_FALSE(Bike::isSpotAWall(Position(1, 1)));
}

// Outside a closed border no wall ever comes: the count ends at the limit instead of
// walking on for ever.
TEST_F(BikeTrail, FreeSpacesWalkStopsAtItsLimitWhereNoWallEverComes) {
  new Bike(RIGHT, kGreen, Position(3, 3), 1.0F);
  EXPECT_EQ(Bike::getFreeSpacesFrom(Position(3, 3), RIGHT, 100), 100);
  EXPECT_EQ(Bike::getFreeSpacesFrom(Position(3, 3), LEFT, 100), 100);
  EXPECT_EQ(Bike::getFreeSpacesFrom(Position(3, 3), UP, 250), 250);
}

TEST(BikeDirection, TurnTablesAreTheRidersLeftAndRight) {
  struct Case {
    Direction heading;
    Direction left;
    Direction right;
    Direction reverse;
    Position next;
  };
  const Case cases[] = {
      {UP, LEFT, RIGHT, DOWN, Position(4, 3)},
      {DOWN, RIGHT, LEFT, UP, Position(4, 5)},
      {LEFT, DOWN, UP, RIGHT, Position(3, 4)},
      {RIGHT, UP, DOWN, LEFT, Position(5, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(arena::nameOf(c.heading));
    EXPECT_EQ(Bike::getLeftFrom(c.heading), c.left);
    EXPECT_EQ(Bike::getRightFrom(c.heading), c.right);
    EXPECT_EQ(Bike::reverseDirection(c.heading), c.reverse);
    const Position next = Bike::getNextSpot(Position(4, 4), c.heading);
    EXPECT_EQ(next.getX(), c.next.getX());
    EXPECT_EQ(next.getY(), c.next.getY());
  }
}

}  // namespace

/*
 * Runs computer bikes on small fields and checks their decisions from three traces: the cells on
 * the screen, the lines logged by the nearest-bike search, and the number of values taken from
 * random(). Arena places the bikes and advances the game by hand. The generator and the log are
 * shared by the whole process, so seeding has to come just before the steps it controls, and
 * counting draws has to come after them, because the count itself reseeds. Tests with a table of
 * cases reuse one Arena and clear it between entries.
 */
#include "BikeAI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
using arena::kYellow;

// The game never seeds random(), so every run sees the same sequence. A test fixes the
// sequence with srandom(seed) and predicts the computer bikes' draws from the same seed.
std::vector<long> drawsOf(unsigned seed, int count) {
  // Leaves the generator count values past the seed, so a caller that wants a bike to meet these
  // same draws must call srandom(seed) again.
  srandom(seed);
  std::vector<long> draws;
  for (int i = 0; i < count; ++i) {
    draws.push_back(random());
  }
  return draws;
}

// How many values were drawn since srandom(seed): found from the value drawn next.
// Reseeds the generator; -1 if more than the search covers.
int drawnSince(unsigned seed) {
  // Taking one more value marks the place: after a single draw by a bike, next equals sequence[1],
  // and its index 1 is the number drawn before it.
  const long next = random();
  const std::vector<long> sequence = drawsOf(seed, 1000);
  const auto found = std::find(sequence.begin(), sequence.end(), next);
  return found == sequence.end() ? -1 : static_cast<int>(found - sequence.begin());
}

// A draw that lets a computer bike cut in.
bool turningDraw(long draw) { return draw % 1000 >= 500; }

// The log lines of the nearest-bike search so far.
std::vector<std::string> turnLines() {
  // A log line with an empty message is the part that the search's lines have in common; rfind
  // with position 0 then matches it at the start of a line only.
  const std::string prefix = harness::logLine("BikeAI::turn", "");
  std::vector<std::string> lines;
  for (const std::string& line : harness::logLines()) {
    if (line.rfind(prefix, 0) == 0) {
      lines.push_back(line);
    }
  }
  return lines;
}

// ME is the bike that searches and THEM the candidate it has just taken as nearest, so swapping
// the arguments gives a different line.
std::string turnLine(const Object* me, const Object* them) {
  return harness::logLine("BikeAI::turn",
                          "ME: " + std::to_string(me->getUID()) + " THEM " + std::to_string(them->getUID()));
}

TEST(ComputerBike, AloneOnAnOpenRoadItGoesStraightAndTurnsOnlyForTheBorder) {
  Arena arena(80, 24);
  arena.buildBorder();
  arena.computer(RIGHT, 2, 12);
  srandom(11);
  arena.steps(60);
  // The first step goes from column 2 to 4 and the other 59 one column each, to 63. The trail
  // fills columns 2 to 62, which is 61 cells.
  EXPECT_EQ(arena.row(12), "# " + std::string(61, '=') + ">" + std::string(15, ' ') + "#");

  // Column 76 is the first with only three free cells ahead; upwards is one row roomier
  // than downwards.
  arena.steps(14);
  // Column 76 is reached on step 73 and left upwards on step 74. The border is 12 rows away above
  // and 11 below.
  EXPECT_EQ(arena.charAt(76, 12), '+');
  EXPECT_EQ(arena.charAt(76, 11), '^');
  EXPECT_EQ(arena.charAt(77, 12), ' ');
  EXPECT_EQ(drawnSince(11), 0) << "with no other bike there is nothing to cut off";
  EXPECT_TRUE(turnLines().empty());
  EXPECT_TRUE(arena.destroyed().empty());
}

// One decision, in a bordered field of 20 x 13 (free rows 1 to 11, free columns 1 to
// 18), made at the first step of a fresh computer bike.
TEST(ComputerBike, ClosesToAWallItTurnsToTheSideWithMoreRoomOrKeepsGoing) {
  struct Case {
    const char* what;
    Direction heading;
    Position start;
    std::vector<Position> walls;
    std::vector<Position> bikes;
    Direction expected;
  };
  // Room is the distance to the blocking cell: from (16, 6) the border at column 19 is 3 ahead,
  // and rows 0 and 12 are 6 away on either side. From (16, 3) it is 3 above against 9 below, hence
  // DOWN. In the last case a bike counted as a wall would leave 3 above against 6 below and send
  // it DOWN; UP shows that it is ignored.
  const Case cases[] = {
      {"ahead 3, equal room: its left", RIGHT, Position(16, 6), {}, {}, UP},
      {"ahead 3, more room to its right", RIGHT, Position(16, 3), {}, {}, DOWN},
      {"ahead 3, more room to its left", RIGHT, Position(16, 9), {}, {}, UP},
      {"ahead 3, both sides 3", RIGHT, Position(16, 6), {Position(16, 3), Position(16, 9)}, {}, RIGHT},
      {"ahead 3, right 3 and left 2", RIGHT, Position(16, 6), {Position(16, 4), Position(16, 9)}, {}, RIGHT},
      {"ahead 3, left 3 and right 2", RIGHT, Position(16, 6), {Position(16, 3), Position(16, 8)}, {}, RIGHT},
      {"dead end", RIGHT, Position(16, 6), {Position(16, 5), Position(16, 7)}, {}, RIGHT},
      {"ahead 4 is no danger", RIGHT, Position(15, 3), {}, {}, RIGHT},
      {"wall right in front", RIGHT, Position(10, 6), {Position(11, 6)}, {}, UP},
      {"heading down, its left is the screen's right", DOWN, Position(8, 9), {}, {}, RIGHT},
      {"heading up, more room to its right", UP, Position(8, 3), {}, {}, RIGHT},
      {"heading left, equal room: its left", LEFT, Position(3, 6), {}, {}, DOWN},
      {"a bike is no wall", RIGHT, Position(16, 6), {}, {Position(16, 3)}, UP},
  };
  Arena arena(20, 13);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This deletes the previous case's border along with its bikes and walls, so the border has to
    // be built anew for each case.
    arena.removeAll();
    arena.buildBorder();
    for (const Position& at : c.walls) {
      arena.wall(at.getX(), at.getY());
    }
    arena.computer(c.heading, c.start.getX(), c.start.getY());
    for (const Position& at : c.bikes) {
      new Bike(LEFT, kRed, at, 1.0F);
    }
    arena.step();
    // The cell depends on the axis as well as the heading: from (16, 6), UP leads to (16, 5) but
    // RIGHT to (18, 6).
    const Position moved = firstMoveFrom(c.start, c.expected);
    EXPECT_EQ(arena.charAt(moved), glyphOf(c.expected)) << "expected heading " << arena::nameOf(c.expected);
    EXPECT_EQ(arena.charAt(c.start), arena::wallLeftOn(c.heading, c.expected));
  }
}

TEST(ComputerBike, InADeadEndItGoesStraightAndCrashes) {
  Arena arena(20, 13);
  arena.buildBorder();
  // Walls on both sides of row 6, from the start column to the last free one, leave no side turn
  // anywhere along the way.
  for (int x = 14; x <= 18; ++x) {
    arena.wall(x, 5);
    arena.wall(x, 7);
  }
  arena.computer(RIGHT, 14, 6);
  // The first step leads to column 16, the next two to 17 and 18. The fourth leaves the bike at 18
  // against the border, and the destroyed event arrives only in the fifth, when the trail
  // disappears too.
  arena.steps(4);
  EXPECT_EQ(arena.row(6), "#             ====>#");
  EXPECT_TRUE(arena.destroyed().empty());
  arena.step();
  EXPECT_EQ(arena.destroyed(), std::vector<int>{kBlue});
  EXPECT_EQ(arena.row(6), "#                  #");
}

// A fresh computer bike and one other bike on a bordered 80 x 24 field; the first
// decision, over seeds whose first draw does and does not allow the cut.
TEST(ComputerBike, CutsIntoATargetsPathOnTheDrawsThatSaySo) {
  enum Kind { PLAYER, PLAIN };
  struct Case {
    const char* what;
    Direction heading;
    Position start;
    Kind kind;
    Direction targetHeading;
    Position target;
    // True if the decision takes a value from the generator, even when the bike then keeps its
    // heading.
    bool draws;
    Direction cut;
  };
  // The limits of reach fit columns plus rows: (40, 2) is 30 + 10 = 40 cells from (10, 12) and
  // still draws, while (41, 2) is 41 away and does not. With two cells of room the bike draws but
  // cannot turn, so its cut equals its heading.
  const Case cases[] = {
      {"head-on in front", RIGHT, Position(10, 12), PLAYER, LEFT, Position(30, 12), true, UP},
      {"the same way from behind", RIGHT, Position(30, 12), PLAYER, RIGHT, Position(10, 12), true, UP},
      {"head-on, 40 cells", RIGHT, Position(10, 12), PLAYER, LEFT, Position(50, 12), true, UP},
      {"head-on, 41 cells", RIGHT, Position(10, 12), PLAYER, LEFT, Position(51, 12), false, RIGHT},
      {"crossing its left", RIGHT, Position(10, 12), PLAYER, LEFT, Position(14, 8), true, UP},
      {"crossing its left at the edge of reach", RIGHT, Position(10, 12), PLAYER, LEFT, Position(40, 2), true, UP},
      {"crossing its left beyond reach", RIGHT, Position(10, 12), PLAYER, LEFT, Position(41, 2), false, RIGHT},
      {"crossing its right", RIGHT, Position(10, 6), PLAYER, LEFT, Position(12, 10), true, DOWN},
      {"heading up, head-on", UP, Position(40, 20), PLAYER, DOWN, Position(40, 5), true, LEFT},
      {"three cells of room to its left", RIGHT, Position(10, 3), PLAYER, LEFT, Position(30, 3), true, UP},
      {"two cells of room to its left", RIGHT, Position(10, 2), PLAYER, LEFT, Position(30, 2), true, RIGHT},
      {"perpendicular, across its path", RIGHT, Position(10, 12), PLAYER, UP, Position(20, 20), false, RIGHT},
      {"perpendicular, on its row", RIGHT, Position(10, 12), PLAYER, DOWN, Position(30, 12), false, RIGHT},
      {"perpendicular, coming down the line to its left", RIGHT, Position(10, 12), PLAYER, DOWN, Position(10, 5), false,
       RIGHT},
      {"moving away", RIGHT, Position(10, 12), PLAYER, RIGHT, Position(30, 12), false, RIGHT},
      {"a plain bike is no target", RIGHT, Position(10, 12), PLAIN, LEFT, Position(30, 12), false, RIGHT},
  };
  Arena arena(80, 24);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int turned = 0;
    int straight = 0;
    int tried = 0;
    // A case that draws needs at least two seeds of each outcome; one that does not is settled
    // after four seeds, whatever their first draw.
    const auto enough = [&] { return c.draws ? turned >= 2 && straight >= 2 : tried >= 4; };
    for (unsigned seed = 1; seed <= 64 && !enough(); ++seed, ++tried) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      const bool turningFirst = turningDraw(drawsOf(seed, 1)[0]);
      // A first draw ending in 730 gives the cut and one ending in 120 the old heading, but only
      // where the case draws at all.
      const Direction expected = c.draws && turningFirst ? c.cut : c.heading;
      arena.removeAll();
      arena.buildBorder();
      arena.computer(c.heading, c.start.getX(), c.start.getY());
      if (c.kind == PLAYER) {
        arena.player1(c.targetHeading, c.target.getX(), c.target.getY());
      } else {
        new Bike(c.targetHeading, kRed, c.target, 1.0F);
      }
      // Seeding waits until the field is set up, because drawsOf above has already moved the
      // generator on.
      srandom(seed);
      arena.step();
      EXPECT_EQ(arena.charAt(firstMoveFrom(c.start, expected)), glyphOf(expected))
          << "expected heading " << arena::nameOf(expected);
      EXPECT_EQ(drawnSince(seed), c.draws ? 1 : 0);
      (turningFirst ? turned : straight) += 1;
    }
    // Without this, a run of 64 seeds that all fell on one side would pass with half of the
    // behaviour untested.
    if (c.draws) {
      EXPECT_GE(turned, 2) << "too few seeds gave a turning draw";
      EXPECT_GE(straight, 2) << "too few seeds gave a straight draw";
    }
  }
}

// A decision follows each move to a new cell: moving up, one cell every second step,
// the bike decides on steps 1, 2, 3 and 5, and on no step in between.
TEST(ComputerBike, DecidesOnceForEveryCellItEnters) {
  Arena arena(80, 24);
  arena.buildBorder();
  // Two cells of room to its left: it draws for the target but never turns.
  arena.computer(UP, 2, 20);
  arena.player1(DOWN, 2, 3);
  srandom(4);
  // These are totals over the whole log, so the test relies on no search having been logged before
  // its first step.
  const int decisionsAfter[] = {1, 2, 3, 3, 4, 4};
  for (size_t i = 0; i < std::size(decisionsAfter); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    arena.step();
    EXPECT_EQ(static_cast<int>(turnLines().size()), decisionsAfter[i]);
  }
  // The substring covers rows 16 to 20: the head at 16 and four trail cells below it.
  EXPECT_EQ(arena.column(2).substr(16, 5), "^||||") << "straight up from row 20";
  // Four draws for four logged searches: each decision took exactly one value.
  EXPECT_EQ(drawnSince(4), 4);
}

// Two head-on computer bikes and a player bike, once with the generator as the process
// starts (never seeded, which is the sequence of seed 1) and once after srandom(1).
TEST(ComputerBike, TheSameScenarioMakesTheSameChoicesInEveryRun) {
  Arena arena(80, 24);
  const auto play = [&arena] {
    arena.buildBorder();
    arena.computer(RIGHT, 2, 12, 0, kBlue);
    arena.computer(LEFT, 77, 12, 0, kYellow);
    arena.player1(UP, 40, 20);
    std::vector<std::string> frames;
    for (int s = 0; s < 90; ++s) {
      arena.step();
      std::string frame;
      for (const std::string& line : arena.screen()) {
        frame += line + "\n";
      }
      frames.push_back(frame);
    }
    return frames;
  };
  // Has to run before anything in this test seeds or reads the generator, or it would no longer
  // show the process's starting sequence.
  const std::vector<std::string> first = play();
  // A copy, since removeAll clears the recorder's list that destroyed() refers to.
  const std::vector<int> firstDeaths = arena.destroyed();
  arena.removeAll();

  srandom(1);
  const std::vector<std::string> second = play();
  const std::vector<int> secondDeaths = arena.destroyed();
  // Guards against a comparison that would hold trivially because no choice depended on a draw. It
  // comes after the second run because it reseeds.
  EXPECT_GE(drawnSince(1), 2) << "the scenario should draw from the generator";

  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    // Stops at the first differing step, as later frames would mostly repeat the same difference.
    ASSERT_EQ(first[i], second[i]) << "step " << i + 1;
  }
  EXPECT_EQ(firstDeaths, secondDeaths);
}

// Direct questions to the nearest-bike search, on a 250 x 20 field without border, from
// a computer bike at (50, 10) heading right.
TEST(ComputerBike, TurnIntoEnemyAsksOnlyTheNearestBikeWithinTheBound) {
  enum Kind { PLAYER, COMPUTER };
  struct Other {
    Kind kind;
    Direction heading;
    Position at;
    bool marked;
  };
  struct Case {
    const char* what;
    std::vector<Other> others;
    // The answer of turnIntoEnemy: 0 for no cut, 1 for a turn to the bike's own left, 2 for its
    // right.
    int expected;
    // Indexes into others, in the order the search logs them: one entry each time a bike becomes
    // the nearest so far. Bikes at 30 and then 10 cells give {0, 1}; two at 10 cells give {0},
    // since a tie replaces nothing. At 100 cells nothing is logged, at 99 the bike is.
    std::vector<int> logged;
  };
  const Case cases[] = {
      {"no other bike", {}, 0, {}},
      {"the only bike 115 cells away", {{PLAYER, LEFT, Position(165, 10), false}}, 0, {}},
      {"the only bike 100 cells away", {{PLAYER, LEFT, Position(150, 10), false}}, 0, {}},
      {"the only bike 99 cells away, out of reach", {{PLAYER, LEFT, Position(149, 10), false}}, 0, {0}},
      {"a far bike and a near head-on one",
       {{PLAYER, LEFT, Position(165, 10), false}, {PLAYER, LEFT, Position(70, 10), false}},
       1,
       {1}},
      {"a nearer perpendicular bike hides a head-on one",
       {{PLAYER, LEFT, Position(80, 10), false}, {PLAYER, UP, Position(60, 10), false}},
       0,
       {0, 1}},
      {"a tie keeps the earlier, head-on",
       {{PLAYER, LEFT, Position(60, 10), false}, {PLAYER, UP, Position(40, 10), false}},
       1,
       {0}},
      {"a tie keeps the earlier, perpendicular",
       {{PLAYER, UP, Position(40, 10), false}, {PLAYER, LEFT, Position(60, 10), false}},
       0,
       {0}},
      {"a bike marked for deletion", {{PLAYER, LEFT, Position(60, 10), true}}, 1, {0}},
      {"a computer bike", {{COMPUTER, LEFT, Position(60, 10), false}}, 1, {0}},
      {"crossing its right", {{PLAYER, LEFT, Position(52, 14), false}}, 2, {0}},
  };
  Arena arena(250, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    arena.removeAll();
    BikeAI* const me = arena.computer(RIGHT, 50, 10);
    std::vector<Bike*> others;
    for (const Other& other : c.others) {
      // The cast gives both branches the type Bike*; BikePlayer* and BikeAI* do not convert to
      // each other.
      Bike* const bike = other.kind == PLAYER
                             ? static_cast<Bike*>(arena.player1(other.heading, other.at.getX(), other.at.getY()))
                             : arena.computer(other.heading, other.at.getX(), other.at.getY(), 0, kYellow);
      if (other.marked) {
        // Marking alone does not remove the bike: no update runs before the question, so the
        // search still finds it.
        Arena::world().markForDelete(bike);
      }
      others.push_back(bike);
    }
    // The log keeps growing from case to case, so only the lines added after this point are
    // compared.
    const size_t before = turnLines().size();
    EXPECT_EQ(me->turnIntoEnemy(), c.expected);
    const std::vector<std::string> lines = turnLines();
    std::vector<std::string> expectedLines;
    for (int index : c.logged) {
      expectedLines.push_back(turnLine(me, others[static_cast<size_t>(index)]));
    }
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()), expectedLines);
  }
}

TEST(ComputerBike, OtherBikesBeyondTheBoundMakeItGoStraightWithoutADraw) {
  Arena arena(250, 20);
  arena.computer(RIGHT, 5, 10);
  arena.player1(LEFT, 120, 10);
  // Row 130 is far below the field's last row, 19; a distance of 120 along a column does not fit
  // inside 20 rows.
  arena.player2(LEFT, 5, 130);
  srandom(5);
  // The gap to the first player bike shrinks from 115 to 111, 109 and 107 cells, so it stays
  // beyond the bound throughout.
  arena.steps(3);
  EXPECT_EQ(arena.row(10).substr(0, 10), "     ====>");
  EXPECT_EQ(drawnSince(5), 0);
  EXPECT_TRUE(turnLines().empty());
  // Player 1 goes from column 120 to 118, 117 and 116: one head and four trail cells.
  EXPECT_EQ(arena.countColor(kGreen), 5) << "the player bike and its trail";
}

}  // namespace

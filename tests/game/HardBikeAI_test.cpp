#include "HardBikeAI.h"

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
using arena::kBlue;
using arena::kRed;
using arena::nameOf;

HardBikeAI* hardBike(Direction heading, int x, int y) {
  return new HardBikeAI(heading, kBlue, Position(x, y), 0, 1.0F);
}

const HardBikeAI::Weighed& moveOf(const std::vector<HardBikeAI::Weighed>& moves, Direction direction) {
  for (const HardBikeAI::Weighed& move : moves) {
    if (move.direction == direction) {
      return move;
    }
  }
  ADD_FAILURE() << "no move " << nameOf(direction);
  return moves.front();
}

// One decision in a bordered field of 20 x 13 (free rows 1 to 11, free columns 1 to
// 18), with walls that make a pocket, made at the first step of a fresh hard bike.
TEST(HardComputerBike, LeavesADeadEndForTheOpenRoom) {
  struct Case {
    const char* what;
    Direction heading;
    Position start;
    std::vector<Position> walls;
    Direction expected;
    int pocket;  // the room of the move into the pocket
    Direction into;
  };
  // A pocket of two cells to the right of (5, 6): (6, 6) and (7, 6), closed by (8, 6)
  // and the walls above and below them.
  const std::vector<Position> pocketAhead = {Position(6, 5), Position(7, 5), Position(6, 7), Position(7, 7),
                                             Position(8, 6)};
  // A pocket of two cells above (5, 6): (5, 5) and (5, 4), closed by (5, 3).
  const std::vector<Position> pocketAbove = {Position(4, 5), Position(4, 4), Position(6, 5), Position(6, 4),
                                             Position(5, 3)};
  std::vector<Position> wallAheadPocketAbove = pocketAbove;
  wallAheadPocketAbove.push_back(Position(6, 6));
  const Case cases[] = {
      {"a dead end ahead: its left, the first of two equal rooms", RIGHT, Position(5, 6), pocketAhead, UP, 2, RIGHT},
      {"a dead end on its left: straight on", RIGHT, Position(5, 6), pocketAbove, RIGHT, 2, UP},
      {"a wall ahead and a dead end on its left: its right", RIGHT, Position(5, 6), wallAheadPocketAbove, DOWN, 2,
       UP},
      {"heading down into a dead end: its left, the screen's right", DOWN, Position(5, 3),
       {Position(4, 4), Position(4, 5), Position(6, 4), Position(6, 5), Position(5, 6)}, RIGHT, 2, DOWN},
  };
  Arena arena(20, 13);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    arena.removeAll();
    arena.buildBorder();
    for (const Position& at : c.walls) {
      arena.wall(at.getX(), at.getY());
    }
    HardBikeAI* const bike = hardBike(c.heading, c.start.getX(), c.start.getY());
    const std::vector<HardBikeAI::Weighed> moves = bike->weighMoves();
    ASSERT_EQ(moves.size(), 3U);
    EXPECT_EQ(moves[0].direction, c.heading) << "ahead, left, right";
    EXPECT_EQ(moveOf(moves, c.into).room, c.pocket);
    EXPECT_EQ(moveOf(moves, c.expected).room, 18 * 11 - 1 - static_cast<int>(c.walls.size()) - c.pocket)
        << "the field's free cells but the bike's, the walls' and the pocket's";
    EXPECT_EQ(moveOf(moves, c.expected).rivalLead, 0) << "no rival";
    arena.step();
    EXPECT_EQ(nameOf(bike->getDirection()), std::string(nameOf(c.expected)));
  }
}

// In an open field every move keeps nearly the same room; the one toward the rival
// leaves it the smallest lead in the race for the free cells.
TEST(HardComputerBike, AmongNearEqualsCutsTheRivalOff) {
  struct Case {
    const char* what;
    Direction heading;
    Position start;
    Position rival;
    Direction rivalHeading;
    Direction expected;
  };
  const Case cases[] = {
      {"the rival to the right, both heading up", UP, Position(10, 6), Position(20, 6), UP, RIGHT},
      {"the rival to the left, both heading up", UP, Position(20, 6), Position(10, 6), UP, LEFT},
      {"the rival below, heading right", RIGHT, Position(6, 2), Position(6, 9), RIGHT, DOWN},
  };
  Arena arena(32, 12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    arena.removeAll();
    arena.buildBorder();
    HardBikeAI* const bike = hardBike(c.heading, c.start.getX(), c.start.getY());
    arena.computer(c.rivalHeading, c.rival.getX(), c.rival.getY(), 0, kRed);
    const std::vector<HardBikeAI::Weighed> moves = bike->weighMoves();
    ASSERT_EQ(moves.size(), 3U);
    const HardBikeAI::Weighed& cut = moveOf(moves, c.expected);
    for (const HardBikeAI::Weighed& move : moves) {
      SCOPED_TRACE(nameOf(move.direction));
      EXPECT_GT(move.room, 0);
      EXPECT_GT(move.spare, 0) << "the rival is far from every move";
      if (move.direction != c.expected) {
        EXPECT_LT(cut.rivalLead, move.rivalLead);
        EXPECT_GE(move.room * 8, cut.room * 7) << "near-equal rooms";
      }
    }
    EXPECT_EQ(nameOf(HardBikeAI::choose(moves)), std::string(nameOf(c.expected)));
  }
}

// The choice among weighed moves (ahead, left, right): the most room, near-equals by the
// rival's share, a move clear of the rival over one within its reach.
TEST(HardComputerBike, ChoosesByRoomThenTheRivalsLeadThenClearance) {
  using W = HardBikeAI::Weighed;
  struct Case {
    const char* what;
    std::vector<W> moves;
    Direction expected;
  };
  const Case cases[] = {
      {"no rival: the most room", {{UP, 10, 6, 6, 0}, {LEFT, 300, 6, 6, 0}, {RIGHT, 299, 6, 6, 0}}, LEFT},
      {"no rival, equal rooms: the earlier move", {{UP, 300, 6, 6, 0}, {LEFT, 300, 6, 6, 0}, {RIGHT, 300, 6, 6, 0}},
       UP},
      {"near-equals: the rival's smallest lead",
       {{UP, 300, 6, 6, 120}, {LEFT, 290, 6, 6, -80}, {RIGHT, 300, 6, 6, 100}}, LEFT},
      {"a much smaller room does not count however much it cuts",
       {{UP, 300, 6, 6, 120}, {LEFT, 100, 6, 6, 10}, {RIGHT, 40, 6, 6, 0}}, UP},
      {"the rival's reach: the clear near-equal",
       {{UP, 300, 0, 0, 10}, {LEFT, 300, 2, 2, 150}, {RIGHT, 300, -1, -1, 5}}, LEFT},
      {"every near-equal within reach: a clear move of half the room",
       {{UP, 300, 0, 0, 10}, {LEFT, 150, 2, 2, 150}, {RIGHT, 300, -1, -1, 5}}, LEFT},
      {"every near-equal within reach and no clear move half as roomy: the most steps to spare",
       {{UP, 300, 0, 1, 10}, {LEFT, 149, 2, 2, 150}, {RIGHT, 300, 0, 0, 5}}, UP},
      {"every move crashes: straight on", {{DOWN, 0, 6, 6, 3}, {RIGHT, 0, 6, 6, 1}, {LEFT, 0, 6, 6, 2}}, DOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(nameOf(HardBikeAI::choose(c.moves)), std::string(nameOf(c.expected)));
  }
}

// Bikes that meet both crash: the hard bike does not go where the rival could come. The
// world moves its bikes in the order they were made, so a rival made after the hard bike
// that comes onto the hard bike's cell in the step it leaves runs into the wall left
// there; one made before it runs into the bike.
TEST(HardComputerBike, KeepsOutOfTheRivalsWayWhereItHasRoom) {
  struct Case {
    const char* what;
    bool rivalMadeFirst;
    int upSpare;  // up, the bike leaves (10, 7) two steps on, when the rival may be there
  };
  const Case cases[] = {
      {"the rival moves first: it would come onto the bike still on (10, 7)", true, 0},
      {"the rival moves after the bike: it would run into the wall on (10, 7)", false, 1},
  };
  Arena arena(32, 12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    arena.removeAll();
    arena.buildBorder();
    // The rival heads left along row 7, two cells from the hard bike, which heads up.
    if (c.rivalMadeFirst) {
      arena.computer(LEFT, 12, 7, 0, kRed);
    }
    HardBikeAI* const bike = hardBike(UP, 10, 7);
    if (!c.rivalMadeFirst) {
      arena.computer(LEFT, 12, 7, 0, kRed);
    }
    const std::vector<HardBikeAI::Weighed> moves = bike->weighMoves();
    EXPECT_EQ(moveOf(moves, UP).spare, c.upSpare);
    EXPECT_LE(moveOf(moves, RIGHT).spare, 0) << "(11, 7) is next to the rival";
    EXPECT_GT(moveOf(moves, LEFT).spare, 0) << "along the row the bike leaves at once, away from the rival";
    for (const HardBikeAI::Weighed& move : moves) {
      EXPECT_GT(move.room, 250) << nameOf(move.direction);
    }
    const Direction chosen = HardBikeAI::choose(moves);
    EXPECT_NE(nameOf(chosen), std::string("RIGHT"));
    if (c.rivalMadeFirst) {
      EXPECT_EQ(nameOf(chosen), std::string("LEFT")) << "the only move clear of the rival";
    }
  }
}

// A rival that moves before the hard bike may come onto the move's cell in the step the
// bike would leave it. In close quarters the bike counts that stay; in a world of more
// cells it does not, and a rival moving after it runs into its wall as it leaves.
TEST(HardComputerBike, InCloseQuartersCountsItsStayOnTheMovesCell) {
  struct Case {
    const char* what;
    int worldColumns;
    int worldRows;
    bool rivalMadeFirst;
    int upSpare;
  };
  const Case cases[] = {
      {"close quarters, the rival first: it is on (10, 6) a step before the bike leaves", 32, 12, true, 0},
      {"close quarters, the rival after the bike: it runs into the wall", 32, 12, false, 1},
      {"a world of 4000 cells, the rival first: only the bike's coming onto (10, 6) counts", 80, 50, true, 1},
  };
  Arena arena(32, 12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    arena.removeAll();
    arena.buildBorder();
    Arena::world().setBoundry(Box(Position(0, 0), c.worldColumns, c.worldRows));
    // The rival heads left along row 6, three cells from (10, 6), where the hard bike
    // comes two steps on by heading up; it could leave it a step after that.
    if (c.rivalMadeFirst) {
      arena.computer(LEFT, 13, 6, 0, kRed);
    }
    HardBikeAI* const bike = hardBike(UP, 10, 7);
    if (!c.rivalMadeFirst) {
      arena.computer(LEFT, 13, 6, 0, kRed);
    }
    const std::vector<HardBikeAI::Weighed> moves = bike->weighMoves();
    EXPECT_EQ(moveOf(moves, UP).spare, c.upSpare);
    EXPECT_EQ(moveOf(moves, UP).spareOnCell, c.upSpare);
    EXPECT_GT(moveOf(moves, LEFT).spare, 0) << "away from the rival along the row";
  }
}

// The hard bike draws no random number, and logs one line per decision; a standard bike
// facing the same rival draws.
TEST(HardComputerBike, DrawsNothingAndLogsEachDecision) {
  Arena arena(40, 12);
  arena.buildBorder();
  HardBikeAI* const bike = hardBike(RIGHT, 3, 6);
  // Head-on along the row: a standard bike would draw at every decision.
  arena.player1(LEFT, 30, 6);
  srandom(5);
  const long first = random();
  srandom(5);
  arena.steps(6);
  EXPECT_EQ(random(), first) << "nothing drawn";
  int decisions = 0;
  const std::string prefix = harness::logLine("HardBikeAI::decide", "ME: " + std::to_string(bike->getUID()) + " ROOM ");
  for (const std::string& line : harness::logLines()) {
    decisions += line.rfind(prefix, 0) == 0 ? 1 : 0;
  }
  // A decision per cell entered: at most one a step, at least one every second step.
  EXPECT_GE(decisions, 3);
  EXPECT_LE(decisions, 6);
  const std::vector<std::string> lines = harness::logLines();
  const std::string search = harness::logLine("BikeAI::turn", "");
  EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                           [&search](const std::string& line) { return line.rfind(search, 0) == 0; }))
      << "the standard bike's search is not run";
}

}  // namespace

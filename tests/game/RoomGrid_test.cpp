#include "RoomGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace brimstack;

namespace {

// A grid drawn as rows of text: '#' a taken cell, anything else a free one; the area's
// corner at (2, 1), so that the tests also see the area's offset.
RoomGrid gridOf(const std::vector<std::string>& rows) {
  const int width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
  RoomGrid grid(Box(Position(2, 1), width, static_cast<int>(rows.size())));
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
    for (int x = 0; x < width; ++x) {
      if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#') {
        grid.take(Position(2 + x, 1 + y));
      }
    }
  }
  return grid;
}

const std::vector<std::string> kTwoRooms = {
    "......#...",  // a room of 6 x 3 on the left, one of 3 x 3 on the right,
    "......#...",  // joined by nothing
    "......#...",
};

TEST(RoomGrid, CountsTheCellsReachableUpToTheBound) {
  const RoomGrid grid = gridOf(kTwoRooms);
  struct Case {
    const char* what;
    Position start;
    int bound;
    int room;
  };
  const Case cases[] = {
      {"the left room", Position(2, 1), 1000, 18},
      {"the right room", Position(11, 3), 1000, 9},
      {"bounded", Position(2, 1), 5, 5},
      {"a bound of one", Position(2, 1), 1, 1},
      {"no bound", Position(2, 1), 0, 0},
      {"a taken cell", Position(8, 2), 1000, 0},
      {"left of the area", Position(1, 1), 1000, 0},
      {"right of the area", Position(12, 1), 1000, 0},
      {"above the area", Position(3, 0), 1000, 0},
      {"below the area", Position(3, 4), 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(grid.roomFrom(c.start, c.bound), c.room);
  }
  EXPECT_FALSE(grid.isFree(Position(8, 1)));
  EXPECT_TRUE(grid.isFree(Position(9, 1)));
  EXPECT_FALSE(grid.isFree(Position(-5, -5)));
}

TEST(RoomGrid, StepsBetweenGoAroundTakenCellsAndMayEndOnOne) {
  const RoomGrid grid = gridOf({
      "....",
      ".##.",
      "....",
  });
  struct Case {
    const char* what;
    Position from;
    Position to;
    int limit;
    int steps;
  };
  const Case cases[] = {
      {"the same cell", Position(2, 1), Position(2, 1), 5, 0},
      {"along the row", Position(2, 1), Position(5, 1), 5, 3},
      {"around the wall", Position(3, 1), Position(3, 3), 5, 4},
      {"onto a taken cell", Position(3, 1), Position(3, 2), 5, 1},
      {"from a taken cell", Position(3, 2), Position(2, 2), 5, 1},
      {"beyond the limit", Position(3, 1), Position(3, 3), 3, -1},
      {"outside the area", Position(3, 1), Position(9, 9), 50, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(grid.stepsBetween(c.from, c.to, c.limit), c.steps);
  }
}

TEST(RoomGrid, ARaceGivesEachCellToTheBikeThatGetsThereFirst) {
  // A row of 8 free cells and the rival on the taken one after them; the first bike
  // moves into cell 0 now. Cell k is k + 1 moves from it and 8 - k from the rival:
  // cells 0 to 3 are the first bike's, 4 to 7 the rival's.
  const RoomGrid row = gridOf({"........#"});
  const RoomGrid::Shares shares = row.race(Position(2, 1), Position(10, 1), 100);
  EXPECT_EQ(shares.mine, 4);
  EXPECT_EQ(shares.theirs, 4);

  // Apart: each gets its own room, whatever the distances.
  const RoomGrid rooms = gridOf(kTwoRooms);
  const RoomGrid::Shares apart = rooms.race(Position(2, 1), Position(11, 3), 1000);
  EXPECT_EQ(apart.mine, 18);
  EXPECT_EQ(apart.theirs, 8) << "the rival's own cell is not one it races for";

  const RoomGrid::Shares bounded = rooms.race(Position(2, 1), Position(11, 3), 10);
  EXPECT_EQ(bounded.mine + bounded.theirs, 10);

  // The same distance from both: nobody's.
  const RoomGrid open = gridOf({"....."});
  const RoomGrid::Shares tied = open.race(Position(3, 1), Position(6, 1), 100);
  EXPECT_EQ(tied.mine, 2) << "cells 0 and 1";
  EXPECT_EQ(tied.theirs, 1) << "cell 3; cell 2 is a move from each";

  // Moving next to the rival: the cell is a tie, and so is all that lies past it.
  const RoomGrid::Shares adjacent = open.race(Position(5, 1), Position(6, 1), 100);
  EXPECT_EQ(adjacent.mine, 0);
  EXPECT_EQ(adjacent.theirs, 0);
}

}  // namespace

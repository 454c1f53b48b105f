#include "Wall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "Arena.h"
#include "Harness.h"

using namespace brimstack;

namespace {

using arena::Arena;
using arena::kGreen;
using arena::kWhite;

class WallTest : public testing::Test {
 protected:
  Arena arena{80, 24};

  // The frames, counted from 1, on which the cell showed the character.
  std::vector<int> framesShowing(int x, int y, char ch, int frames) {
    std::vector<int> shown;
    for (int frame = 1; frame <= frames; ++frame) {
      arena.step();
      if (arena.charAt(x, y) == ch) {
        shown.push_back(frame);
      }
    }
    return shown;
  }
};

std::vector<int> oneTo(int last) {
  std::vector<int> frames;
  for (int frame = 1; frame <= last; ++frame) {
    frames.push_back(frame);
  }
  return frames;
}

// The first wall of a bike heading right from (1, 5) is laid on (1, 5) in the first
// step's update; it counts down on the step events that follow and is deleted in the
// update of the step whose event ran it out, so it is on screen for exactly its
// lifetime in frames.
TEST_F(WallTest, WallIsDrawnOnAsManyFramesAsItsLifetimeAtMostEighty) {
  struct Case {
    int lifetime;
    int frames;
  };
  const Case cases[] = {{1, 1}, {2, 2}, {7, 7}, {80, 80}, {81, 80}, {500, 80}, {INT_MAX, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE("lifetime " + std::to_string(c.lifetime));
    arena.removeAll();
    arena.player1(RIGHT, 1, 5, c.lifetime);
    EXPECT_EQ(framesShowing(1, 5, '=', 100), oneTo(c.frames));
  }
}

// Along a row a bike lays a wall every step, so its trail is as long as the lifetime;
// along a column only every second step, so the trail is half as long.
TEST_F(WallTest, TrailFadesFromItsFarEnd) {
  arena.player1(RIGHT, 1, 5, 5);
  arena.player2(UP, 40, 22, 6);
  arena.steps(20);
  EXPECT_EQ(arena.row(5), std::string(17, ' ') + "=====>" + std::string(57, ' '));
  EXPECT_EQ(arena.column(40), std::string(11, ' ') + "^|||" + std::string(9, ' '));
}

TEST_F(WallTest, BorderWallIsAWhiteHashAndATrailWallTakesItsBikesColour) {
  arena.wall(3, 2);
  std::vector<Bike*> bikes;
  for (int color = 1; color <= 7; ++color) {
    bikes.push_back(new Bike(RIGHT, color, Position(10, 2 + color), 1.0F));
  }
  // A wall that its bike gave no character of its own.
  new Wall(bikes[0], Position(30, 20), 5);
  arena.step();

  harness::Cell cell = arena.cellAt(3, 2);
  EXPECT_EQ(cell.ch, '#');
  EXPECT_EQ(cell.pair, kWhite);
  EXPECT_TRUE(cell.bold);
  for (int color = 1; color <= 7; ++color) {
    SCOPED_TRACE("colour " + std::to_string(color));
    cell = arena.cellAt(10, 2 + color);
    EXPECT_EQ(cell.ch, '=');
    EXPECT_EQ(cell.pair, color);
    EXPECT_TRUE(cell.bold);
  }
  cell = arena.cellAt(30, 20);
  EXPECT_EQ(cell.ch, '#');
  EXPECT_EQ(cell.pair, 1);
}

// However long an endless wall stands, its count stays defined: it stops at a floor
// (and a count already below the floor is left alone) instead of running on down.
TEST_F(WallTest, EndlessWallStaysAndItsCountStopsAtAFloor) {
  const int lifetimes[] = {0, -1, -MAX_WALL_LIFETIME, -MAX_WALL_LIFETIME - 1, INT_MIN};
  std::vector<Wall*> walls;
  for (size_t i = 0; i < std::size(lifetimes); ++i) {
    walls.push_back(new Wall(nullptr, Position(5 + static_cast<int>(i), 5), lifetimes[i]));
  }
  arena.steps(300);
  for (size_t i = 0; i < walls.size(); ++i) {
    SCOPED_TRACE("lifetime " + std::to_string(lifetimes[i]));
    EXPECT_EQ(arena.charAt(5 + static_cast<int>(i), 5), '#');
    EXPECT_GE(walls[i]->getLifetime(), std::min(lifetimes[i], -MAX_WALL_LIFETIME));
  }
}

// With lifetime 0 the trail never fades, for longer than any timed wall lives, until
// the bike is destroyed: then the whole trail goes in the update that deletes the bike.
TEST(EndlessTrail, StaysUntilItsBikeDiesThenVanishesInTheSameUpdate) {
  constexpr int kWidth = 250;
  constexpr int kHeight = 24;
  Arena arena(kWidth, kHeight);
  arena.buildBorder();
  arena.player1(RIGHT, 2, 5, 0);

  // From column 2 the bike reaches column 248 in step 245 and runs into the border in
  // step 246.
  constexpr int kCrashStep = 246;
  for (int frame = 1; frame <= kCrashStep; ++frame) {
    arena.step();
    ASSERT_EQ(arena.charAt(2, 5), '=') << "frame " << frame;
  }
  EXPECT_EQ(arena.charAt(248, 5), '>');
  EXPECT_EQ(arena.countColor(kGreen), 247) << "walls on 2 to 247, and the bike";
  EXPECT_TRUE(arena.destroyed().empty());

  arena.step();
  EXPECT_EQ(arena.destroyed(), std::vector<int>{kGreen});
  EXPECT_EQ(arena.countColor(kGreen), 0);
  EXPECT_EQ(arena.countColor(kWhite), 2 * kWidth + 2 * kHeight - 4);
  EXPECT_EQ(Arena::countType("wall"), 2 * kWidth + 2 * kHeight);
}

}  // namespace

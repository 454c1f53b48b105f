#include "BikePlayer.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Arena.h"
#include <brimstack/EventKeyboard.h>
#include "Harness.h"

using namespace brimstack;

namespace {

using arena::Arena;
using arena::firstMoveFrom;
using arena::glyphOf;
using arena::kGreen;
using arena::kRed;

constexpr int kWidth = 20;
constexpr int kHeight = 12;

class PlayerBike : public testing::Test {
 protected:
  Arena arena{kWidth, kHeight};

  // After the first step of a fresh bike: its arrow on the cell it moved to, and on the
  // cell it left a '+' if it turned there, else the wall of its axis.
  void expectFirstMove(const char* who, Position start, Direction before, Direction after, int color) {
    SCOPED_TRACE(std::string(who) + " heading " + arena::nameOf(after));
    const Position moved = firstMoveFrom(start, after);
    const harness::Cell bike = arena.cellAt(moved.getX(), moved.getY());
    EXPECT_EQ(bike.ch, glyphOf(after));
    EXPECT_EQ(bike.pair, color);
    EXPECT_EQ(arena.charAt(start), arena::wallLeftOn(before, after));
  }
};

// Both bikes see every key; each answers only to its own keys, takes them as absolute
// headings, and ignores the one that would reverse it.
TEST_F(PlayerBike, EachKeyTurnsOnlyItsOwnBikeAndNeverBackwards) {
  struct Case {
    const char* key;
    int code;
    Direction player1Before;
    Direction player2Before;
    Direction player1After;
    Direction player2After;
  };
  const Case cases[] = {
      {"up arrow", KEY_UP, RIGHT, LEFT, UP, LEFT},
      {"down arrow", KEY_DOWN, RIGHT, LEFT, DOWN, LEFT},
      {"right arrow, the current heading", KEY_RIGHT, RIGHT, LEFT, RIGHT, LEFT},
      {"left arrow, the reverse", KEY_LEFT, RIGHT, LEFT, RIGHT, LEFT},
      {"down arrow, the reverse", KEY_DOWN, UP, DOWN, UP, DOWN},
      {"up arrow, the reverse", KEY_UP, DOWN, UP, DOWN, UP},
      {"right arrow, the reverse", KEY_RIGHT, LEFT, RIGHT, LEFT, RIGHT},
      {"left arrow", KEY_LEFT, UP, DOWN, LEFT, DOWN},
      {"right arrow", KEY_RIGHT, UP, DOWN, RIGHT, DOWN},
      {"w", 'w', RIGHT, LEFT, RIGHT, UP},
      {"s", 's', RIGHT, LEFT, RIGHT, DOWN},
      {"a, the current heading", 'a', RIGHT, LEFT, RIGHT, LEFT},
      {"d, the reverse", 'd', RIGHT, LEFT, RIGHT, LEFT},
      {"s, the reverse", 's', DOWN, UP, DOWN, UP},
      {"w, the reverse", 'w', UP, DOWN, UP, DOWN},
      {"a, the reverse", 'a', LEFT, RIGHT, LEFT, RIGHT},
      {"a", 'a', UP, DOWN, UP, LEFT},
      {"d", 'd', UP, DOWN, UP, RIGHT},
      {"W", 'W', RIGHT, LEFT, RIGHT, LEFT},
      {"S", 'S', RIGHT, LEFT, RIGHT, LEFT},
      {"A", 'A', RIGHT, UP, RIGHT, UP},
      {"D", 'D', RIGHT, UP, RIGHT, UP},
      {"x", 'x', RIGHT, UP, RIGHT, UP},
  };
  const Position start1(5, 3);
  const Position start2(14, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    arena.removeAll();
    arena.player1(c.player1Before, start1.getX(), start1.getY());
    arena.player2(c.player2Before, start2.getX(), start2.getY());
    arena.press(c.code);
    arena.step();
    expectFirstMove("player 1", start1, c.player1Before, c.player1After, kGreen);
    expectFirstMove("player 2", start2, c.player2Before, c.player2After, kRed);
  }
}

// A key that names the reverse of the direction the bike last moved in is ignored as
// well as the reverse of its heading: heading right, a turn and then left before the
// bike has moved on would send it back into the wall it has just left.
TEST_F(PlayerBike, ATurnThenTheReverseOfTheLastMoveBeforeTheBikeHasMovedOnIsIgnored) {
  struct Case {
    const char* keys;
    int turn;
    int reverse;
    Direction heading;
    int rowEntered;
  };
  const Case cases[] = {
      {"up, then left", KEY_UP, KEY_LEFT, UP, 5},
      {"down, then left", KEY_DOWN, KEY_LEFT, DOWN, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    arena.removeAll();
    // Two cells up first, so that the next move along the column is a whole step away.
    BikePlayer* const bike = arena.player1(UP, 10, 8, 0);
    arena.steps(2);
    arena.press(KEY_RIGHT);
    arena.steps(2);
    ASSERT_EQ(arena.row(6), "          +==>      ");

    arena.press(c.turn);
    arena.step();
    EXPECT_EQ(arena.charAt(13, 6), glyphOf(c.heading)) << "the bike turned without moving";

    arena.press(c.reverse);
    arena.step();
    EXPECT_EQ(bike->getDirection(), c.heading);
    EXPECT_EQ(arena.charAt(13, c.rowEntered), glyphOf(c.heading)) << "the bike moved on in its new heading";
    EXPECT_EQ(arena.row(6), "          +==+      ") << "the corner where it turned";

    arena.steps(2);
    EXPECT_TRUE(arena.destroyed().empty());
    EXPECT_EQ(arena.countColor(kGreen), Arena::countType("wall") + 1);
  }
}

// A bike that has not moved yet counts its starting heading as the direction of its
// last move.
TEST_F(PlayerBike, BeforeItsFirstMoveTheReverseOfTheStartingHeadingIsIgnoredAfterATurn) {
  struct Case {
    const char* keys;
    Player player;
    Direction start;
    int turn;
    int reverse;
    Direction heading;
  };
  const Case cases[] = {
      {"player 1 heading right: up, then left", PLAYER1, RIGHT, KEY_UP, KEY_LEFT, UP},
      {"player 1 heading right: down, then left", PLAYER1, RIGHT, KEY_DOWN, KEY_LEFT, DOWN},
      {"player 2 heading left: s, then d", PLAYER2, LEFT, 's', 'd', DOWN},
      {"player 2 heading left: w, then d", PLAYER2, LEFT, 'w', 'd', UP},
      {"player 2 heading left: w, then a", PLAYER2, LEFT, 'w', 'a', LEFT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    arena.removeAll();
    BikePlayer* const bike = c.player == PLAYER1 ? arena.player1(c.start, 10, 6) : arena.player2(c.start, 10, 6);
    for (int code : {c.turn, c.reverse}) {
      EventKeyboard key;
      key.setKey(code);
      bike->handleInput(&key);
    }
    EXPECT_EQ(bike->getDirection(), c.heading);
    arena.step();
    const Position moved = firstMoveFrom(Position(10, 6), c.heading);
    EXPECT_EQ(arena.charAt(moved), glyphOf(c.heading));
    EXPECT_EQ(arena.charAt(10, 6), arena::wallLeftOn(c.start, c.heading));
  }
}

// Keys that come in one step follow the rules they follow over two: a key for the reverse
// of the heading, or of the last move, is ignored. Both players' keys may come mixed in
// that step. The bikes then keep their headings, which a key left over for a later step
// would have changed.
TEST_F(PlayerBike, KeysThatComeInOneStepAreTakenInOrderByTheSameReverseRules) {
  struct Case {
    const char* keys;
    bool movedFirst;  // two steps along the starting heading before the keys
    std::initializer_list<int> codes;
    Direction player1After;
    Direction player2After;
  };
  const Case cases[] = {
      {"up, left before the first move", false, {KEY_UP, KEY_LEFT}, UP, LEFT},
      {"down, left before the first move", false, {KEY_DOWN, KEY_LEFT}, DOWN, LEFT},
      {"up, left", true, {KEY_UP, KEY_LEFT}, UP, LEFT},
      {"up, down", true, {KEY_UP, KEY_DOWN}, UP, LEFT},
      {"s, d before the first move", false, {'s', 'd'}, RIGHT, DOWN},
      {"w, d", true, {'w', 'd'}, RIGHT, UP},
      {"both players, mixed", false, {KEY_UP, 'w', KEY_LEFT, 'd'}, UP, UP},
      {"both players, each turning twice", true, {'s', KEY_DOWN, 'a', KEY_RIGHT}, RIGHT, LEFT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    arena.removeAll();
    BikePlayer* const player1 = arena.player1(RIGHT, 4, 5);
    BikePlayer* const player2 = arena.player2(LEFT, 15, 7);
    if (c.movedFirst) {
      arena.steps(2);
    }
    arena.press(c.codes);
    arena.step();
    EXPECT_EQ(player1->getDirection(), c.player1After);
    EXPECT_EQ(player2->getDirection(), c.player2After);
    arena.steps(3);
    EXPECT_EQ(player1->getDirection(), c.player1After) << "no key was left over";
    EXPECT_EQ(player2->getDirection(), c.player2After) << "no key was left over";
    EXPECT_TRUE(arena.destroyed().empty()) << "neither bike turned back into its trail";
  }
}

TEST_F(PlayerBike, ACrashedPlayerBikeGoesWithItsTrailAndLogsItsEndBeforeTheBikes) {
  arena.buildBorder();
  arena.player1(RIGHT, 12, 5, 0);
  arena.steps(6);
  ASSERT_TRUE(arena.destroyed().empty());
  arena.step();
  EXPECT_EQ(arena.destroyed(), std::vector<int>{kGreen});
  EXPECT_EQ(arena.countColor(kGreen), 0);
  EXPECT_EQ(Arena::countType("wall"), 2 * kWidth + 2 * kHeight) << "only the border is left";

  const std::vector<std::string> log = harness::logLines();
  const auto player = std::find(log.begin(), log.end(), harness::logLine("BikePlayer::~BikePlayer", "go away"));
  const auto bike = std::find(log.begin(), log.end(), harness::logLine("Bike::~Bike", "go away"));
  ASSERT_NE(player, log.end());
  ASSERT_NE(bike, log.end());
  EXPECT_LT(player, bike);
  EXPECT_EQ(harness::countLogLines("BikePlayer::cons", "inside bikePlayer"), 1);
}

}  // namespace

/*
 * Checks the small value types Position and Box, the two box intersection functions, the
 * comparison of positions and the conversion of int to text. The box cases sit in one table that
 * is run through binb and boxIntersectsBox in both argument orders, so the two functions have to
 * agree and be symmetric. Two tests also read the log through the harness, because setXY writes a
 * line and the single setters must not.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include <brimstack/Box.h>
#include "Harness.h"
#include <brimstack/Position.h>
#include <brimstack/Utility.h>

using namespace brimstack;

namespace {

TEST(Geometry, ConstructorsTakeXThenYAndCornerThenHorizontalThenVertical) {
  const Position origin;
  EXPECT_EQ(origin.getX(), 0);
  EXPECT_EQ(origin.getY(), 0);
  const Position cell(3, -8);
  EXPECT_EQ(cell.getX(), 3);
  EXPECT_EQ(cell.getY(), -8);

  const Box empty;
  EXPECT_EQ(empty.getCorner().getX(), 0);
  EXPECT_EQ(empty.getCorner().getY(), 0);
  EXPECT_EQ(empty.getHorizontal(), 0);
  EXPECT_EQ(empty.getVertical(), 0);
  const Box box(Position(4, 5), 80, 24);
  EXPECT_EQ(box.getCorner().getX(), 4);
  EXPECT_EQ(box.getCorner().getY(), 5);
  EXPECT_EQ(box.getHorizontal(), 80);
  EXPECT_EQ(box.getVertical(), 24);
}

TEST(Geometry, SetXYMovesAndLogsNewPairThenPreviousPair) {
  Position position(1, 2);
  position.setXY(7, 9);
  EXPECT_EQ(position.getX(), 7);
  EXPECT_EQ(position.getY(), 9);
  EXPECT_EQ(harness::countLogLines("Position::setXY()", "setting pos to (7 9) from (1 2)"), 1);
}

TEST(Geometry, SingleCoordinateSettersLogNothing) {
  // The whole log is compared, so neither the constructor nor the two setters may add anything to
  // it.
  const std::string before = harness::logText();
  Position position(1, 2);
  position.setX(-4);
  position.setY(6);
  EXPECT_EQ(position.getX(), -4);
  EXPECT_EQ(position.getY(), 6);
  EXPECT_EQ(harness::logText(), before);
}

struct BoxCase {
  const char* name;
  Box a;
  Box b;
  bool intersect;
};

// Shortens the table below; the arguments are x, y, horizontal, vertical.
Box box(int x, int y, int horizontal, int vertical) { return Box(Position(x, y), horizontal, vertical); }

// Far edges are inclusive: a box covers its corner through corner plus extent on each axis. box(0,
// 0, 5, 5) spans 0 to 5, so it meets a box at 5 but not one at 6, and an extent of 0 still covers
// one cell. In the last case INT_MAX - 5 + 10 does not fit in an int, so the far edge must not be
// computed in plain int.
const BoxCase kBoxCases[] = {
    {"share the far corner cell", box(0, 0, 5, 5), box(5, 5, 1, 1), true},
    {"one column beyond the far edge", box(0, 0, 5, 5), box(6, 0, 1, 1), false},
    {"one row beyond the far edge", box(0, 0, 5, 5), box(0, 6, 1, 1), false},
    {"neighbouring one-cell columns touch", box(3, 3, 1, 1), box(4, 3, 1, 1), true},
    {"touch at a corner only", box(0, 0, 2, 2), box(2, -2, 2, 2), true},
    {"overlap in x but apart in y", box(0, 0, 10, 1), box(3, 5, 1, 1), false},
    {"overlap in y but apart in x", box(0, 0, 1, 10), box(5, 3, 1, 1), false},
    {"zero extents at the same corner", box(2, 2, 0, 0), box(2, 2, 0, 0), true},
    {"zero extents in neighbouring columns", box(2, 2, 0, 0), box(3, 2, 0, 0), false},
    {"zero extent point on the edge of a box", box(4, 1, 0, 0), box(0, 0, 4, 4), true},
    {"wholly inside", box(0, 0, 20, 20), box(5, 6, 2, 3), true},
    {"crossing without a corner inside the other", box(0, 4, 10, 1), box(4, 0, 1, 10), true},
    {"negative coordinates", box(-5, -5, 2, 2), box(-3, -3, 0, 0), true},
    {"negative coordinates apart", box(-5, -5, 2, 2), box(-2, -5, 0, 0), false},
    {"extent running past the largest int still covers its cells", box(INT_MAX - 5, 0, 10, 0),
     box(INT_MAX - 2, 0, 0, 0), true},
};

TEST(Geometry, BoxIntersectionTableInBothArgumentOrders) {
  const Utility& utility = Utility::getInstance();
  for (const BoxCase& c : kBoxCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(binb(c.a, c.b), c.intersect);
    EXPECT_EQ(binb(c.b, c.a), c.intersect);
    EXPECT_EQ(utility.boxIntersectsBox(c.a, c.b), c.intersect);
    EXPECT_EQ(utility.boxIntersectsBox(c.b, c.a), c.intersect);
  }
}

TEST(Geometry, PositionsIntersectOnlyWhenBothCoordinatesAreEqual) {
  const Utility& utility = Utility::getInstance();
  EXPECT_TRUE(utility.positionsIntersect(Position(3, 4), Position(3, 4)));
  // The same two numbers swapped, so comparing x with y or only their sum would fail.
  EXPECT_FALSE(utility.positionsIntersect(Position(3, 4), Position(4, 3)));
  EXPECT_FALSE(utility.positionsIntersect(Position(3, 4), Position(3, 5)));
  EXPECT_FALSE(utility.positionsIntersect(Position(3, 4), Position(2, 4)));
}

TEST(Geometry, IntToStringIsPlainDecimal) {
  // Zero still needs one digit, and INT_MIN has no positive counterpart in int, so a conversion
  // that negates first would overflow.
  const struct {
    int value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-1, "-1"},
      {7, "7"},
      {42, "42"},
      {-305, "-305"},
      {1000000, "1000000"},
      {INT_MAX, "2147483647"},
      {INT_MIN, "-2147483648"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Utility::getInstance().intToString(c.value), c.text);
  }
}

}  // namespace

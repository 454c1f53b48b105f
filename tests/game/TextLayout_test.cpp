/*
 * Checks the bookkeeping that keeps the texts of one screen apart, without drawing anything. A
 * TextLayout remembers the spans already taken, so the order of calls within a test matters: a
 * successful reserve, claim or reserveMoved narrows what later calls can get, while a refused one
 * leaves the room as it was.
 */
#include "TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A span is column, row and length, so {0, 2, 4} covers cells 0 to 3 and leaves cell 4 blank
// before the text at 5.
struct SpanCase {
  const char* name;
  TextSpan span;
  bool room;
};

// On a 20 x 5 screen that holds one text, cells 5 to 9 of row 2.
TEST(TextLayout, ATextHasRoomOnlyWholeOnTheScreenAndABlankCellAwayFromTheOthers) {
  const SpanCase cases[] = {
      {"AnotherRow", {5, 1, 5}, true},
      {"ABlankCellToTheLeft", {0, 2, 4}, true},
      {"TouchingOnTheLeft", {0, 2, 5}, false},
      {"OverlappingOnTheLeft", {3, 2, 4}, false},
      {"OnTop", {5, 2, 5}, false},
      {"Inside", {6, 2, 2}, false},
      {"AroundIt", {2, 2, 12}, false},
      {"TouchingOnTheRight", {10, 2, 3}, false},
      {"ABlankCellToTheRight", {11, 2, 9}, true},
      {"PastTheRightEdge", {11, 2, 10}, false},
      {"PastTheLeftEdge", {-1, 0, 3}, false},
      {"AboveTheScreen", {0, -1, 3}, false},
      {"BelowTheScreen", {0, 5, 3}, false},
      {"TheWholeLastRow", {0, 4, 20}, true},
      {"NoCellsAtAll", {-50, -50, 0}, true},
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new layout for each case, since a span that found room would stay taken and block later
    // ones.
    TextLayout layout(20, 5);
    ASSERT_TRUE(layout.reserve({TextLayout::fromColumn(5, 2, 5)}));
    EXPECT_EQ(layout.reserve({c.span}), c.room);
  }
}

TEST(TextLayout, AGroupTakesRoomForAllOrNoneOfItsTexts) {
  TextLayout layout(20, 5);
  EXPECT_FALSE(layout.reserve({TextLayout::fromColumn(0, 0, 5), TextLayout::fromColumn(0, 9, 5)}))
      << "its second text lies below the screen";
  EXPECT_TRUE(layout.reserve({TextLayout::fromColumn(0, 0, 5)})) << "the first took no room";
  EXPECT_FALSE(layout.reserve({TextLayout::fromColumn(0, 1, 5), TextLayout::fromColumn(3, 1, 5)}))
      << "the texts of a group need room from each other too";
}

// The start is the centre less half the length, rounded down: 40 - 19 / 2 = 31. A text too long
// for the screen gets a negative column: 5 - 38 / 2 = -14.
TEST(TextLayout, CentredSpansStartWhereDrawStringStartsCentredText) {
  EXPECT_EQ(TextLayout::centred(40, 3, 19).column, 31);
  EXPECT_EQ(TextLayout::centred(40, 3, 2).column, 39);
  EXPECT_EQ(TextLayout::centred(40, 3, 1).column, 40);
  EXPECT_EQ(TextLayout::centred(5, 3, 38).column, -14);
}

// A text that may move finds the nearest rows first; claimed room is taken unchecked.
TEST(TextLayout, AMovedTextTakesTheFirstOffsetWithRoom) {
  EXPECT_EQ(TextLayout::nearest(2, -1), (std::vector<int>{0, -1, 1, -2, 2}));
  EXPECT_EQ(TextLayout::nearest(1, 1), (std::vector<int>{0, 1, -1}));
  EXPECT_EQ(TextLayout::upward(2), (std::vector<int>{0, -1, -2}));

  TextLayout layout(10, 6);
  // This span hangs over both edges, which reserve would refuse. With row 2 claimed too, offsets 0
  // and -1 from row 3 are blocked, so the calls below get row 4, row 1, row 5 and then nothing.
  layout.claim(TextLayout::fromColumn(-5, 3, 30));
  layout.claim(TextLayout::fromColumn(0, 2, 10));
  EXPECT_EQ(layout.reserveMoved({TextLayout::fromColumn(0, 3, 4)}, TextLayout::nearest(2, -1)), 1);
  EXPECT_EQ(layout.reserveMoved({TextLayout::fromColumn(0, 3, 4)}, TextLayout::nearest(2, -1)), -2);
  EXPECT_EQ(layout.reserveMoved({TextLayout::fromColumn(0, 3, 4)}, TextLayout::nearest(2, -1)), 2);
  EXPECT_EQ(layout.reserveMoved({TextLayout::fromColumn(0, 3, 4)}, TextLayout::nearest(2, -1)), std::nullopt)
      << "rows 1 to 5 are taken, and row 0 is out of reach";
  EXPECT_TRUE(layout.reserve({TextLayout::fromColumn(0, 0, 4)}));
}

}  // namespace

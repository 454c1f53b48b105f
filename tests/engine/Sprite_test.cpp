/*
 * Checks that a Sprite holds Frames up to a fixed capacity and hands them back by index as copies.
 * Frames go in through addFrame, which answers 1 when it takes one and -1 when it refuses, and
 * come out through getFrame, which gives an empty Frame for an index outside the added ones. The
 * tests cover the limits of capacity and index, the independence of copies on the way in and out,
 * and a large mixed load that must read back exactly. Each test builds its own sprites, so none
 * depends on another.
 */
#include <brimstack/Sprite.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <brimstack/Frame.h>

using namespace brimstack;

namespace {

// An empty frame is 0 x 0 with no characters. That is also what getFrame answers for a bad index,
// so this check serves both default frames and failed lookups.
void expectEmpty(const Frame& frame) {
  EXPECT_EQ(frame.getWidth(), 0);
  EXPECT_EQ(frame.getHeight(), 0);
  EXPECT_EQ(frame.getFrame(), "");
}

// Makes frames that tell their index apart: n = 2 gives 2 x 3 with "frame 2". Width and height
// differ, so swapping them would show.
Frame numbered(int n) { return Frame(n, n + 1, "frame " + std::to_string(n)); }

TEST(Frames, DefaultIsEmptyAndTheFullConstructorKeepsItsArgumentsUnchanged) {
  expectEmpty(Frame());
  // The explicit length 5 is needed because the constructor from a plain literal would stop at the
  // NUL and keep just "a".
  const std::string characters("a\0b\xff\r", 5);
  const Frame frame(-3, INT_MAX, characters);
  EXPECT_EQ(frame.getWidth(), -3);
  EXPECT_EQ(frame.getHeight(), INT_MAX);
  EXPECT_EQ(frame.getFrame(), characters) << "every byte, the NUL included";
}

TEST(Frames, CopiesAndAssignmentsAreIndependent) {
  Frame original(3, 2, ".o.\ro.o\r");
  // One copy comes from the copy constructor and the other from assignment, because each could
  // share storage with the original in its own way.
  Frame copy(original);
  Frame assigned;
  assigned = original;
  copy.setFrame("changed");
  copy.setWidth(9);
  assigned.setHeight(7);
  EXPECT_EQ(original.getFrame(), ".o.\ro.o\r");
  EXPECT_EQ(original.getWidth(), 3);
  EXPECT_EQ(original.getHeight(), 2);
  EXPECT_EQ(assigned.getFrame(), ".o.\ro.o\r");
  EXPECT_EQ(assigned.getWidth(), 3);
}

TEST(Sprites, NewSpriteHasItsStartingValuesAndNoFrames) {
  const Sprite sprite(3);
  EXPECT_EQ(sprite.getFrameCount(), 0);
  EXPECT_EQ(sprite.getWidth(), 1);
  EXPECT_EQ(sprite.getHeight(), 0);
  EXPECT_EQ(sprite.getColor(), 1);
  EXPECT_EQ(sprite.getLabel(), "nothing");
  expectEmpty(sprite.getFrame(0));
}

TEST(Sprites, TakesFramesUpToItsCapacityAndRefusesTheRest) {
  const struct {
    int capacity;
    int attempts;
    int accepted;
  } cases[] = {
      {3, 4, 3}, {1, 2, 1}, {0, 1, 0}, {-1, 1, 0}, {-5, 2, 0}, {INT_MIN, 1, 0},
  };
  // For capacity 3 and 4 attempts the results must be 1, 1, 1, -1. A capacity of zero or below
  // takes nothing, so its first attempt is already refused.
  for (const auto& c : cases) {
    SCOPED_TRACE("capacity " + std::to_string(c.capacity));
    Sprite sprite(c.capacity);
    std::vector<int> results;
    for (int i = 0; i < c.attempts; ++i) {
      results.push_back(sprite.addFrame(numbered(i)));
    }
    // Starts as all refusals; the first c.accepted entries then become 1, which also pins down
    // that refusals come after the accepted frames.
    std::vector<int> expected(static_cast<size_t>(c.attempts), -1);
    std::fill(expected.begin(), expected.begin() + c.accepted, 1);
    EXPECT_EQ(results, expected);
    EXPECT_EQ(sprite.getFrameCount(), c.accepted);
  }
}

TEST(Sprites, RefusedFrameLeavesTheAddedOnesAsTheyWere) {
  Sprite sprite(2);
  sprite.addFrame(numbered(0));
  sprite.addFrame(numbered(1));
  EXPECT_EQ(sprite.addFrame(numbered(2)), -1);
  EXPECT_EQ(sprite.getFrame(0).getFrame(), "frame 0");
  EXPECT_EQ(sprite.getFrame(1).getFrame(), "frame 1");
  EXPECT_EQ(sprite.getFrameCount(), 2);
}

TEST(Sprites, HandsOutCopiesOfAddedFramesOnlyInOrderOfAdding) {
  // Capacity 5 with three frames leaves slots 3 and 4 allowed but unused, which the index checks
  // below rely on.
  Sprite sprite(5);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(sprite.addFrame(numbered(i)), 1);
  }
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Frame frame = sprite.getFrame(i);
    EXPECT_EQ(frame.getWidth(), i);
    EXPECT_EQ(frame.getHeight(), i + 1);
    EXPECT_EQ(frame.getFrame(), "frame " + std::to_string(i));
  }
  // Outside 0 .. count - 1, the free slots below the capacity included.
  for (int index : {-1, 3, 4, 5, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(index);
    expectEmpty(sprite.getFrame(index));
  }

  // Changing the returned frame must not reach the stored one, so the sprite is asked again
  // afterwards.
  Frame last = sprite.getFrame(2);
  last.setFrame("changed");
  last.setWidth(99);
  EXPECT_EQ(sprite.getFrame(2).getFrame(), "frame 2");
  EXPECT_EQ(sprite.getFrame(2).getWidth(), 2);
}

// Frames are stored compactly; whatever their sizes, lengths and the empty frames
// between them, each reads back as it was added.
TEST(Sprites, ThousandsOfFramesOfMixedSizesWithEmptyRunsReadBackAsAdded) {
  std::vector<Frame> added;
  const int sizes[] = {0, 1, -1, 3, 63, 64, 127, 128, INT_MAX, INT_MIN, -300};
  // Runs of empty frames shorter and longer than any stretch getFrame looks through.
  const int emptyRuns[] = {0, 1, 2, 63, 64, 65, 200};
  for (int i = 0; i < 3000; ++i) {
    if (i % 10 == 0) {
      // The run length follows i / 10 % 7: at i = 30 it is emptyRuns[3] = 63, at i = 60 it is 200,
      // and at i = 70 it starts over with 0.
      for (int e = 0; e < emptyRuns[i / 10 % 7]; ++e) {
        added.push_back(Frame());
      }
    }
    // Long stretches of one size, and now and then a new one; lengths from 0 to
    // several hundred characters, so that they take one byte or more to record.
    const int width = sizes[i / 100 % 11];
    // Width moves on after 100 frames and height after 45, so at i = 45 only the height changes
    // and at i = 100 only the width.
    const int height = sizes[i / 45 % 11];
    std::string characters;
    // The length jumps between neighbours: i = 10 gives 370 characters, i = 11 gives 407 % 400 =
    // 7. Byte values wrap at 256, so NUL and high bytes occur too.
    for (int c = 0; c < i * 37 % 400; ++c) {
      characters += static_cast<char>((i + c) % 256);
    }
    added.push_back(Frame(width, height, characters));
  }
  // A frame with no characters but a size, and characters without a size, are not empty.
  added.push_back(Frame(0, 5, ""));
  added.push_back(Frame(0, 0, "a"));
  added.push_back(Frame(7, 0, ""));
  added.push_back(Frame());
  added.push_back(Frame());

  // The capacity is exactly the number of frames, so the last add fills the sprite and the index
  // after it is out of range.
  Sprite sprite(static_cast<int>(added.size()));
  for (const Frame& frame : added) {
    ASSERT_EQ(sprite.addFrame(frame), 1);
  }
  ASSERT_EQ(sprite.getFrameCount(), static_cast<int>(added.size()));
  // Read back out of order as well: every lookup stands on its own.
  for (size_t step : {size_t{1}, size_t{997}}) {
    for (size_t n = 0; n < added.size(); ++n) {
      // Step 1 reads in order. Step 997 jumps ahead and wraps round; 997 is prime and does not
      // divide the number of frames, so that pass still reaches each index once.
      const size_t i = n * step % added.size();
      const Frame frame = sprite.getFrame(static_cast<int>(i));
      if (frame.getWidth() != added[i].getWidth() || frame.getHeight() != added[i].getHeight() ||
          frame.getFrame() != added[i].getFrame()) {
        ADD_FAILURE() << "frame " << i << " reads back as " << frame.getWidth() << " x " << frame.getHeight()
                      << " with " << frame.getFrame().size() << " characters, added as " << added[i].getWidth()
                      << " x " << added[i].getHeight() << " with " << added[i].getFrame().size();
        // Stops at the first mismatch, since one bad frame could otherwise bring thousands of
        // failures after it.
        return;
      }
    }
  }
  expectEmpty(sprite.getFrame(static_cast<int>(added.size())));
}

TEST(Sprites, AddedFrameIsACopyOfTheCallersFrame) {
  Sprite sprite(1);
  Frame frame(3, 1, "abc\r");
  sprite.addFrame(frame);
  frame.setFrame("xyz\r");
  EXPECT_EQ(sprite.getFrame(0).getFrame(), "abc\r");
}

TEST(Sprites, SettersStoreTheirArgumentsUnchecked) {
  Sprite sprite(1);
  sprite.setWidth(-4);
  sprite.setHeight(INT_MAX);
  sprite.setColor(99);
  sprite.setLabel("");
  EXPECT_EQ(sprite.getWidth(), -4);
  EXPECT_EQ(sprite.getHeight(), INT_MAX);
  EXPECT_EQ(sprite.getColor(), 99);
  EXPECT_EQ(sprite.getLabel(), "");
  // A label set to empty can still be replaced.
  sprite.setLabel("bike");
  EXPECT_EQ(sprite.getLabel(), "bike");
}

TEST(Sprites, DefaultSpriteHasAnEmptyLabelAndRoomForNothing) {
  // Held by pointer so that the sprite can be destroyed inside the test by reset.
  auto sprite = std::make_unique<Sprite>();
  EXPECT_EQ(sprite->getLabel(), "");
  EXPECT_EQ(sprite->getFrameCount(), 0);
  EXPECT_EQ(sprite->addFrame(Frame(1, 1, "x\r")), -1);
  expectEmpty(sprite->getFrame(0));
  sprite.reset();  // destroying it is safe (the sanitizer build checks)
}

}  // namespace

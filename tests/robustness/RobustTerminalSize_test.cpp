// The game at terminal sizes from a single cell to far beyond the largest arena. On
// tiny terminals only the bikes whose corner has room inside the border take part (none
// on 1 x 1, nor on 10 x 5, whose five rows put every corner on the border), and every
// drawing call of the screens meets positions outside the terminal. Terminals of more
// than 4999 cells play on an arena of their shape inside them; only one so long and low
// that no such arena has a cell inside its border gets the size error.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "GameSession.h"

namespace {

using robust::GameSession;

struct Size {
  int columns;
  int rows;
  // The bikes of a four-bike match that have room to start inside the border.
  int bikes = 0;
};

void PrintTo(const Size& size, std::ostream* out) { *out << size.columns << " x " << size.rows; }

std::string sizeName(const testing::TestParamInfo<Size>& info) {
  return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
}

class PlayableSize : public testing::TestWithParam<Size> {};

TEST_P(PlayableSize, GoesThroughTitleMenuAndAFourBikeMatchAndEndsOnCtrlC) {
  GameSession game(GetParam().columns, GetParam().rows);
  game.start();
  ASSERT_TRUE(game.waitForLogCount("State is now UNKNOWN", 1)) << game.log();
  ASSERT_TRUE(game.toMenu());
  // Both players are in by default; '3' and '4' bring in the two computer bikes.
  ASSERT_TRUE(game.press({"3", "4"}));
  ASSERT_TRUE(game.toMatch());
  EXPECT_EQ(game.logCount("Bike::cons"), GetParam().bikes);
  if (GetParam().bikes > 0) {
    // Long enough for every bike to reach the border, or until the match has ended and
    // the game-over screen has come.
    const int steps = robust::lastStep(game.log());
    ASSERT_TRUE(game.waitForLog([steps](const std::string& log) {
      return robust::lastStep(log) >= steps + 150 || robust::occurrences(log, "State is now UNKNOWN") >= 2;
    })) << "the loop stopped stepping";
  } else {
    // Without bikes nothing moves: the match's screen stands as its first step drew it,
    // and the match runs on.
    ASSERT_TRUE(game.waitForSteps(10)) << "the loop stopped stepping";
  }
  EXPECT_FALSE(game.tmux().dead()) << game.tmux().screen();

  ASSERT_TRUE(game.interrupt());
  EXPECT_EQ(game.exitStatus(), 1);
  EXPECT_EQ(game.reports(), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlayableSize,
                         testing::Values(Size{1, 1, 0}, Size{10, 5, 0}, Size{20, 10, 4}, Size{80, 24, 4},
                                         Size{99, 50, 4}, Size{100, 50, 4}, Size{250, 80, 4}),
                         sizeName);

class OversizedTerminal : public testing::TestWithParam<Size> {};

TEST_P(OversizedTerminal, ShowsTheSizeErrorIgnoresEveryKeyAndEndsOnCtrlC) {
  GameSession game(GetParam().columns, GetParam().rows);
  game.start();
  ASSERT_TRUE(game.tmux().waitFor(robust::kErrorText, robust::kWait)) << game.tmux().screen();
  ASSERT_TRUE(game.press({"Space", "3", "4", "Up", "Down", "Space", "Left", "w"}));
  ASSERT_TRUE(game.waitForSteps(10));

  EXPECT_EQ(game.logCount("State is now MENU"), 0);
  EXPECT_EQ(game.logCount("State is now GAME"), 0);
  EXPECT_EQ(game.logCount("Bike::cons"), 0);
  const std::string screen = game.tmux().screen();
  EXPECT_NE(screen.find(robust::kErrorText), std::string::npos) << screen;
  EXPECT_NE(screen.find("use ctrl + c to exit"), std::string::npos) << screen;

  ASSERT_TRUE(game.interrupt());
  EXPECT_EQ(game.exitStatus(), 1);
  EXPECT_EQ(game.reports(), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, OversizedTerminal, testing::Values(Size{6000, 9}, Size{9000, 14}), sizeName);

}  // namespace

// The game at terminal sizes from a single cell to far beyond the largest arena. On
// tiny terminals the bikes start on or outside the border and ride off the screen, so
// every look-ahead and every drawing call meets positions outside the arena.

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
  EXPECT_EQ(game.logCount("Bike::cons"), 4);
  // Long enough for every bike to reach the border, or to leave a tiny screen well
  // behind; a match that ends in the meantime moves on to the game-over screen.
  ASSERT_TRUE(game.waitForSteps(150)) << "the loop stopped stepping";
  EXPECT_FALSE(game.tmux().dead()) << game.tmux().screen();

  ASSERT_TRUE(game.interrupt());
  EXPECT_EQ(game.exitStatus(), 1);
  EXPECT_EQ(game.reports(), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlayableSize,
                         testing::Values(Size{1, 1}, Size{10, 5}, Size{20, 10}, Size{80, 24}, Size{99, 50}),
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

INSTANTIATE_TEST_SUITE_P(Sizes, OversizedTerminal, testing::Values(Size{100, 50}, Size{250, 80}), sizeName);

}  // namespace

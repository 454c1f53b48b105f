// Long play at the world's capacity. On a single-cell terminal all four bikes start
// outside the border and never meet anything; with endless walls each of them lays a
// wall at every move, so within a minute the world holds the most objects it can, and
// every further wall is refused and deleted. The game must go on at that limit and
// leave it cleanly for the menu.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GameSession.h"

namespace {

using robust::GameSession;

const std::string kKeyLine = "key pressed --------- ";
const std::string kWorldFull = "Number of update objs : 5000";
constexpr int kFillTime = 240000;

TEST(LongPlay, EndlessWallsFillTheWorldAndTheGameGoesOnAndBackToTheMenu) {
  GameSession game(1, 1);
  game.start();
  ASSERT_TRUE(game.reach(robust::Screen::Menu));
  // The wall length starts at 50: fifty presses of the down arrow make walls endless.
  const int keys = game.logCount(kKeyLine);
  game.tmux().keys(std::vector<std::string>(50, "Down"));
  ASSERT_TRUE(game.waitForLogCount(kKeyLine, keys + 50));
  ASSERT_TRUE(game.press({"3", "4"}));
  ASSERT_TRUE(game.toMatch());
  EXPECT_EQ(game.logCount("Bike::cons"), 4);

  // From here the log grows by about a megabyte a step: only its end is read.
  ASSERT_TRUE(game.waitForLogTail([](const std::string& tail) { return tail.find(kWorldFull) != std::string::npos; },
                                  kFillTime))
      << "the world never filled up";
  const int fullAt = robust::lastStep(game.logTail());
  ASSERT_TRUE(game.waitForLogTail([&](const std::string& tail) { return robust::lastStep(tail) >= fullAt + 30; },
                                  robust::kWait))
      << "the loop stopped stepping at a full world";
  EXPECT_FALSE(game.tmux().dead());

  game.tmux().keys({"Space"});
  // In the menu again, with every piece of the match gone.
  EXPECT_TRUE(game.waitForLogTail(
      [](const std::string& tail) {
        const size_t menu = tail.rfind("state is MENU, drawing text");
        const size_t empty = tail.rfind("Number of update objs : 1\n");
        return menu != std::string::npos && empty != std::string::npos;
      },
      robust::kWait));

  ASSERT_TRUE(game.interrupt());
  EXPECT_EQ(game.exitStatus(), 1);
  EXPECT_EQ(game.reports(), "");
  // The log has grown to hundreds of megabytes.
  std::error_code ignored;
  std::filesystem::remove_all(game.dir(), ignored);
}

}  // namespace

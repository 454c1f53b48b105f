// Long play in the largest arena. On 99 x 50 (4950 cells, the most the game accepts) the
// two computer bikes ride with endless walls until one of them is boxed in, so the world
// holds more and more objects for the whole match. A bike always starts inside the
// closed border, and the border and everything inside it are fewer objects than the
// world's capacity of 5000: the world never fills. The match must end by itself, every
// piece must go with it, and the game must go on from the game-over screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GameSession.h"

namespace {

using robust::GameSession;

const std::string kKeyLine = "key pressed --------- ";
const std::string kObjectCount = "Number of update objs : ";
const std::string kUnknown = "State is now UNKNOWN";
// The computer bikes steer by the unseeded random(), so the match plays out the same
// way every time: about a thousand steps, half a minute in the plain build.
constexpr int kMatchTime = 200000;

// The largest object count the world reported in the log.
int mostObjects(const std::string& log) {
  int most = -1;
  for (size_t at = log.find(kObjectCount); at != std::string::npos; at = log.find(kObjectCount, at + 1)) {
    most = std::max(most, std::atoi(log.c_str() + at + kObjectCount.size()));
  }
  return most;
}

TEST(LongPlay, EndlessWallsInTheLargestArenaNeverFillTheWorldAndTheMatchEndsByItself) {
  GameSession game(99, 50);
  game.start();
  ASSERT_TRUE(game.reach(robust::Screen::Menu));
  // The wall length starts at 50: fifty presses of the down arrow make walls endless.
  const int keys = game.logCount(kKeyLine);
  game.tmux().keys(std::vector<std::string>(50, "Down"));
  ASSERT_TRUE(game.waitForLogCount(kKeyLine, keys + 50));
  ASSERT_TRUE(game.press({"1", "2", "3", "4"}));
  ASSERT_TRUE(game.toMatch());
  EXPECT_EQ(game.logCount("Bike::cons"), 2);

  // From here the log grows by about a hundred kilobytes a step: only its end is read.
  // The game-over entry is the last state line once the match is over.
  ASSERT_TRUE(game.waitForLogTail(
      [](const std::string& tail) {
        const size_t over = tail.rfind(kUnknown);
        const size_t match = tail.rfind("State is now GAME");
        return over != std::string::npos && (match == std::string::npos || over > match);
      },
      kMatchTime))
      << "the match never ended";
  // Every piece of the match is gone: the controller is all that is left.
  EXPECT_TRUE(game.waitForLogTail(
      [](const std::string& tail) {
        const size_t over = tail.rfind(kUnknown);
        return tail.find(kObjectCount + "1\n", over) != std::string::npos;
      },
      robust::kWait));
  EXPECT_TRUE(game.tmux().waitFor("AI WINS", robust::kWait)) << game.tmux().screen();
  EXPECT_FALSE(game.tmux().dead());

  // The match writes more log than the log's limit keeps: the older half of what is
  // left, with the fullest world just before the deciding crash, may be in the rotated
  // file.
  std::ifstream older(game.dir() + "/brimstack.log.1", std::ios::binary);
  const std::string olderLog((std::istreambuf_iterator<char>(older)), std::istreambuf_iterator<char>());
  const int most = std::max(mostObjects(olderLog), mostObjects(game.log()));
  EXPECT_GT(most, 1000) << "the match was short";
  EXPECT_LT(most, 5000) << "the world filled up";

  game.tmux().keys({"Space"});
  EXPECT_TRUE(game.tmux().waitFor(robust::kTitlePrompt, robust::kWait)) << game.tmux().screen();

  ASSERT_TRUE(game.interrupt());
  EXPECT_EQ(game.exitStatus(), 1);
  EXPECT_EQ(game.reports(), "");
  // The game directory holds the log's two files, up to its limit.
  std::error_code ignored;
  std::filesystem::remove_all(game.dir(), ignored);
}

}  // namespace

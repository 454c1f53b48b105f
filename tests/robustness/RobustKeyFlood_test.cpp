// Hundreds of keys typed at once, on every screen: every key the game knows, mouse
// reports, and random bytes (escape sequences cut short, bytes above 127). The game
// takes every waiting key in a step, up to its limit, and must come out of the flood
// still answering.

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "../../engine/InputManager.h"
#include "GameSession.h"

namespace {

using robust::GameSession;
using robust::Screen;

const std::string kKeyLine = "key pressed --------- ";

// Every key of the game but the quit keys: space, the four participants, the wall
// length, both players' steering, pause.
const std::vector<std::string> kGameKeys = {"Space", "1", "2", "3", "4", "Up", "Down",
                                            "Left",  "Right", "w", "a", "s", "d", "p"};
constexpr int kRounds = 12;
constexpr int kRandomBytes = 160;

// Random bytes without NUL (a command line cannot carry it), without the bytes the
// terminal itself acts on (CTRL + C, CTRL + \ and CTRL + Z raise signals, CTRL + S and
// CTRL + Q stop and start output) and without q and Q, with which the game ends.
std::string randomBytes(int count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(1, 255);
  std::string bytes;
  while (static_cast<int>(bytes.size()) < count) {
    const int b = byte(random);
    if (b == 0x03 || b == 0x1c || b == 0x1a || b == 0x13 || b == 0x11 || b == 'q' || b == 'Q') {
      continue;
    }
    bytes += static_cast<char>(b);
  }
  return bytes;
}

// First-button press and release at column 10, row 5, as an xterm reports them.
std::string mouseClick() { return "\x1b[M *%\x1b[M#*%"; }

struct FloodCase {
  Screen screen;
  int columns;
  int rows;
};

void PrintTo(const FloodCase& c, std::ostream* out) { *out << robust::screenName(c.screen); }

class KeyFlood : public testing::TestWithParam<FloodCase> {};

TEST_P(KeyFlood, KeysAreTakenManyAStepAndTheGameStillAnswers) {
  GameSession game(GetParam().columns, GetParam().rows);
  game.start();
  ASSERT_TRUE(game.reach(GetParam().screen)) << game.tmux().screen();
  const int keysBefore = game.logCount(kKeyLine);

  std::vector<std::string> flood;
  for (int round = 0; round < kRounds; ++round) {
    flood.insert(flood.end(), kGameKeys.begin(), kGameKeys.end());
  }
  game.tmux().keys(flood);
  game.tmux().type(mouseClick() + randomBytes(kRandomBytes, static_cast<unsigned>(GetParam().screen)) +
                   mouseClick());
  // Every named key arrives as one code, and the typed bytes come to the terminal in
  // one piece: once a code beyond the named keys is in, everything has been typed, and
  // ten steps without a key mean the flood has been read to its end.
  ASSERT_TRUE(game.waitForLogCount(kKeyLine, keysBefore + static_cast<int>(flood.size()) + 1))
      << "the flood did not come";
  ASSERT_TRUE(game.waitForStepsWithout(kKeyLine, 10)) << "keys kept coming";
  ASSERT_FALSE(game.tmux().dead()) << game.tmux().screen();

  const std::string log = game.log();
  EXPECT_LE(robust::mostKeysInOneStep(log), brimstack::MAX_CODES_PER_STEP);
  EXPECT_GT(robust::mostKeysInOneStep(log), 1) << "keys typed together are taken together";
  const int taken = robust::occurrences(log, kKeyLine) - keysBefore;
  // Every named key arrives as one code; the random bytes as at most one code each,
  // fewer where curses joins them into a sequence.
  EXPECT_GE(taken, static_cast<int>(flood.size()));
  EXPECT_LE(taken, static_cast<int>(flood.size()) + kRandomBytes + 2 * static_cast<int>(mouseClick().size()));

  // Still answering: a key typed now is taken, and the loop goes on stepping.
  ASSERT_TRUE(game.press({"1"})) << "the game no longer takes keys";
  EXPECT_TRUE(game.waitForSteps(10));
  if (GetParam().screen == Screen::SizeError) {
    EXPECT_TRUE(game.tmux().waitFor(robust::kErrorText, robust::kWait)) << game.tmux().screen();
    EXPECT_EQ(game.logCount("State is now MENU"), 0);
  }

  ASSERT_TRUE(game.interrupt());
  EXPECT_EQ(game.exitStatus(), 1);
  EXPECT_EQ(game.reports(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, KeyFlood,
                         testing::Values(FloodCase{Screen::Title, 80, 24}, FloodCase{Screen::Menu, 80, 24},
                                         FloodCase{Screen::Match, 80, 24}, FloodCase{Screen::GameOver, 40, 12},
                                         FloodCase{Screen::SizeError, 6000, 9}),
                         [](const testing::TestParamInfo<FloodCase>& info) {
                           return std::string(robust::screenName(info.param.screen));
                         });

}  // namespace

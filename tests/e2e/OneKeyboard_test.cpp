// A match as two people play it on one keyboard, in the real quazor in a tmux pane: a
// key held by one player does not hold up the other's, Escape stops nothing, and on a
// low terminal the bikes start clear of each other. What happened in which step is read
// back from the game's log.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../support/ScreenLayout.h"
#include "GameFixture.h"
#include "Tmux.h"

namespace {

constexpr int kWait = 30000;  // generous: sanitizer builds on a busy machine step slowly

const std::string kStepLine = "Run step ";
const std::string kKeyLine = "key pressed --------- ";
const std::string kStepDone = "Step complete. Step time = ";
const std::string kMatchStarts = "State is now GAME";
const std::string kBikeDestroyed = "Got EVENT_BIKE_DESTROY";

using e2e::countOf;

// The log cut into loop steps: each line with the number of the step it was written in
// (-1 before the first step).
struct LoggedLine {
  int step;
  std::string text;
};

std::vector<LoggedLine> stepsOf(const std::string& log) {
  std::vector<LoggedLine> lines;
  int step = -1;
  for (const std::string& line : e2e::linesOf(log)) {
    const size_t at = line.find(kStepLine);
    if (at != std::string::npos) {
      step = std::atoi(line.c_str() + at + kStepLine.size());
    }
    lines.push_back({step, line});
  }
  return lines;
}

// The step of the first line after the line numbered from that holds the text, or -1.
int stepOfFirst(const std::vector<LoggedLine>& lines, const std::string& text, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i) {
    if (lines[i].text.find(text) != std::string::npos) {
      return lines[i].step;
    }
  }
  return -1;
}

// The index of the last line that holds the text, or the number of lines.
size_t lastLineWith(const std::vector<LoggedLine>& lines, const std::string& text) {
  for (size_t i = lines.size(); i > 0; --i) {
    if (lines[i - 1].text.find(text) != std::string::npos) {
      return i - 1;
    }
  }
  return lines.size();
}

class OneKeyboard : public e2e::GameFixture<> {
 protected:

  void launch(int columns, int rows) { launchGame(columns, rows); }

  bool waitForLog(const std::string& text, int count) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
    while (countOf(log(), text) < count && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return countOf(log(), text) >= count;
  }
  // Waits until the match has run this many steps.
  bool waitForMatchSteps(int steps) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
    do {
      const std::vector<LoggedLine> lines = stepsOf(log());
      const size_t start = lastLineWith(lines, kMatchStarts);
      if (start < lines.size() && lines.back().step - lines[start].step >= steps) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

  // From the title through the menu, where the keys are pressed, into a match. The log
  // tells when each screen is up, on terminals too low to show their prompts as well.
  void startMatch(const std::vector<std::string>& menuKeys = {}) {
    ASSERT_TRUE(waitForLog("State is now UNKNOWN", 1)) << log();
    tmux().keys({"Space"});
    ASSERT_TRUE(waitForLog("State is now MENU", 2)) << log();
    if (!menuKeys.empty()) {
      tmux().keys(menuKeys);
      ASSERT_TRUE(waitForLog("Got Keyboard Event", 1 + static_cast<int>(menuKeys.size()))) << log();
    }
    tmux().keys({"Space"});
    ASSERT_TRUE(waitForLog(kMatchStarts, 2)) << log();
  }

};

// Player 1, heading right, holds the right arrow: 45 codes queue up, then player 2
// presses w. Player 2's bike turns within two steps of the first arrow.
TEST_F(OneKeyboard, PlayerTwosKeyAfterAFloodOfPlayerOnesIsTakenWithinTwoSteps) {
  launch(80, 24);
  startMatch();
  ASSERT_TRUE(waitForMatchSteps(3)) << log();
  std::vector<std::string> keys(45, "Right");
  keys.push_back("w");
  tmux().keys(keys);
  ASSERT_TRUE(waitForLog(kKeyLine + "119", 1)) << "player 2's key never came";

  const std::vector<LoggedLine> lines = stepsOf(log());
  const size_t start = lastLineWith(lines, kMatchStarts);
  const int firstArrow = stepOfFirst(lines, kKeyLine + "261", start);
  const int playerTwo = stepOfFirst(lines, kKeyLine + "119", start);
  ASSERT_GE(firstArrow, 0);
  EXPECT_LE(playerTwo - firstArrow, 1) << "player 2's key waited behind player 1's";
  EXPECT_EQ(countOf(log(), kKeyLine + "261"), 45) << "every arrow is taken";

  // On screen: player 2's bike has turned up off its row; player 1's rides on.
  e2e::Grid grid;
  const bool turned = tmux().waitUntil(
      [&](const std::string&) {
        grid = tmux().cells();
        for (int y = 1; y < 20; ++y) {
          for (const e2e::Cell& cell : grid[static_cast<size_t>(y)]) {
            if (cell.ch == '^' && cell.foreground == screen::kRed) {
              return true;
            }
          }
        }
        return false;
      },
      kWait);
  EXPECT_TRUE(turned) << tmux().screen();
  EXPECT_NE(tmux().rows()[4].find('>'), std::string::npos) << tmux().screen();
}

// A lone Escape in a match means nothing, and the step that reads it is not held up
// waiting for the rest of an escape sequence (by curses' default a whole second).
TEST_F(OneKeyboard, EscapeInAMatchLeavesTheBikesMoving) {
  launch(80, 24);
  startMatch();
  ASSERT_TRUE(waitForMatchSteps(3)) << log();
  tmux().keys({"Escape"});
  ASSERT_TRUE(waitForLog(kKeyLine + "27", 1)) << "Escape never came";
  ASSERT_TRUE(waitForLog(kStepDone, countOf(log(), kStepDone) + 3)) << "the game stopped stepping";

  const std::vector<LoggedLine> lines = stepsOf(log());
  const int escapeStep = stepOfFirst(lines, kKeyLine + "27");
  ASSERT_GE(escapeStep, 0);
  int timeLeft = -100000;
  for (const LoggedLine& line : lines) {
    const size_t at = line.text.find(kStepDone);
    if (line.step == escapeStep && at != std::string::npos) {
      timeLeft = std::atoi(line.text.c_str() + at + kStepDone.size());
    }
  }
  // Of the 33 ms frame; an overrun shows as a negative time left. Curses' own wait for
  // a lone Escape would leave about -970.
  EXPECT_GT(timeLeft, -100) << "the step that read the Escape took " << 33 - timeLeft << " ms";

  const int column = static_cast<int>(tmux().rows()[4].find('>'));
  ASSERT_GT(column, 0) << tmux().screen();
  EXPECT_TRUE(tmux().waitUntil(
      [&](const std::string&) {
        const size_t now = tmux().rows()[4].find('>');
        return now != std::string::npos && static_cast<int>(now) >= column + 3;
      },
      kWait))
      << "player 1 stopped:\n"
      << tmux().screen();
  EXPECT_EQ(countOf(log(), "State is now MENU"), 2) << "Escape leaves the match alone";
}

// Eight rows put the players' rows and the computer bikes' rows together. All four bikes
// start clear of each other and are still riding half a second (15 steps) in.
TEST_F(OneKeyboard, FourBikesOnFortyByEightAreStillRidingHalfASecondIn) {
  launch(40, 8);
  startMatch({"3", "4"});
  ASSERT_EQ(countOf(log(), "Bike::cons"), 4);

  // Every bike's trail grows to six cells: each has ridden several steps.
  const int colors[] = {screen::kGreen, screen::kRed, screen::kBlue, screen::kYellow};
  const bool riding = tmux().waitUntil(
      [&](const std::string&) {
        const e2e::Grid grid = tmux().cells();
        for (int color : colors) {
          int cells = 0;
          for (int y = 1; y < 7; ++y) {
            for (int x = 1; x < 39; ++x) {
              cells += grid[static_cast<size_t>(y)][static_cast<size_t>(x)].foreground == color ? 1 : 0;
            }
          }
          if (cells < 6) {
            return false;
          }
        }
        return true;
      },
      kWait);
  EXPECT_TRUE(riding) << tmux().screen();

  ASSERT_TRUE(waitForMatchSteps(15)) << log();
  const std::vector<LoggedLine> lines = stepsOf(log());
  const size_t start = lastLineWith(lines, kMatchStarts);
  const int firstDeath = stepOfFirst(lines, kBikeDestroyed, start);
  EXPECT_TRUE(firstDeath < 0 || firstDeath - lines[start].step >= 15)
      << "a bike was destroyed in step " << firstDeath - lines[start].step << " of the match";
}

}  // namespace

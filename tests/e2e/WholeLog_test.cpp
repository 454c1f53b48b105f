// The whole log of a run, line for line: the real quazor on 80 x 24 goes from start-up
// through the title and the menu to a match of the two players that nobody steers, their
// crash and the game-over screen, and its brimstack.log is compared from its first line
// with the lines that the engine's and the game's rules give (LogModel.h), every line
// exactly, in order, and the step times by their shape.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "GameFixture.h"
#include "LogCompare.h"
#include "LogModel.h"
#include "Tmux.h"

namespace {

constexpr int kWait = 30000;  // generous: sanitizer builds on a busy machine step slowly
const std::string kStepPrefix = "Message: \t GameManager::run() \t\t\t\t\t\tRun step ";
const std::string kSpaceLine = "Message: \t InputManager::getInput() \t\t\t\t\t\tkey pressed --------- 32";

bool waitUntil(const std::function<bool()>& ready, int milliseconds = kWait) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return ready();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return true;
}

// The number of the last step that the log has begun, -1 before the first.
int lastStep(const std::vector<std::string>& log) {
  for (auto line = log.rbegin(); line != log.rend(); ++line) {
    if (line->compare(0, kStepPrefix.size(), kStepPrefix) == 0) {
      return std::atoi(line->c_str() + kStepPrefix.size());
    }
  }
  return -1;
}

// The steps in which the game read a Space, in order.
std::vector<int> spaceSteps(const std::vector<std::string>& log) {
  std::vector<int> steps;
  int step = -1;
  for (const std::string& line : log) {
    if (line.compare(0, kStepPrefix.size(), kStepPrefix) == 0) {
      step = std::atoi(line.c_str() + kStepPrefix.size());
    } else if (line == kSpaceLine) {
      steps.push_back(step);
    }
  }
  return steps;
}

class WholeLog : public e2e::GameFixture<> {
 protected:
  std::vector<std::string> logLines() const { return e2e::linesOf(log()); }
  // Waits until the game has begun the given step.
  bool waitForStep(int step) {
    return waitUntil([&] { return lastStep(logLines()) >= step; });
  }
};

TEST_F(WholeLog, AnUntouchedMatchIsLoggedLineForLineFromStartUpToTheGameOverScreen) {
  launchGame(80, 24);
  ASSERT_TRUE(tmux().waitFor("Press SPACE to start", kWait)) << tmux().screen();
  ASSERT_TRUE(waitForStep(8)) << tmux().screen();
  tmux().keys({"Space"});
  ASSERT_TRUE(tmux().waitFor("press SPACE to play", kWait)) << tmux().screen();
  ASSERT_TRUE(waitForStep(lastStep(logLines()) + 4));
  tmux().keys({"Space"});
  ASSERT_TRUE(tmux().waitFor("GAME OVER", kWait)) << tmux().screen();

  const std::vector<int> spaces = spaceSteps(logLines());
  ASSERT_EQ(spaces.size(), 2u) << "the Spaces were read in steps other than two of their own";

  // The model plays the same run with the Spaces in the steps where the game read them.
  e2e::LogModel model(80, 24, e2e::sourceDir() + "/sprites");
  model.startUp();
  model.setMoment("the first steps on the title");
  while (model.stepNumber() < spaces[0]) {
    model.step();
  }
  model.setMoment("the step that opens the menu");
  model.step(32);
  model.setMoment("the menu");
  while (model.stepNumber() < spaces[1]) {
    model.step();
  }
  model.setMoment("the match's first steps");
  model.step(32);
  model.step();
  model.step();
  model.setMoment("the match");
  model.stepUntilGameOver(1000);
  model.setMoment("the game-over screen");
  model.step();
  model.step();
  ASSERT_FALSE(HasFailure());

  std::set<std::string> moments;
  for (const e2e::ExpectedLine& line : model.lines()) {
    moments.insert(line.moment);
  }
  for (const char* moment : {"start-up", "the first steps on the title", "the step that opens the menu", "the menu",
                             "the match's first steps", "the match", "the crash", "the game over",
                             "the game-over screen"}) {
    EXPECT_EQ(moments.count(moment), 1u) << moment;
  }

  // Every step the model played has ended once the game has begun the next.
  ASSERT_TRUE(waitForStep(model.stepNumber())) << "the game stopped stepping";
  // From the source tree the log is made as any file of the working folder is.
  const mode_t mask = umask(0);
  umask(mask);
  struct stat status {};
  ASSERT_EQ(stat((dir_ + "/brimstack.log").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0666u & ~mask);

  const std::vector<std::string> lines = logLines();
  ASSERT_GT(lines.size(), model.lines().size());
  const std::optional<std::string> difference = e2e::firstDifference(lines, model.lines());
  EXPECT_FALSE(difference.has_value()) << *difference;
}

// The comparison itself: a log as the model writes it passes, and any line planted,
// dropped or changed in it is found, as is a step time of the wrong shape.
TEST(WholeLogComparison, FindsALinePlantedDroppedOrChangedAnywhereInStartUpAndTheFirstSteps) {
  e2e::LogModel model(80, 24, e2e::sourceDir() + "/sprites");
  model.startUp();
  const size_t startUpLines = model.lines().size();
  model.step();
  model.step();
  model.step(32);
  model.step();
  const std::vector<e2e::ExpectedLine>& expected = model.lines();
  const std::vector<std::string> log = e2e::renderLog(expected, 12);
  ASSERT_FALSE(e2e::firstDifference(log, expected).has_value());
  ASSERT_FALSE(e2e::firstDifference(e2e::renderLog(expected, 0), expected).has_value());
  ASSERT_FALSE(e2e::firstDifference(e2e::renderLog(expected, -7), expected).has_value());
  ASSERT_GT(startUpLines, 400u);

  const std::string planted = "Message: \t ResourceManager::getSprite() \t\t\t\t\t\tstarting spritecount = 6";
  for (size_t at = 0; at < log.size(); ++at) {
    SCOPED_TRACE("line " + std::to_string(at + 1));
    std::vector<std::string> extra = log;
    extra.insert(extra.begin() + static_cast<long>(at), planted);
    EXPECT_TRUE(e2e::firstDifference(extra, expected).has_value());

    // A log may go on after what is expected of it: a copy of the last line is no fault.
    if (at + 1 < log.size()) {
      std::vector<std::string> twice = log;
      twice.insert(twice.begin() + static_cast<long>(at), log[at]);
      EXPECT_TRUE(e2e::firstDifference(twice, expected).has_value());
    }

    std::vector<std::string> dropped = log;
    dropped.erase(dropped.begin() + static_cast<long>(at));
    EXPECT_TRUE(e2e::firstDifference(dropped, expected).has_value());

    std::vector<std::string> changed = log;
    changed[at] += " ";
    EXPECT_TRUE(e2e::firstDifference(changed, expected).has_value());
  }
}

TEST(WholeLogComparison, AStepTimeIsComparedByItsShape) {
  e2e::LogModel model(80, 24, e2e::sourceDir() + "/sprites");
  model.startUp();
  model.step();
  const std::vector<e2e::ExpectedLine>& expected = model.lines();
  const std::string lag = "Message: \t GameManager::run() \t\t\t\t\t\tLAG";
  const std::string time = "Message: \t GameManager::run() \t\t\t\t\t\tStep complete. Step time = ";

  struct Case {
    const char* name;
    std::vector<std::string> ending;
    bool matches;
  };
  const Case cases[] = {
      {"time left", {time + "21"}, true},
      {"the whole frame left", {time + "33"}, true},
      {"an overrun after LAG", {lag, time + "-4"}, true},
      {"more than the frame", {time + "34"}, false},
      {"an overrun without LAG", {time + "-4"}, false},
      {"LAG with time left", {lag, time + "4"}, false},
      {"no number", {time}, false},
      {"not a number", {time + "4ms"}, false},
      {"a lone minus", {time + "-"}, false},
      {"missing", {}, false},
  };
  std::vector<std::string> log = e2e::renderLog(expected, 0);
  log.pop_back();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> whole = log;
    whole.insert(whole.end(), c.ending.begin(), c.ending.end());
    EXPECT_EQ(!e2e::firstDifference(whole, expected).has_value(), c.matches);
  }
}

}  // namespace

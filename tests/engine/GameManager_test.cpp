/*
 * Tests the game loop: how it accounts for the time of each step, what it logs and sleeps, how it
 * starts and stops, and what a normal process exit leaves in the log. In the fixture tests a fake
 * clock and a recording sleep replace the real ones, while a Worker advances the clock from its
 * step handler and sets game over in its last step. The tests then compare the recorded sleeps and
 * the logged messages. The clock value and the sleep list are globals that no test resets, so the
 * exact expectations need a fresh process for each test.
 */
#include <brimstack/GameManager.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <brimstack/Box.h>
#include <brimstack/Event.h>
#include <brimstack/EventKeyboard.h>
#include <brimstack/EventStep.h>
#include <brimstack/GraphicsManager.h>
#include "Harness.h"
#include <brimstack/LogManager.h>
#include <brimstack/Object.h>
#include <brimstack/ResourceManager.h>
#include <brimstack/WorldManager.h>

using namespace brimstack;

namespace {

// The loop's time, driven by hand: the loop reads it through setTiming, and the work of
// a step is whatever the step's handler adds to it.
std::int64_t fakeNowMs = 1000000;

// Splits the milliseconds into whole seconds and a remainder in nanoseconds: 1000033 becomes 1000
// s and 33000000 ns. The remainder keeps tv_nsec below one billion, as a timespec requires.
timespec fakeNow() {
  timespec now{};
  now.tv_sec = fakeNowMs / 1000;
  now.tv_nsec = (fakeNowMs % 1000) * 1000000;
  return now;
}

// The sleeps the loop asked for, in order and in microseconds. Entries are only ever added.
std::vector<unsigned int> sleeps;

// Stands in for usleep and reports success with 0. It leaves fakeNowMs alone, so sleeping takes no
// loop time and the clock moves only through a Worker.
int recordSleep(unsigned int microseconds) {
  sleeps.push_back(microseconds);
  return 0;
}

// Does the work of each step: takes the given milliseconds of loop time per step and
// ends the game in its last step.
class Worker : public Object {
 public:
  // Registering here makes a Worker take part in the loop as soon as it is created, which is why
  // the tests only need to create one before they call run or startUp.
  explicit Worker(std::vector<int> workMs) : workMs_(std::move(workMs)) { registerInterest(STEP_EVENT); }

  int eventHandler(Event* event) override {
    if (event->getType() != STEP_EVENT) {
      return 0;
    }
    // A step beyond the list takes no time but is still counted, so a loop that runs too long
    // shows up in steps().
    if (steps_ < workMs_.size()) {
      fakeNowMs += workMs_[steps_];
    }
    ++steps_;
    // Checked after counting: with two entries, the first step leaves 1 and goes on, the second
    // reaches 2 and ends the game. The step in progress is still finished and logged. An empty
    // list ends the game in the first step.
    if (steps_ >= workMs_.size()) {
      GameManager::getInstance().setGameOver();
    }
    return 1;
  }

  std::size_t steps() const { return steps_; }

 private:
  std::vector<int> workMs_;
  std::size_t steps_ = 0;
};

using Lines = std::vector<std::string>;

const std::string kRunCaller = "GameManager::run()";

// The messages the loop logged, in order.
Lines loopMessages() {
  // A line with an empty message is the part that precedes the message, so cutting it off leaves
  // the bare text and lines from other callers are dropped.
  const std::string prefix = harness::logLine(kRunCaller, "");
  Lines messages;
  for (const std::string& line : harness::logLines()) {
    if (line.compare(0, prefix.size(), prefix) == 0) {
      messages.push_back(line.substr(prefix.size()));
    }
  }
  return messages;
}

class GameLoop : public testing::Test {
 protected:
  // game_ has a default member initializer, so it is already bound when this body runs. The fake
  // clock and sleep are in place before any test body can start the loop.
  GameLoop() { game_.setTiming(fakeNow, recordSleep); }

  // Runs the loop for one step per entry of workMs; the world owns the worker.
  Worker* runSteps(std::vector<int> workMs, long frameTime = FRAME_TIME_MS) {
    Worker* worker = new Worker(std::move(workMs));
    // Returns only once game over is set, which the worker does in its last step, so the caller
    // can check the results straight away.
    game_.run(frameTime);
    return worker;
  }

  GameManager& game_ = GameManager::getInstance();
};

// One step of workMs and what it must produce. An empty sleeps list means that sleep is not called
// at all, which differs from {0}, a call with zero.
struct StepCase {
  const char* name;
  int workMs;
  Lines messages;
  std::vector<unsigned int> sleeps;
};

// Names the case in test listings instead of a dump of its bytes.
void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class StepAccounting : public GameLoop, public testing::WithParamInterface<StepCase> {};

TEST_P(StepAccounting, SleepsWhatIsLeftOrLogsLag) {
  const StepCase& c = GetParam();
  // The time left is the frame time minus the work. With 10 ms of work, 33 - 10 leaves 23 ms,
  // slept as 23000 microseconds; with 34 ms, -1 is left, so LAG is logged and there is no sleep.
  // The boundary is exactly 33, which still sleeps for 0.
  runSteps({c.workMs});
  EXPECT_EQ(loopMessages(), c.messages);
  EXPECT_EQ(sleeps, c.sleeps);
  // The last step time is the work that was measured, not the time left that the log reports: 10
  // here against 23 in the message.
  EXPECT_EQ(game_.getLastStepTime(), c.workMs);
}

INSTANTIATE_TEST_SUITE_P(
    GameLoop, StepAccounting,
    testing::Values(
        StepCase{"idle", 0, {"GETTING INPUT INSTANCE", "Run step 0", "Step complete. Step time = 33"}, {33000}},
        StepCase{"short", 10, {"GETTING INPUT INSTANCE", "Run step 0", "Step complete. Step time = 23"}, {23000}},
        StepCase{"oneLeft", 32, {"GETTING INPUT INSTANCE", "Run step 0", "Step complete. Step time = 1"}, {1000}},
        StepCase{"exactFit", 33, {"GETTING INPUT INSTANCE", "Run step 0", "Step complete. Step time = 0"}, {0}},
        StepCase{"oneOver", 34, {"GETTING INPUT INSTANCE", "Run step 0", "LAG", "Step complete. Step time = -1"}, {}},
        StepCase{"overrun", 40, {"GETTING INPUT INSTANCE", "Run step 0", "LAG", "Step complete. Step time = -7"}, {}},
        StepCase{
            "farOver", 1000, {"GETTING INPUT INSTANCE", "Run step 0", "LAG", "Step complete. Step time = -967"}, {}}),
    [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST_F(GameLoop, StepsCountFromZeroAndEachStandsAlone) {
  // The four steps leave 23, -7, 0 and 33 ms. The overrun does not sleep and the exact fit sleeps
  // for 0, which makes three sleeps for four steps.
  const Worker* worker = runSteps({10, 40, 33, 0});
  EXPECT_EQ(worker->steps(), 4U);
  EXPECT_EQ(loopMessages(), (Lines{"GETTING INPUT INSTANCE", "Run step 0", "Step complete. Step time = 23",
                                   "Run step 1", "LAG", "Step complete. Step time = -7", "Run step 2",
                                   "Step complete. Step time = 0", "Run step 3", "Step complete. Step time = 33"}));
  // The overrun of step 1 is not made up by a shorter sleep later.
  EXPECT_EQ(sleeps, (std::vector<unsigned int>{23000, 0, 33000}));
  // The last step took no time, so the 33 ms of the step before must not carry over.
  EXPECT_EQ(game_.getLastStepTime(), 0);
}

TEST_F(GameLoop, RunWithGameOverAlreadySetOnlyAnnouncesInput) {
  Worker* worker = new Worker({5});
  // Set before run: the loop has to look at the flag before its first step, not only after it.
  game_.setGameOver();
  game_.run(FRAME_TIME_MS);
  EXPECT_EQ(loopMessages(), (Lines{"GETTING INPUT INSTANCE"}));
  EXPECT_EQ(worker->steps(), 0U);
  EXPECT_TRUE(sleeps.empty());
}

TEST_F(GameLoop, RunUsesItsArgumentWhileTheFrameTimeStaysFixed) {
  // 50 - 10 leaves 40 ms. With the fixed frame time it would have been 23.
  runSteps({10}, 50);
  EXPECT_EQ(loopMessages().back(), "Step complete. Step time = 40");
  EXPECT_EQ(sleeps, (std::vector<unsigned int>{40000}));
  EXPECT_EQ(game_.getFrameTime(), 33);
}

TEST_F(GameLoop, StartUpRunsTheLoopOnceWithTheFrameTimeEvenAfterGameOver) {
  const Worker* worker = new Worker({10, 10});
  EXPECT_FALSE(game_.isStarted());
  // startUp has to clear this flag before it enters the loop, otherwise the two steps below would
  // not run.
  game_.setGameOver();
  EXPECT_EQ(game_.startUp(true), 0);
  EXPECT_TRUE(game_.isStarted());
  EXPECT_EQ(worker->steps(), 2U);
  // The log was started anew before the loop ran.
  EXPECT_EQ(harness::logLines().front(), harness::logLine("LogManager::startUp()", "Log Started"));
  EXPECT_EQ(loopMessages(), (Lines{"GETTING INPUT INSTANCE", "Run step 0", "Step complete. Step time = 23",
                                   "Run step 1", "Step complete. Step time = 23"}));

  // A second call still reports success but runs no step. Not even the input message is logged,
  // which run writes when game over is already set, so a repeated entry into the loop would show
  // here.
  EXPECT_EQ(game_.startUp(true), 0);
  EXPECT_EQ(worker->steps(), 2U);
  EXPECT_TRUE(loopMessages().empty());
  EXPECT_EQ(sleeps.size(), 2U);
}

TEST_F(GameLoop, ShutDownEndsTheGameAndClosesTheLog) {
  const Worker* worker = new Worker({5});
  EXPECT_EQ(game_.shutDown(), 0);
  EXPECT_FALSE(LogManager::getInstance().isStarted());
  // Read from the file, since the log manager is already stopped. The close message and its
  // newline must be the very end of the file.
  const std::string closed = harness::logOnDisk();
  const std::string lastLine = harness::logLine("LogManager::shutDown()", "Log Closed") + "\n";
  ASSERT_GE(closed.size(), lastLine.size());
  EXPECT_EQ(closed.substr(closed.size() - lastLine.size()), lastLine);

  // Game over stays set after shutDown, so this run does no step, and its input message must not
  // reach the closed log.
  game_.run(FRAME_TIME_MS);
  EXPECT_EQ(worker->steps(), 0U);
  EXPECT_TRUE(sleeps.empty());
  EXPECT_EQ(harness::logOnDisk(), closed);
}

// The real clock and sleep, through the same entry the game uses. Only the range of the
// time left is checked: how fast a step runs depends on the machine.
TEST(GameLoopRealTime, StartUpRunsStepsAndReportsTheTimeLeft) {
  constexpr int kSteps = 4;
  GameManager& game = GameManager::getInstance();
  WorldManager& world = WorldManager::getInstance();
  // Deliberately small boxes away from the origin, so the checks below can pass only if startUp
  // replaces both with the full screen size.
  world.setBoundry(Box(Position(3, 3), 1, 1));
  world.setView(Box(Position(3, 3), 1, 1));
  const Worker* worker = new Worker(std::vector<int>(kSteps, 0));
  EXPECT_EQ(game.startUp(), 0);
  EXPECT_EQ(worker->steps(), static_cast<std::size_t>(kSteps));

  GraphicsManager& graphics = GraphicsManager::getInstance();
  for (const Box& box : {world.getBoundry(), world.getView()}) {
    EXPECT_EQ(box.getCorner().getX(), 0);
    EXPECT_EQ(box.getCorner().getY(), 0);
    EXPECT_EQ(box.getHorizontal(), graphics.getHorizontal());
    EXPECT_EQ(box.getVertical(), graphics.getVertical());
  }
  EXPECT_EQ(graphics.getHorizontal(), 80);
  EXPECT_EQ(graphics.getVertical(), 24);

  const Lines messages = loopMessages();
  // One input message and two lines for each step, 9 in all. A LAG line would make the count
  // wrong, and step n has its lines at 1 + 2n and 2 + 2n.
  ASSERT_EQ(messages.size(), 1U + 2U * kSteps);
  EXPECT_EQ(messages[0], "GETTING INPUT INSTANCE");
  const std::string complete = "Step complete. Step time = ";
  for (int step = 0; step < kSteps; ++step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(messages[1 + 2 * step], "Run step " + std::to_string(step));
    const std::string& end = messages[2 + 2 * step];
    ASSERT_EQ(end.compare(0, complete.size(), complete), 0) << end;
    const long left = std::stol(end.substr(complete.size()));
    EXPECT_GE(left, 0);
    EXPECT_LE(left, 33);
  }
}

// A normal exit with the managers created in the game's order. The death-test child
// starts this test over in a fresh working directory of its own; the directory that the
// parent picked reaches it through the environment, which the child inherits.
constexpr const char* kExitDirVariable = "QUAZOR_TEST_EXIT_DIR";
constexpr int kExitObjects = 3;

// Runs in the death-test child only. The directory is changed before any manager is created, so
// the log file ends up in dir. A failed chdir leaves through _Exit with code 3, which skips the
// exit handlers and cannot be mistaken for the expected 0.
[[noreturn]] void runEngineAndExit(const std::string& dir) {
  if (chdir(dir.c_str()) != 0) {
    std::_Exit(3);
  }
  GameManager::getInstance();
  LogManager::getInstance();
  ResourceManager::getInstance();
  GraphicsManager::getInstance();
  WorldManager::getInstance();
  for (int i = 0; i < kExitObjects; ++i) {
    // Not deleted here: the teardown has to do it. Each worker is registered for two events, so
    // its destructor logs two removals of interest.
    Worker* worker = new Worker({0});
    worker->registerInterest(KEYBOARD_EVENT);
  }
  // Unlike _Exit, this runs the destructors of static objects and the exit handlers, which is what
  // the test is about.
  std::exit(0);
}

TEST(EngineTeardown, NormalExitDeletesTheObjectsAndClosesTheLogLast) {
  // The final 0 keeps a value that is already set. The child, which runs these lines again,
  // therefore uses the parent's directory and not one of its own.
  setenv(kExitDirVariable, (harness::workDir() + "/exit").c_str(), 0);
  const std::string dir = std::getenv(kExitDirVariable);
  std::filesystem::create_directories(dir);
  // Nothing on standard error: no sanitizer report, no complaint from curses.
  EXPECT_EXIT(runEngineAndExit(dir), testing::ExitedWithCode(0), "^$");

  const std::string text = harness::readFile(dir + "/" + LOG_FILE_NAME);
  Lines lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  const std::string closed = harness::logLine("LogManager::shutDown()", "Log Closed");
  ASSERT_FALSE(lines.empty());
  // The close line must come last, after the messages from the deleted objects, and the count
  // below rules out closing twice.
  EXPECT_EQ(lines.back(), closed);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(std::count(lines.begin(), lines.end(), closed), 1);

  const auto countStarting = [&](const std::string& prefix) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.compare(0, prefix.size(), prefix) == 0; });
  };
  // The prefix stops before the uid, so the check does not depend on which numbers the objects
  // were given.
  EXPECT_EQ(countStarting(harness::logLine("Object::~Object()", "removing object uid = ")), kExitObjects);
  EXPECT_EQ(countStarting(harness::logLine("WorldManager::removeObject()", "removing object uid = ")), kExitObjects);
  EXPECT_EQ(countStarting(harness::logLine("Object::~Object()", "removing interst in __step__")), kExitObjects);
  EXPECT_EQ(countStarting(harness::logLine("Object::~Object()", "removing interst in __keyboard__")), kExitObjects);
  EXPECT_EQ(countStarting(harness::logLine("LogManager::shutDown()", "World is shutting down...")), 1);
}

}  // namespace

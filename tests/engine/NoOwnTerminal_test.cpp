// The engine started without a terminal of its own: it serves joined terminals only.
// Standard input and output are pipes of the test's here, so that anything the engine
// read from or wrote to them would show.

#include <brimstack/GraphicsManager.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <brimstack/EventKeyboard.h>
#include <brimstack/EventTerminal.h>
#include <brimstack/InputManager.h>
#include <brimstack/Object.h>
#include "Drain.h"
#include "Harness.h"
#include "Pty.h"

using namespace brimstack;

namespace {

// Every key, as "key <terminal> <code>".
class KeyRecorder : public Object {
 public:
  KeyRecorder() { registerInterest(KEYBOARD_EVENT); }
  int eventHandler(Event* event) override {
    if (event->isType(KEYBOARD_EVENT)) {
      const auto* const key = static_cast<EventKeyboard*>(event);
      keys.push_back("key " + std::to_string(key->getTerminal()) + " " + std::to_string(key->getKey()));
    }
    return 1;
  }
  std::vector<std::string> keys;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The bytes typed on standard input before the engine starts; they must still be there.
const std::string kTyped = "q \x1b[A";

class NoOwnTerminal : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(in_), 0);
    ASSERT_EQ(pipe(out_), 0);
    ASSERT_EQ(write(in_[1], kTyped.data(), kTyped.size()), static_cast<ssize_t>(kTyped.size()));
    ASSERT_GE(dup2(in_[0], STDIN_FILENO), 0);
    ASSERT_GE(dup2(out_[1], STDOUT_FILENO), 0);
    inFlags_ = fcntl(STDIN_FILENO, F_GETFL);
    outFlags_ = fcntl(STDOUT_FILENO, F_GETFL);
    GraphicsManager::setOwnTerminal(false);
    graphics_ = &GraphicsManager::getInstance();
    InputManager::getInstance();
    recorder_ = new KeyRecorder;  // the world owns it
  }
  // Nothing was read from standard input or written to standard output, and neither
  // descriptor's flags changed.
  void expectStandardStreamsUntouched() {
    EXPECT_EQ(fcntl(STDIN_FILENO, F_GETFL), inFlags_);
    EXPECT_EQ(fcntl(STDOUT_FILENO, F_GETFL), outFlags_);
    EXPECT_EQ(drain(out_[0]), "");
    EXPECT_EQ(drain(in_[0]), kTyped);
  }

  int in_[2] = {-1, -1};
  int out_[2] = {-1, -1};
  int inFlags_ = 0;
  int outFlags_ = 0;
  GraphicsManager* graphics_ = nullptr;
  KeyRecorder* recorder_ = nullptr;
};

TEST_F(NoOwnTerminal, StartsWithoutCursesAndLaysOutOnTheUnseenSize) {
  EXPECT_FALSE(GraphicsManager::hasOwnTerminal());
  // Once started, the manager keeps the start-up it had.
  GraphicsManager::setOwnTerminal(true);
  EXPECT_FALSE(GraphicsManager::hasOwnTerminal());
  EXPECT_TRUE(graphics_->isStarted());
  EXPECT_TRUE(InputManager::getInstance().isStarted());
  EXPECT_EQ(graphics_->getStdScrn(), nullptr);
  EXPECT_EQ(graphics_->getBuffer(), nullptr);
  EXPECT_FALSE(graphics_->hasTerminal(0));
  EXPECT_EQ(graphics_->getHorizontal(), UNSEEN_COLUMNS);
  EXPECT_EQ(graphics_->getVertical(), UNSEEN_ROWS);
  EXPECT_EQ(graphics_->getHorizontal(0), 0);
  EXPECT_EQ(graphics_->getVertical(0), 0);
  EXPECT_EQ(graphics_->drawStringOn(0, Position(1, 1), "own", ALIGN_LEFT, 2), -1);
  // Nothing limits the colours but NO_COLOR: each joined terminal shows what it can.
  EXPECT_TRUE(graphics_->usesColor());
  EXPECT_EQ(graphics_->shownLook(LOOK_BOLD | LOOK_UNDERLINE | LOOK_REVERSE | LOOK_DIM),
            LOOK_BOLD | LOOK_UNDERLINE | LOOK_REVERSE | LOOK_DIM);
  EXPECT_EQ(
      harness::countLogLines("GraphicsManager::startUp()", "no terminal of its own: serving joined terminals only"), 1);
  for (int step = 0; step < 5; ++step) {
    InputManager::getInstance().getInput();
    graphics_->drawString(Position(2, 3), "NOBODY-SEES-THIS", ALIGN_LEFT, 3);
    graphics_->swapBuffers();
  }
  EXPECT_TRUE(recorder_->keys.empty()) << "a key came from standard input: " << recorder_->keys.front();
  expectStandardStreamsUntouched();
}

TEST_F(NoOwnTerminal, TheSizeIsTheSmallestPlayersAndThePictureReachesEveryJoinedTerminal) {
  Pty big(100, 40);
  Pty small(60, 30);
  Pty wideWatcher(120, 50);
  const int first = graphics_->addTerminal(big.slave(), "xterm-256color");
  const int second = graphics_->addTerminal(small.slave(), "vt100");
  const int watcher = graphics_->addTerminal(wideWatcher.slave(), "xterm-256color", -1, true);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, first);
  ASSERT_GT(watcher, second);
  EXPECT_EQ(graphics_->getHorizontal(), 60);
  EXPECT_EQ(graphics_->getVertical(), 30);

  // Text at the top left reaches all three; text beyond the smallest player's screen
  // still reaches the terminals that have room for it.
  const std::string near = "NEAR-THE-CORNER";
  const std::string far = "FAR-OUT-RIGHT";
  ASSERT_TRUE(stepUntil(
      [&] {
        return contains(big.output(), near) && contains(small.output(), near) && contains(wideWatcher.output(), near) &&
               contains(big.output(), far) && contains(wideWatcher.output(), far);
      },
      [&] {
        graphics_->drawString(Position(2, 3), near, ALIGN_LEFT, 3);
        graphics_->drawString(Position(80, 35), far, ALIGN_LEFT, 3);
      }))
      << "big:\n" << big.output() << "\nwatcher:\n" << wideWatcher.output();
  EXPECT_FALSE(contains(small.output(), far)) << "drawn off the small terminal's screen";

  // Keys come from the joined terminals, each with its number.
  small.type("x");
  ASSERT_TRUE(stepUntil([&] { return !recorder_->keys.empty(); }));
  EXPECT_EQ(recorder_->keys, (std::vector<std::string>{"key " + std::to_string(second) + " 120"}));

  // Once no player is left, the size is the unseen one, whatever the watcher's.
  graphics_->removeTerminal(second);
  EXPECT_EQ(graphics_->getHorizontal(), 100);
  EXPECT_EQ(graphics_->getVertical(), 40);
  graphics_->removeTerminal(first);
  EXPECT_EQ(graphics_->getHorizontal(), UNSEEN_COLUMNS);
  EXPECT_EQ(graphics_->getVertical(), UNSEEN_ROWS);
  expectStandardStreamsUntouched();
}

// With an own terminal, CTRL + C ends the process at once while nobody has joined;
// without one it always goes to the game loop, so that the game can end as q does.
TEST_F(NoOwnTerminal, AnEndingSignalIsLeftToTheGameLoopWithNobodyJoined) {
  for (const int signal : {SIGTERM, SIGINT}) {
    struct sigaction current {};
    ASSERT_EQ(sigaction(signal, nullptr, &current), 0);
    EXPECT_NE(current.sa_handler, SIG_DFL) << "signal " << signal;
  }
  EXPECT_EQ(GraphicsManager::endingSignalReceived(), 0);
  ASSERT_EQ(raise(SIGTERM), 0);
  EXPECT_EQ(GraphicsManager::endingSignalReceived(), SIGTERM);
  // The handler gives the loop two seconds before it ends the process itself; the test
  // is no game loop, and calls that off.
  alarm(0);
  expectStandardStreamsUntouched();
}

}  // namespace

// Terminals joined to the game beside its own: real pseudo-terminals, whose other side
// the test holds, read and writes as the lending program would.

#include <brimstack/GraphicsManager.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <brimstack/EventKeyboard.h>
#include <brimstack/EventMouse.h>
#include <brimstack/EventTerminal.h>
#include <brimstack/GameManager.h>
#include <brimstack/InputManager.h>
#include <brimstack/JoinedTerminal.h>
#include <brimstack/LogManager.h>
#include <brimstack/Object.h>
#include <brimstack/TerminalRequest.h>
#include "Harness.h"
#include "Pty.h"

using namespace brimstack;

namespace {

// Every keyboard, mouse and terminal event, as "key <terminal> <code>", "click
// <terminal> <x>,<y>" and "joined <terminal>" or "left <terminal>".
class Recorder : public Object {
 public:
  Recorder() {
    registerInterest(KEYBOARD_EVENT);
    registerInterest(MOUSE_EVENT);
    registerInterest(TERMINAL_EVENT);
  }
  int eventHandler(Event* event) override {
    if (event->isType(KEYBOARD_EVENT)) {
      const auto* const key = static_cast<EventKeyboard*>(event);
      received.push_back("key " + std::to_string(key->getTerminal()) + " " + std::to_string(key->getKey()));
    } else if (event->isType(MOUSE_EVENT)) {
      const auto* const mouse = static_cast<EventMouse*>(event);
      received.push_back("click " + std::to_string(mouse->getTerminal()) + " " + std::to_string(mouse->getMouseX()) +
                         "," + std::to_string(mouse->getMouseY()));
    } else if (event->isType(TERMINAL_EVENT)) {
      const auto* const terminal = static_cast<EventTerminal*>(event);
      received.push_back(std::string(terminal->isJoined() ? "joined " : "left ") +
                         std::to_string(terminal->getTerminal()));
    }
    return 1;
  }
  std::vector<std::string> received;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool has(const std::vector<std::string>& list, const std::string& item) {
  for (const std::string& entry : list) {
    if (entry == item) {
      return true;
    }
  }
  return false;
}

class Joined : public testing::Test {
 protected:
  void SetUp() override {
    graphics_ = &GraphicsManager::getInstance();
    InputManager::getInstance();
    recorder_ = new Recorder;  // the world owns it
  }
  GraphicsManager* graphics_ = nullptr;
  Recorder* recorder_ = nullptr;
};

TEST_F(Joined, EveryTerminalGetsTheFramesAndSizesAreTheSmallestOfThePlayers) {
  Pty big(100, 40);
  Pty small(60, 20);
  Pty watcher(30, 10);
  const int first = graphics_->addTerminal(big.slave(), "xterm-256color");
  const int second = graphics_->addTerminal(small.slave(), "vt100");
  const int third = graphics_->addTerminal(watcher.slave(), "xterm-256color", -1, true);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, first);
  ASSERT_GT(third, second);
  EXPECT_EQ(graphics_->getTerminals(), (std::vector<int>{first, second, third}));
  EXPECT_TRUE(graphics_->hasTerminal(0));
  EXPECT_TRUE(graphics_->hasTerminal(second));
  EXPECT_FALSE(graphics_->hasTerminal(third + 1));
  EXPECT_TRUE(graphics_->isSpectator(third));
  EXPECT_FALSE(graphics_->isSpectator(first));
  EXPECT_EQ(graphics_->getHorizontal(first), 100);
  EXPECT_EQ(graphics_->getVertical(second), 20);
  EXPECT_EQ(graphics_->getHorizontal(0), 80);
  EXPECT_EQ(graphics_->getHorizontal(), 60) << "the spectator's 30 columns do not count";
  EXPECT_EQ(graphics_->getVertical(), 20);

  const std::string text = "HELLO-EVERY-TERMINAL";
  ASSERT_TRUE(stepUntil(
      [&] { return contains(big.output(), text) && contains(small.output(), text) && contains(watcher.output(), text); },
      [&] { graphics_->drawString(Position(2, 3), text, ALIGN_LEFT, 3); }))
      << "big:\n" << big.output() << "\nsmall:\n" << small.output();
  // The joins came as events, in joining order.
  EXPECT_EQ(std::vector<std::string>(recorder_->received.begin(), recorder_->received.begin() + 3),
            (std::vector<std::string>{"joined " + std::to_string(first), "joined " + std::to_string(second),
                                      "joined " + std::to_string(third)}));
  EXPECT_EQ(harness::countLogLines("GraphicsManager::addTerminal()",
                                   "terminal " + std::to_string(second) + " joined: type \"vt100\", 60 x 20"),
            1);
}

TEST_F(Joined, ColoursGoOnlyToTheTerminalsThatHaveThem) {
  Pty colour(80, 24);
  Pty plain(80, 24);
  const int withColour = graphics_->addTerminal(colour.slave(), "xterm-256color");
  const int without = graphics_->addTerminal(plain.slave(), "vt100");
  ASSERT_GT(without, 0);
  EXPECT_TRUE(graphics_->usesColor(withColour));
  EXPECT_FALSE(graphics_->usesColor(without));
  const std::string text = "COLOURED-TEXT";
  ASSERT_TRUE(stepUntil([&] { return contains(colour.output(), text) && contains(plain.output(), text); },
                        [&] {
                          for (int color = 1; color <= COLOR_COUNT; ++color) {
                            graphics_->drawString(Position(2, color), text, ALIGN_LEFT, color);
                          }
                        }));
  // Foreground colours in the forms xterm-256color's entry sends: ESC [ 3 n m.
  EXPECT_TRUE(contains(colour.output(), "\x1b[31m") || contains(colour.output(), "\x1b[38;5;1m"))
      << colour.output();
  for (const char* sequence : {"\x1b[3", "\x1b[4", "38;5", "\x1b[39;49m"}) {
    EXPECT_FALSE(contains(plain.output(), sequence)) << "a colour sequence went to the vt100: " << sequence;
  }
  EXPECT_TRUE(contains(plain.output(), "\x1b[0;1m") || contains(plain.output(), "\x1b[1m"))
      << "the looks are bold without colours: " << plain.output();
}

TEST_F(Joined, KeysSayWhichTerminalTheyCameFrom) {
  Pty one(80, 24);
  Pty two(80, 24);
  const int first = graphics_->addTerminal(one.slave(), "xterm-256color");
  const int second = graphics_->addTerminal(two.slave(), "vt100");
  ASSERT_GT(second, 0);
  ASSERT_TRUE(stepUntil([&] { return recorder_->received.size() >= 2; }));
  recorder_->received.clear();

  // In keypad mode both types send ESC O A for the up arrow.
  one.type("a\x1bOA");
  two.type("b\x1bOA");
  ASSERT_TRUE(harness::queueKey('c'));
  const std::vector<std::string> expected = {
      "key 0 99", "key " + std::to_string(first) + " 97", "key " + std::to_string(first) + " 259",
      "key " + std::to_string(second) + " 98", "key " + std::to_string(second) + " 259"};
  std::vector<std::string> keys;
  ASSERT_TRUE(stepUntil([&] {
    keys.insert(keys.end(), recorder_->received.begin(), recorder_->received.end());
    recorder_->received.clear();
    return keys.size() >= expected.size();
  }));
  // Within a step terminal 0 comes first, then the joined ones in joining order; each
  // terminal's own keys keep their order whatever step they come in.
  std::vector<std::string> ofFirst;
  std::vector<std::string> ofSecond;
  for (const std::string& key : keys) {
    if (key.rfind("key " + std::to_string(first) + " ", 0) == 0) {
      ofFirst.push_back(key);
    } else if (key.rfind("key " + std::to_string(second) + " ", 0) == 0) {
      ofSecond.push_back(key);
    }
  }
  EXPECT_TRUE(has(keys, "key 0 99"));
  EXPECT_EQ(ofFirst, (std::vector<std::string>{expected[1], expected[2]}));
  EXPECT_EQ(ofSecond, (std::vector<std::string>{expected[3], expected[4]}));
  EXPECT_EQ(keys.size(), expected.size());
}

TEST_F(Joined, AResizedTerminalSendsAResizeOfItsOwn) {
  Pty one(80, 24);
  const int first = graphics_->addTerminal(one.slave(), "xterm-256color");
  ASSERT_GT(first, 0);
  one.resize(50, 15);
  const std::string resize = "key " + std::to_string(first) + " " + std::to_string(0632);
  ASSERT_TRUE(stepUntil([&] { return has(recorder_->received, resize); }));
  EXPECT_EQ(graphics_->getHorizontal(first), 50);
  EXPECT_EQ(graphics_->getVertical(first), 15);
  EXPECT_EQ(graphics_->getHorizontal(), 50);
  EXPECT_EQ(graphics_->getHorizontal(0), 80);
}

TEST_F(Joined, AHangUpIsDroppedWithALeftEventAndTheOthersPlayOn) {
  Pty leaving(80, 24);
  Pty staying(80, 24);
  const int gone = graphics_->addTerminal(leaving.slave(), "xterm-256color");
  const int kept = graphics_->addTerminal(staying.slave(), "xterm-256color");
  ASSERT_GT(kept, 0);
  leaving.closeMaster();
  ASSERT_TRUE(stepUntil([&] { return has(recorder_->received, "left " + std::to_string(gone)); }));
  EXPECT_FALSE(graphics_->hasTerminal(gone));
  EXPECT_EQ(graphics_->getTerminals(), std::vector<int>{kept});
  EXPECT_EQ(harness::countLogLines("GraphicsManager::dropTerminal()",
                                   "terminal " + std::to_string(gone) + " dropped: the terminal hung up"),
            1);
  staying.type("k");
  ASSERT_TRUE(stepUntil([&] { return has(recorder_->received, "key " + std::to_string(kept) + " 107"); }));
  ASSERT_TRUE(stepUntil([&] { return contains(staying.output(), "STILL-HERE"); },
                        [&] { graphics_->drawString(Position(0, 0), "STILL-HERE", ALIGN_LEFT, 2); }));
}

// The lender's connection: it closing, or anything arriving on it, ends the terminal's
// turn; the link is closed once the terminal is given back.
TEST_F(Joined, TheLinkClosingOrSpeakingDropsTheTerminalAndIsClosedAfterIt) {
  for (const bool closes : {true, false}) {
    SCOPED_TRACE(closes ? "link closed" : "a byte on the link");
    Pty pty(80, 24);
    int link[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, link), 0);
    const int number = graphics_->addTerminal(pty.slave(), "xterm-256color", link[0]);
    ASSERT_GT(number, 0);
    ASSERT_TRUE(stepUntil([&] { return has(recorder_->received, "joined " + std::to_string(number)); }));
    EXPECT_TRUE(graphics_->hasTerminal(number));
    if (closes) {
      ASSERT_EQ(shutdown(link[1], SHUT_WR), 0);
    } else {
      ASSERT_EQ(write(link[1], "x", 1), 1);
    }
    ASSERT_TRUE(stepUntil([&] { return has(recorder_->received, "left " + std::to_string(number)); }));
    EXPECT_FALSE(graphics_->hasTerminal(number));
    // The line that says the terminal was set right, then the end (closed with a byte
    // unread, the link reads as reset rather than ended).
    pollfd ended{link[1], POLLIN, 0};
    ASSERT_EQ(poll(&ended, 1, kStepWaitMs), 1);
    EXPECT_NE(ended.revents & POLLHUP, 0) << "the link was not closed";
    std::string said;
    char bytes[16];
    ssize_t got = 0;
    while ((got = read(link[1], bytes, sizeof bytes)) > 0) {
      said.append(bytes, static_cast<size_t>(got));
    }
    EXPECT_LE(got, 0) << "the link was not closed";
    EXPECT_EQ(said, std::string(TERMINAL_REPLY_GIVEN_BACK) + "\n");
    EXPECT_TRUE(contains(pty.output(), "\x1b[?1049l")) << "off the alternate screen";
    close(link[1]);
  }
}

TEST_F(Joined, RemovingGivesTheTerminalBackAsItWas) {
  Pty pty(80, 24);
  termios before{};
  ASSERT_EQ(tcgetattr(pty.watch(), &before), 0);
  ASSERT_TRUE((before.c_lflag & ECHO) != 0 && (before.c_lflag & ICANON) != 0);
  const int number = graphics_->addTerminal(pty.slave(), "xterm-256color");
  ASSERT_GT(number, 0);
  termios playing{};
  ASSERT_EQ(tcgetattr(pty.watch(), &playing), 0);
  EXPECT_EQ(playing.c_lflag & (ECHO | ICANON), 0u) << "keys come at once, unechoed";
  EXPECT_NE(playing.c_lflag & ISIG, 0u) << "CTRL + C still signals the lender";
  EXPECT_EQ(playing.c_iflag & ICRNL, 0u);
  ASSERT_TRUE(stepUntil([&] { return contains(pty.output(), "GIVE-BACK"); },
                        [&] { graphics_->drawString(Position(1, 1), "GIVE-BACK", ALIGN_LEFT, 1); }));
  pty.fresh();

  graphics_->removeTerminal(number);
  EXPECT_FALSE(graphics_->hasTerminal(number));
  termios after{};
  ASSERT_EQ(tcgetattr(pty.watch(), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  const std::string last = pty.fresh();
  EXPECT_TRUE(contains(last, "\x1b[?1049l")) << "off the alternate screen: " << last;
  EXPECT_TRUE(contains(last, "\x1b[?25h") || contains(last, "\x1b[?12l\x1b[?25h")) << "cursor shown: " << last;
  EXPECT_TRUE(contains(last, "1000l")) << "mouse reports off: " << last;
  EXPECT_EQ(fcntl(pty.slave(), F_GETFD), -1) << "the lent descriptor was closed";

  InputManager::getInstance().getInput();
  EXPECT_TRUE(has(recorder_->received, "left " + std::to_string(number)));
  graphics_->removeTerminal(number);
  graphics_->removeTerminal(0);
  EXPECT_TRUE(graphics_->hasTerminal(0)) << "terminal 0 cannot be removed";
}

// A type without an alternate screen is cleared at the end, as terminal 0 is.
TEST_F(Joined, ATypeWithoutAnAlternateScreenIsClearedWhenGivenBack) {
  Pty pty(80, 24);
  const int number = graphics_->addTerminal(pty.slave(), "vt100");
  ASSERT_GT(number, 0);
  ASSERT_TRUE(stepUntil([&] { return contains(pty.output(), "BEFORE-CLEAR"); },
                        [&] { graphics_->drawString(Position(1, 1), "BEFORE-CLEAR", ALIGN_LEFT, 1); }));
  pty.fresh();
  graphics_->removeTerminal(number);
  const std::string last = pty.fresh();
  EXPECT_TRUE(contains(last, "\x1b[H\x1b[J")) << "vt100's clear: " << last;
}

TEST_F(Joined, TypesCursesCannotDriveAndAFullTableAreRefusedAndTheCallerKeepsItsFds) {
  Pty dumb(80, 24);
  EXPECT_EQ(graphics_->addTerminal(dumb.slave(), "dumb"), -1);
  EXPECT_EQ(graphics_->addTerminal(dumb.slave(), "no-such-terminal"), -1);
  EXPECT_NE(fcntl(dumb.slave(), F_GETFD), -1) << "a refused terminal's fd stays open";
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  EXPECT_EQ(graphics_->addTerminal(pipeFds[0], "xterm-256color"), -1) << "no terminal";
  EXPECT_NE(fcntl(pipeFds[0], F_GETFD), -1);
  close(pipeFds[0]);
  close(pipeFds[1]);

  std::vector<std::unique_ptr<Pty>> ptys;
  for (int i = 1; i < MAX_TERMINALS; ++i) {
    ptys.push_back(std::make_unique<Pty>(80, 24));
    EXPECT_GT(graphics_->addTerminal(ptys.back()->slave(), "xterm-256color"), 0) << i;
  }
  Pty extra(80, 24);
  EXPECT_EQ(graphics_->addTerminal(extra.slave(), "xterm-256color"), -1) << "the table is full";
  EXPECT_NE(fcntl(extra.slave(), F_GETFD), -1);
  // A number is never given twice in a run.
  const int last = graphics_->getTerminals().back();
  graphics_->removeTerminal(last);
  const int again = graphics_->addTerminal(extra.slave(), "xterm-256color");
  EXPECT_GT(again, last);
}

TEST_F(Joined, DrawingOnOneTerminalReachesThatTerminalAlone) {
  Pty one(80, 24);
  Pty two(80, 24);
  const int first = graphics_->addTerminal(one.slave(), "xterm-256color");
  const int second = graphics_->addTerminal(two.slave(), "xterm-256color");
  ASSERT_GT(second, 0);
  const std::string shared = "SHARED-PICTURE";
  ASSERT_TRUE(stepUntil([&] { return contains(one.output(), shared) && contains(two.output(), shared); },
                        [&] {
                          graphics_->drawString(Position(0, 0), shared, ALIGN_LEFT, 0);
                          graphics_->drawStringOn(first, Position(5, 5), "ONLY-FIRST", ALIGN_LEFT, 2);
                          graphics_->drawStringOn(0, Position(5, 6), "ONLY-OWN", ALIGN_LEFT, 2);
                        }));
  EXPECT_TRUE(contains(one.output(), "ONLY-FIRST"));
  EXPECT_FALSE(contains(two.output(), "ONLY-FIRST"));
  EXPECT_FALSE(contains(one.output(), "ONLY-OWN"));
  EXPECT_FALSE(contains(two.output(), "ONLY-OWN"));
  EXPECT_EQ(graphics_->drawStringOn(second + 1, Position(0, 0), "x", ALIGN_LEFT, 0), -1);
}

// A terminal whose reader has stopped (a stopped ssh client): the game goes on, the
// terminal that reads keeps getting every frame, and the stopped one skips frames until
// it is dropped. The wait before the drop is cut to a second here, the shortest that
// still leaves the reading terminal's three frames to come while the other waits.
TEST_F(Joined, ATerminalThatStopsReadingNeitherStallsTheGameNorTheOthers) {
  ASSERT_EQ(setenv(JoinedTerminal::BEHIND_LIMIT_VARIABLE, "1000", 1), 0);
  Pty stopped(80, 24);
  Pty reading(80, 24);
  const int behind = graphics_->addTerminal(stopped.slave(), "xterm-256color");
  const int fine = graphics_->addTerminal(reading.slave(), "xterm-256color");
  ASSERT_GT(fine, 0);
  int frame = 0;
  // Every cell changes every frame, so that every frame is a full screen of bytes.
  const auto drawFullScreen = [&] {
    ++frame;
    for (int y = 0; y < 24; ++y) {
      graphics_->drawString(Position(0, y), std::string(80, static_cast<char>('a' + (frame + y) % 26)), ALIGN_LEFT,
                            1 + frame % COLOR_COUNT);
    }
  };
  ASSERT_TRUE(stepUntil([&] { return graphics_->isBehind(behind); }, drawFullScreen));
  // The reading one still gets each new frame while the other waits.
  for (int i = 0; i < 3; ++i) {
    // Curses sends only the cells that changed: each marker differs from the one
    // before in every cell.
    std::string marker;
    for (int j = 0; j < 10; ++j) {
      marker += static_cast<char>('K' + (j + 3 * i) % 10);
    }
    std::string got;
    ASSERT_TRUE(stepUntil(
        [&] {
          got += reading.fresh();
          return contains(got, marker);
        },
                          [&] {
                            drawFullScreen();
                            graphics_->drawString(Position(0, 0), marker, ALIGN_LEFT, 0);
                          }))
        << "behind: " << graphics_->isBehind(fine) << " has: " << graphics_->hasTerminal(fine) << " got "
        << got.size() << ": " << got.substr(0, 300);
    EXPECT_TRUE(graphics_->isBehind(behind) || !graphics_->hasTerminal(behind));
  }
  ASSERT_TRUE(stepUntil([&] { return !graphics_->hasTerminal(behind); }, drawFullScreen))
      << "the stopped terminal was never dropped";
  InputManager::getInstance().getInput();
  EXPECT_TRUE(has(recorder_->received, "left " + std::to_string(behind))) << "delivered at the next read";
  EXPECT_EQ(harness::countLogLines("GraphicsManager::dropTerminal()",
                                   "terminal " + std::to_string(behind) + " dropped: it fell too far behind"),
            1);
  EXPECT_TRUE(graphics_->hasTerminal(fine));
}

// Bytes waiting to be read on a terminal, seen through another description of it.
int waiting(int fd) {
  int bytes = 0;
  return ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : -1;
}

// A terminal that sends a flood of keys (a paste, or a guest's script) gets its share
// of a step and no more; the rest comes in the steps after, in order, and every other
// terminal's keys are taken in the same step as the flood's first share.
TEST_F(Joined, AFloodOfKeysIsTakenAShareAStepAndHoldsUpNoOtherTerminal) {
  Pty flooding(80, 24);
  Pty other(80, 24);
  const int flooder = graphics_->addTerminal(flooding.slave(), "xterm-256color");
  const int second = graphics_->addTerminal(other.slave(), "xterm-256color");
  ASSERT_GT(second, 0);
  ASSERT_TRUE(stepUntil([&] { return recorder_->received.size() >= 2; }));
  recorder_->received.clear();

  const int flood = 3 * MAX_CODES_PER_STEP + 100;
  flooding.type(std::string(static_cast<size_t>(flood), 'x'));
  other.type("y");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepWaitMs);
  while ((waiting(flooding.watch()) < flood || waiting(other.watch()) < 1) &&
         std::chrono::steady_clock::now() < deadline) {
    usleep(1000);
  }
  ASSERT_EQ(waiting(flooding.watch()), flood);

  const std::string floodKey = "key " + std::to_string(flooder) + " " + std::to_string('x');
  const std::string otherKey = "key " + std::to_string(second) + " " + std::to_string('y');
  std::vector<int> perStep;
  bool otherInFirstStep = false;
  int taken = 0;
  while (taken < flood && std::chrono::steady_clock::now() < deadline) {
    InputManager::getInstance().getInput();
    int step = 0;
    for (const std::string& event : recorder_->received) {
      if (event == floodKey) {
        ++step;
      } else if (event == otherKey) {
        otherInFirstStep = perStep.empty();
      } else {
        ADD_FAILURE() << "unexpected " << event;
      }
    }
    recorder_->received.clear();
    if (step > 0) {
      perStep.push_back(step);
      taken += step;
    }
  }
  EXPECT_EQ(taken, flood);
  ASSERT_FALSE(perStep.empty());
  EXPECT_EQ(perStep.front(), MAX_CODES_PER_STEP) << "the whole flood was waiting";
  for (const int step : perStep) {
    EXPECT_LE(step, MAX_CODES_PER_STEP);
  }
  EXPECT_GE(perStep.size(), 4U);
  EXPECT_TRUE(otherInFirstStep) << "the other terminal's key waited behind the flood";
}

TEST(JoinedEvents, TheTerminalTagIsTakenByTheInputManager) {
  const InputManager& input = InputManager::getInstance();
  EXPECT_TRUE(input.isValid(TERMINAL_EVENT));
  EventTerminal event(3, true);
  EXPECT_EQ(event.getType(), "__terminal__");
  EXPECT_EQ(event.getTerminal(), 3);
  EXPECT_TRUE(event.isJoined());
  EXPECT_EQ(EventKeyboard().getTerminal(), 0);
  EXPECT_EQ(EventMouse().getTerminal(), 0);
}

}  // namespace

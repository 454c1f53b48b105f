#include <brimstack/InputManager.h>

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <brimstack/Event.h>
#include <brimstack/EventKeyboard.h>
#include <brimstack/EventMouse.h>
#include <brimstack/GameManager.h>
#include <brimstack/GraphicsManager.h>
#include "Harness.h"
#include <brimstack/LogManager.h>
#include <brimstack/Object.h>

using namespace brimstack;

namespace {

using Received = std::vector<std::string>;

// Keeps every keyboard and mouse event it receives, as "key <code>" or
// "click <action> at <column>,<row>".
class InputRecorder : public Object {
 public:
  InputRecorder() {
    registerInterest(KEYBOARD_EVENT);
    registerInterest(MOUSE_EVENT);
  }

  int eventHandler(Event* event) override {
    if (event->getType() == KEYBOARD_EVENT) {
      received_.push_back("key " + std::to_string(static_cast<EventKeyboard*>(event)->getKey()));
    } else if (event->getType() == MOUSE_EVENT) {
      const auto* const mouse = static_cast<EventMouse*>(event);
      received_.push_back("click " + std::to_string(mouse->getMouseAction()) + " at " +
                          std::to_string(mouse->getMouseX()) + "," + std::to_string(mouse->getMouseY()));
    } else {
      received_.push_back("other " + event->getType());
    }
    return 1;
  }

  Received take() { return std::exchange(received_, {}); }

 private:
  Received received_;
};

// One read in a child process with no key waiting: if it waited for a key, the alarm
// would end the child by a signal.
void expectReadNeverWaits() {
  EXPECT_EXIT(
      {
        alarm(10);
        InputManager::getInstance().getInput();
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
}

using Lines = std::vector<std::string>;

constexpr const char* kCaller = "InputManager::getInput()";
const std::string kChecking = "checking for input...";
std::string keyPressed(int code) { return "key pressed --------- " + std::to_string(code); }

// The messages the input manager's reads have logged, in order.
Lines readLog() {
  Lines messages;
  const std::string prefix = harness::logLine(kCaller, "");
  for (const std::string& line : harness::logLines()) {
    if (line.rfind(prefix, 0) == 0) {
      messages.push_back(line.substr(prefix.size()));
    }
  }
  return messages;
}

class Input : public testing::Test {
 protected:
  void SetUp() override {
    input_ = &InputManager::getInstance();
    recorder_ = new InputRecorder;  // the world owns it
  }

  // Queues codes so that reads meet them in the order given; the curses queue hands
  // back the code pushed last first.
  void queue(std::initializer_list<int> codes) {
    for (auto code = std::rbegin(codes); code != std::rend(codes); ++code) {
      ASSERT_EQ(ungetch(*code), OK);
    }
  }
  void click(int column, int row, mmask_t state) {
    MEVENT event{};
    event.x = column;
    event.y = row;
    event.bstate = state;
    ASSERT_EQ(ungetmouse(&event), OK);
  }
  void step() { input_->getInput(); }
  Received received() { return recorder_->take(); }
  // The read messages logged since the last call.
  Lines logged() {
    Lines all = readLog();
    Lines fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())), all.end());
    seen_ = all.size();
    return fresh;
  }

  InputManager* input_ = nullptr;
  InputRecorder* recorder_ = nullptr;
  size_t seen_ = 0;
};

TEST_F(Input, StartsWithEveryModeSetAndLogsItsStart) {
  EXPECT_TRUE(input_->isStarted());
  EXPECT_EQ(harness::countLogLines("InputManager::startUp()", "input init. 1"), 1);
  EXPECT_TRUE(is_keypad(stdscr));
  EXPECT_TRUE(is_nodelay(stdscr));
  mmask_t mask = 0;
  mousemask(BUTTON1_CLICKED, &mask);
  EXPECT_EQ(mask, static_cast<mmask_t>(BUTTON1_CLICKED)) << "only first-button clicks are asked for";
}

// Two players share the keyboard: a key that waits behind another must not wait a step
// for each one before it.
TEST_F(Input, EveryWaitingCodeIsDeliveredInTheSameStepInTypingOrder) {
  queue({'a', KEY_UP, 'b', 'a'});

  step();
  EXPECT_EQ(received(), (Received{"key 97", "key 259", "key 98", "key 97"}));
  EXPECT_EQ(logged(), (Lines{kChecking, keyPressed('a'), keyPressed(KEY_UP), keyPressed('b'), keyPressed('a')}))
      << "one check a step, and each code logged as it is delivered";
  step();
  EXPECT_EQ(received(), Received{});
  EXPECT_EQ(logged(), Lines{kChecking});
}

TEST_F(Input, EveryCodeArrivesAsOneKeyboardEventCarryingItUnchanged) {
  const struct {
    const char* name;
    int code;
    int delivered;
  } cases[] = {
      {"up arrow", KEY_UP, 259},
      {"down arrow", KEY_DOWN, 258},
      {"left arrow", KEY_LEFT, 260},
      {"right arrow", KEY_RIGHT, 261},
      {"space", ' ', 32},
      {"w", 'w', 119},
      {"digit 1", '1', 49},
      {"carriage return", '\r', 13},
      {"function key 1", KEY_F(1), KEY_F(1)},
      {"resize", KEY_RESIZE, KEY_RESIZE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    queue({c.code});
    step();
    EXPECT_EQ(received(), Received{"key " + std::to_string(c.delivered)});
    EXPECT_EQ(logged(), (Lines{kChecking, keyPressed(c.delivered)}));
  }
}

TEST_F(Input, NoInputCallsNoObjectAndLogsOnlyTheCheck) {
  logged();
  const size_t before = harness::logLines().size();
  step();
  step();
  EXPECT_EQ(received(), Received{});
  EXPECT_EQ(logged(), (Lines{kChecking, kChecking}));
  EXPECT_EQ(harness::logLines().size(), before + 2) << "no other line either";
}

TEST_F(Input, OnlyAFirstButtonClickBecomesAMouseEvent) {
  // Curses itself drops events outside what was asked for; a press or a release of the
  // first button passes curses (it builds clicks from them) and must be ignored here.
  const struct {
    const char* name;
    mmask_t state;
    Received delivered;
  } cases[] = {
      {"first-button click", BUTTON1_CLICKED, {"click 0 at 12,5"}},
      {"first-button click with shift held", BUTTON1_CLICKED | BUTTON_SHIFT, {"click 0 at 12,5"}},
      {"first-button press", BUTTON1_PRESSED, {}},
      {"first-button release", BUTTON1_RELEASED, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    click(12, 5, c.state);
    step();
    EXPECT_EQ(received(), c.delivered);
    EXPECT_EQ(logged(), Lines{kChecking}) << "a mouse code is never logged as a key";
    step();
    EXPECT_EQ(received(), Received{}) << "the click is taken whole in one step";
    logged();
  }
}

TEST_F(Input, ClickCarriesScreenColumnAndRowAtTheEdges) {
  const struct {
    int column;
    int row;
  } cases[] = {{0, 0}, {79, 0}, {0, 23}, {79, 23}};
  for (const auto& c : cases) {
    click(c.column, c.row, BUTTON1_CLICKED);
    step();
    EXPECT_EQ(received(), Received{"click 0 at " + std::to_string(c.column) + "," + std::to_string(c.row)});
  }
}

// Curses reports a mouse event it was not asked for (a wheel notch, another button) as
// the mouse code with no event to fetch: that is no key press.
TEST_F(Input, MouseCodeWithoutAMouseEventDeliversNothing) {
  queue({KEY_MOUSE, 'x'});
  step();
  EXPECT_EQ(received(), Received{"key 120"});
  EXPECT_EQ(logged(), (Lines{kChecking, keyPressed('x')}));
}

TEST_F(Input, KeyAndClickQueuedTogetherComeInOneStepInTheOrderRead) {
  queue({'x'});
  click(3, 4, BUTTON1_CLICKED);  // pushed last, so read first
  step();
  EXPECT_EQ(received(), (Received{"click 0 at 3,4", "key 120"}));
  EXPECT_EQ(logged(), (Lines{kChecking, keyPressed('x')}));
}

TEST_F(Input, StartUpShortensTheWaitForTheRestOfAnEscapeSequenceToWellInsideAStep) {
  // Curses waits this long after an Escape byte before it hands over a lone Escape; the
  // bytes of an arrow key, sent together, still arrive within it.
  EXPECT_LT(get_escdelay(), FRAME_TIME_MS);
  EXPECT_GE(get_escdelay(), 10);
}

TEST(InputTypes, OnlyTheKeyboardAndMouseTagsAreValid) {
  const InputManager& input = InputManager::getInstance();
  const struct {
    const char* tag;
    bool valid;
  } cases[] = {
      {"__keyboard__", true},   {"__mouse__", true},     {"__step__", false},     {"__collision__", false},
      {"", false},              {"__KEYBOARD__", false}, {"__keyboard", false},   {"__mouse__ ", false},
      {"__eventview__", false}, {"__outofbounds__", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.tag + "\"");
    EXPECT_EQ(input.isValid(c.tag), c.valid);
  }
}

TEST_F(Input, SecondStartUpReturnsAtOnceWithoutTouchingTheTerminal) {
  ASSERT_EQ(nodelay(stdscr, FALSE), OK);
  ASSERT_EQ(keypad(stdscr, FALSE), OK);
  const size_t before = harness::logLines().size();

  EXPECT_EQ(input_->startUp(), 0);
  EXPECT_FALSE(is_nodelay(stdscr));
  EXPECT_FALSE(is_keypad(stdscr));
  EXPECT_EQ(harness::logLines().size(), before) << "nothing logged";
}

TEST_F(Input, ShutDownClearsOnlyTheFlagSoTheNextStartUpRunsAgain) {
  EXPECT_EQ(input_->shutDown(), 0);
  EXPECT_FALSE(input_->isStarted());
  EXPECT_TRUE(is_nodelay(stdscr)) << "terminal modes stay as they are";

  ASSERT_EQ(nodelay(stdscr, FALSE), OK);
  EXPECT_EQ(input_->startUp(), 0);
  EXPECT_TRUE(input_->isStarted());
  EXPECT_TRUE(is_nodelay(stdscr));
  EXPECT_EQ(harness::countLogLines("InputManager::startUp()", "input init. 1"), 2);
}

// A terminal of our own, whose keyboard side the test holds: what is written to it
// reaches curses as typed bytes, so decoding by the terminal's key table and the
// carriage-return mode are the real ones. It must exist before curses starts.
class TypingTerminal {
 public:
  TypingTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(grantpt(master_), 0);
    EXPECT_EQ(unlockpt(master_), 0);
    const int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(slave);
    harness::setTerminalSize(80, 24);
    const int reader = dup(master_);
    // Curses' output is read and dropped, so that the terminal never fills up.
    std::thread([reader] {
      char discard[4096];
      while (read(reader, discard, sizeof discard) > 0) {
      }
    }).detach();
  }

  // Types the bytes and waits until curses can read every one of them.
  void type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    int waiting = 0;
    for (int tries = 0; tries < 5000 && waiting < static_cast<int>(bytes.size()); ++tries) {
      pollfd ready{STDIN_FILENO, POLLIN, 0};
      ASSERT_EQ(poll(&ready, 1, 5000), 1) << "typed bytes never arrived";
      ASSERT_EQ(ioctl(STDIN_FILENO, FIONREAD, &waiting), 0);
      if (waiting < static_cast<int>(bytes.size())) {
        usleep(1000);
      }
    }
    ASSERT_GE(waiting, static_cast<int>(bytes.size())) << "not every typed byte arrived";
  }

 private:
  int master_ = -1;
};

TEST(TypedInput, ArrowsArriveDecodedAndEnterAsCarriageReturn) {
  TypingTerminal terminal;
  InputManager& input = InputManager::getInstance();
  auto* const recorder = new InputRecorder;
  const char* const upArrow = tigetstr("kcuu1");
  const char* const leftArrow = tigetstr("kcub1");
  ASSERT_TRUE(upArrow != nullptr && upArrow != reinterpret_cast<char*>(-1));
  ASSERT_TRUE(leftArrow != nullptr && leftArrow != reinterpret_cast<char*>(-1));
  ASSERT_GT(std::strlen(upArrow), 1u) << "the arrow is a sequence of bytes on the wire";

  const struct {
    const char* name;
    std::string bytes;
    int delivered;
  } cases[] = {
      {"up arrow", upArrow, 259},
      {"left arrow", leftArrow, 260},
      {"Enter", "\r", 13},
      {"letter", "d", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    terminal.type(c.bytes);
    input.getInput();
    EXPECT_EQ(recorder->take(), Received{"key " + std::to_string(c.delivered)});
    input.getInput();
    EXPECT_EQ(recorder->take(), Received{}) << "nothing left of the sequence";
  }
}

// No read waits for the rest of a sequence: what came of one waits across steps, and
// comes byte by byte, a lone Escape first, once it is older than the escape delay.
TEST(TypedInput, AnUnfinishedSequenceWaitsAcrossStepsNotWithinOne) {
  TypingTerminal terminal;
  InputManager& input = InputManager::getInstance();
  auto* const recorder = new InputRecorder;
  const char* const upArrow = tigetstr("kcuu1");
  ASSERT_TRUE(upArrow != nullptr && upArrow != reinterpret_cast<char*>(-1));
  const std::string arrow = upArrow;
  ASSERT_GT(arrow.size(), 2u);

  terminal.type(arrow.substr(0, 2));
  input.getInput();
  EXPECT_EQ(recorder->take(), Received{}) << "half an arrow is no key yet";
  terminal.type(arrow.substr(2));
  input.getInput();
  EXPECT_EQ(recorder->take(), Received{"key 259"});

  terminal.type("\x1b");
  input.getInput();
  EXPECT_EQ(recorder->take(), Received{}) << "a fresh Escape may begin a sequence";
  usleep(static_cast<useconds_t>(ESCAPE_DELAY_MS) * 2000);
  input.getInput();
  EXPECT_EQ(recorder->take(), Received{"key 27"});
  input.getInput();
  EXPECT_EQ(recorder->take(), Received{});
}

// Bytes of 0x80 and above, and the UTF-8 characters they start, are no keys; the keys
// around them still come.
TEST(TypedInput, NonAsciiBytesAreNoKeys) {
  TypingTerminal terminal;
  InputManager& input = InputManager::getInstance();
  auto* const recorder = new InputRecorder;
  terminal.type("a\xF1\xC3\xA0\xC3\xB1\xF0\x9F\x98\x80\xFF" "b");
  input.getInput();
  EXPECT_EQ(recorder->take(), (Received{"key 97", "key 98"}));
  EXPECT_EQ(harness::countLogLines(kCaller, keyPressed(0xF1)), 0);
}

// CTRL + S and CTRL + Q are keys like any other while the game runs: the terminal's
// flow control is off, and back on once curses has ended.
TEST(TypedInput, FlowControlIsOffWhileTheGameRunsAndCtrlSIsAKey) {
  TypingTerminal terminal;
  termios before{};
  ASSERT_EQ(tcgetattr(STDIN_FILENO, &before), 0);
  before.c_iflag |= IXON;
  ASSERT_EQ(tcsetattr(STDIN_FILENO, TCSANOW, &before), 0);
  InputManager& input = InputManager::getInstance();
  auto* const recorder = new InputRecorder;
  termios playing{};
  ASSERT_EQ(tcgetattr(STDIN_FILENO, &playing), 0);
  EXPECT_EQ(playing.c_iflag & IXON, 0u);
  terminal.type("\x13x\x11");
  input.getInput();
  EXPECT_EQ(recorder->take(), (Received{"key 19", "key 120", "key 17"}));
  GraphicsManager::getInstance().shutDown();
  termios after{};
  ASSERT_EQ(tcgetattr(STDIN_FILENO, &after), 0);
  EXPECT_NE(after.c_iflag & IXON, 0u) << "flow control is back at the end";
}

TEST(TypedInput, KeysTypedWithinOneStepAreAllTakenInThatStepInTypingOrder) {
  TypingTerminal terminal;
  InputManager& input = InputManager::getInstance();
  auto* const recorder = new InputRecorder;
  const char* const rightArrow = tigetstr("kcuf1");
  ASSERT_TRUE(rightArrow != nullptr && rightArrow != reinterpret_cast<char*>(-1));
  terminal.type(std::string("w") + rightArrow + rightArrow + "s\x1b" + "d");
  input.getInput();
  EXPECT_EQ(recorder->take(), (Received{"key 119", "key 261", "key 261", "key 115", "key 27", "key 100"}))
      << "an Escape followed by more keys is a key of its own";
  input.getInput();
  EXPECT_EQ(recorder->take(), Received{});
}

// What the terminal sends for mouse actions other than a first-button click, in the
// form xterm-256color's entry names (ESC [ < button ; column ; row, M pressed, m
// released). Each is followed by a letter, so that the step shows what the report
// delivered before it.
TEST(TypedInput, AMouseReportOtherThanAFirstButtonClickDeliversNothing) {
  TypingTerminal terminal;
  InputManager& input = InputManager::getInstance();
  auto* const recorder = new InputRecorder;
  const char* const mouse = tigetstr("kmous");
  ASSERT_TRUE(mouse != nullptr && mouse != reinterpret_cast<char*>(-1));
  ASSERT_EQ(std::string(mouse), "\x1b[<") << "the reports below are in the SGR form";

  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"wheel up", "\x1b[<64;11;6M"},
      {"wheel down", "\x1b[<65;11;6M"},
      {"two wheel notches", "\x1b[<64;2;3M\x1b[<64;2;3M"},
      {"middle button", "\x1b[<1;11;6M\x1b[<1;11;6m"},
      {"right button", "\x1b[<2;11;6M\x1b[<2;11;6m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    terminal.type(c.bytes + "z");
    input.getInput();
    EXPECT_EQ(recorder->take(), Received{"key 122"});
    input.getInput();
    EXPECT_EQ(recorder->take(), Received{});
  }
  EXPECT_EQ(harness::countLogLines(kCaller, keyPressed(KEY_MOUSE)), 0);
}

// A paste of thousands of bytes: no step takes more than its share, nothing is lost, and
// the order holds across the steps.
TEST(TypedInput, APasteIsTakenInStepsOfAtMostTheLimitWithNothingLost) {
  TypingTerminal terminal;
  InputManager& input = InputManager::getInstance();
  auto* const recorder = new InputRecorder;
  constexpr int kPasted = 3000;  // within what the terminal holds unread
  std::string paste;
  Received typed;
  for (int i = 0; i < kPasted; ++i) {
    paste += static_cast<char>('a' + i % 26);
    typed.push_back("key " + std::to_string('a' + i % 26));
  }
  terminal.type(paste);

  Received taken;
  std::vector<size_t> perStep;
  for (int steps = 0; steps < kPasted && taken.size() < typed.size(); ++steps) {
    input.getInput();
    const Received now = recorder->take();
    taken.insert(taken.end(), now.begin(), now.end());
    perStep.push_back(now.size());
  }
  EXPECT_EQ(taken, typed);
  const size_t limit = static_cast<size_t>(MAX_CODES_PER_STEP);
  ASSERT_EQ(perStep.size(), (typed.size() + limit - 1) / limit);
  for (size_t i = 0; i + 1 < perStep.size(); ++i) {
    EXPECT_EQ(perStep[i], limit) << "step " << i;
  }
  EXPECT_EQ(perStep.back(), typed.size() - limit * (perStep.size() - 1));
  input.getInput();
  EXPECT_EQ(recorder->take(), Received{});
  EXPECT_EQ(harness::countLogLines("InputManager::getInput()", "checking for input..."),
            static_cast<int>(perStep.size()) + 1);
}

// Start-up on terminals that cannot do everything asked of them. Whatever step fails,
// reads never wait afterwards: the game loop calls getInput every step regardless.
struct TerminalCase {
  const char* term;
  int result;
  const char* line;
};

class PartialStartUp : public testing::TestWithParam<TerminalCase> {
 protected:
  void SetUp() override { setenv("TERM", GetParam().term, 1); }
};

TEST_P(PartialStartUp, LogsTheFailingStepAndStillNeverWaits) {
  InputManager& input = InputManager::getInstance();
  const TerminalCase& c = GetParam();
  ASSERT_TRUE(GraphicsManager::getInstance().isStarted());
  EXPECT_EQ(harness::countLogLines("InputManager::startUp()", c.line), 1);
  EXPECT_EQ(input.isStarted(), c.result == 0);
  EXPECT_TRUE(is_nodelay(stdscr));
  EXPECT_LT(get_escdelay(), FRAME_TIME_MS) << "a lone Escape is not waited on for a whole step";
  expectReadNeverWaits();
  // A start-up that failed is tried again from the beginning by the next call.
  EXPECT_EQ(input.startUp(), c.result);
}

void PrintTo(const TerminalCase& c, std::ostream* out) { *out << "TERM=" << c.term; }

INSTANTIATE_TEST_SUITE_P(
    Terminals, PartialStartUp,
    testing::Values(TerminalCase{"xterm-256color", 0, "input init. 1"},
                    // No way to hide the cursor, and no mouse.
                    TerminalCase{"vt100", -1, "failed mouse"},
                    // No way to hide the cursor; everything else starts.
                    TerminalCase{"xterm-mono", 0, "input init. 1"},
                    // Everything but the mouse: mousemask asks for nothing.
                    TerminalCase{"vt220", -1, "failed mouse"}),
    [](const testing::TestParamInfo<TerminalCase>& info) {
      std::string name = info.param.term;
      for (char& ch : name) {
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      }
      return name;
    });

// The graphics manager that did not start: input start-up stops before setting any
// mode, and reads still must not wait.
TEST(InputWithoutGraphics, ReadsNeverWaitWhenTheGraphicsManagerIsNotStarted) {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  graphics.shutDown();
  ASSERT_FALSE(graphics.isStarted());
  InputManager& input = InputManager::getInstance();
  EXPECT_FALSE(input.isStarted());
  EXPECT_EQ(input.startUp(), -1) << "a later start-up fails the same way";
  EXPECT_EQ(harness::countLogLines("InputManager::startUp()", "input init. 1"), 0);
  EXPECT_TRUE(is_nodelay(stdscr));
  EXPECT_LT(get_escdelay(), FRAME_TIME_MS) << "a lone Escape is not waited on for a whole step";
  expectReadNeverWaits();
}

// A cursor that cannot be hidden is logged and the rest of start-up goes on: without
// the mouse switched on, a drag would select text and a middle click paste into the
// game as keys.
struct CursorCase {
  const char* term;
  mmask_t mouse;
};

void PrintTo(const CursorCase& c, std::ostream* out) { *out << "TERM=" << c.term; }

class HiddenCursorFails : public testing::TestWithParam<CursorCase> {
 protected:
  void SetUp() override { setenv("TERM", GetParam().term, 1); }
};

TEST_P(HiddenCursorFails, EveryOtherModeIsStillSet) {
  InputManager::getInstance();
  EXPECT_EQ(harness::countLogLines("InputManager::startUp()", "failed curs_set"), 1);
  mmask_t mask = 1;
  mousemask(0, &mask);
  EXPECT_EQ(mask, GetParam().mouse);
  EXPECT_TRUE(is_keypad(stdscr));
  EXPECT_TRUE(is_nodelay(stdscr));
}

INSTANTIATE_TEST_SUITE_P(Terminals, HiddenCursorFails,
                         testing::Values(CursorCase{"xterm-mono", BUTTON1_CLICKED},
                                         CursorCase{"vt100", 0}),  // its entry knows no mouse
                         [](const testing::TestParamInfo<CursorCase>& info) {
                           std::string name = info.param.term;
                           for (char& ch : name) {
                             ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

}  // namespace

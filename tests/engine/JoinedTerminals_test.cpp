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

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <thread>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <brimstack/Box.h>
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
#include "ScreenModel.h"

using namespace brimstack;

namespace {

// Every keyboard, mouse and terminal event, as "key <terminal> <code>", "click
// <terminal> <x>,<y>" and "joined <terminal>" or "left <terminal>".
class Recorder : public Object {
 public:
  // Registered before a test joins its first terminal, so the joined events reach the recorder
  // too.
  Recorder() {
    registerInterest(KEYBOARD_EVENT);
    registerInterest(MOUSE_EVENT);
    registerInterest(TERMINAL_EVENT);
  }
  // The tag is tested before each cast, because it alone tells which class the event is. An event
  // with another tag leaves no entry. A click at column 3, row 4 of terminal 2 is kept as "click 2
  // 3,4".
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
  // Entries stay in order of arrival and pile up until a test clears them, so a test that counts
  // keys must first wait for its joins and clear the list.
  std::vector<std::string> received;
};

std::pair<int, int> xy(Position p) { return {p.getX(), p.getY()}; }

// Works on the raw bytes sent to a terminal, so a text is found only when it was sent in one
// piece, with no escape sequence in the middle.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Compares whole entries, so that looking for "left 1" is not satisfied by "left 12".
bool has(const std::vector<std::string>& list, const std::string& item) {
  for (const std::string& entry : list) {
    if (entry == item) {
      return true;
    }
  }
  return false;
}

// Terminal 0 is the game's own, 80 columns wide here. Each test joins further terminals to it and
// learns of their keys, joins and departures from the recorder.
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
  // The smallest player gives the shared size: of 80, 100 and 60 columns that is 60. Were the
  // watcher counted, it would be 30 x 10.
  Pty big(100, 40);
  Pty small(60, 20);
  Pty watcher(30, 10);
  const int first = graphics_->addTerminal(big.slave(), "xterm-256color");
  const int second = graphics_->addTerminal(small.slave(), "vt100");
  // The third argument is the lender's link, -1 for none; the last one makes the terminal a
  // spectator.
  const int third = graphics_->addTerminal(watcher.slave(), "xterm-256color", -1, true);
  // Joined terminals are numbered above 0, which is taken by the game's own, and each later one
  // gets a higher number. The list from getTerminals leaves terminal 0 out, though hasTerminal
  // knows it.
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
  // With a number the size is that terminal's own; without one it is the size shared by the
  // players.
  EXPECT_EQ(graphics_->getHorizontal(0), 80);
  EXPECT_EQ(graphics_->getHorizontal(), 60) << "the spectator's 30 columns do not count";
  EXPECT_EQ(graphics_->getVertical(), 20);

  // Twenty characters from column 2 end at column 21, which fits even the watcher's 30 columns, so
  // no terminal cuts the text off.
  const std::string text = "HELLO-EVERY-TERMINAL";
  ASSERT_TRUE(stepUntil(
      [&] { return contains(big.output(), text) && contains(small.output(), text) && contains(watcher.output(), text); },
      [&] { graphics_->drawString(Position(2, 3), text, ALIGN_LEFT, 3); }))
      << "big:\n" << big.output() << "\nsmall:\n" << small.output();
  // The joins came as events, in joining order.
  EXPECT_EQ(std::vector<std::string>(recorder_->received.begin(), recorder_->received.begin() + 3),
            (std::vector<std::string>{"joined " + std::to_string(first), "joined " + std::to_string(second),
                                      "joined " + std::to_string(third)}));
  // The logged size is the terminal's own, not the shared one.
  EXPECT_EQ(harness::countLogLines("GraphicsManager::addTerminal()",
                                   "terminal " + std::to_string(second) + " joined: type \"vt100\", 60 x 20"),
            1);
}

// A player made a spectator stays joined, and from then on counts as one: its size no
// longer shrinks the game's, and a second call, terminal 0 and unknown numbers change
// nothing.
TEST_F(Joined, APlayerMadeASpectatorStaysAndItsSizeNoLongerCounts) {
  Pty small(40, 12);
  Pty large(100, 30);
  const int player = graphics_->addTerminal(small.slave(), "xterm-256color");
  const int other = graphics_->addTerminal(large.slave(), "xterm-256color");
  ASSERT_GT(other, player);
  ASSERT_EQ(graphics_->getHorizontal(), 40);
  EXPECT_FALSE(graphics_->makeSpectator(0));
  EXPECT_FALSE(graphics_->makeSpectator(other + 1));
  EXPECT_TRUE(graphics_->makeSpectator(player));
  EXPECT_FALSE(graphics_->makeSpectator(player)) << "made a spectator twice";
  EXPECT_TRUE(graphics_->isSpectator(player));
  EXPECT_TRUE(graphics_->hasTerminal(player));
  EXPECT_FALSE(graphics_->isSpectator(other));
  EXPECT_EQ(graphics_->getHorizontal(), 80) << "the spectator's 40 columns still count";
  EXPECT_EQ(graphics_->getVertical(), 24);
  EXPECT_EQ(harness::countLogLines("GraphicsManager::makeSpectator()",
                                   "terminal " + std::to_string(player) + " watches from now on"),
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
  // A colour is ESC [ 3 n m or ESC [ 4 n m (a cursor move, ESC [ 3 ; 1 H, is none).
  for (const char* sequence : {"38;5", "48;5", "\x1b[39;49m", "39m", "49m"}) {
    EXPECT_FALSE(contains(plain.output(), sequence)) << "a colour sequence went to the vt100: " << sequence;
  }
  for (const char layer : {'3', '4'}) {
    for (char n = '0'; n <= '9'; ++n) {
      const std::string sequence = std::string("\x1b[") + layer + n + "m";
      EXPECT_FALSE(contains(plain.output(), sequence)) << "a colour sequence went to the vt100: " << sequence;
    }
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
  // Both joined events must be in before the list is cleared, or a late one would be counted among
  // the keys below.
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
  // The condition moves what has arrived into keys each time it runs, because the bytes typed on
  // separate terminals may be read in different steps. It stops at five or more, leaving any
  // surplus for the count at the end to catch.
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
    // The space after the number belongs to the prefix: without it, terminal 1 would also claim
    // the keys of terminal 12.
    if (key.rfind("key " + std::to_string(first) + " ", 0) == 0) {
      ofFirst.push_back(key);
    } else if (key.rfind("key " + std::to_string(second) + " ", 0) == 0) {
      ofSecond.push_back(key);
    }
  }
  EXPECT_TRUE(has(keys, "key 0 99"));
  EXPECT_EQ(ofFirst, (std::vector<std::string>{expected[1], expected[2]}));
  EXPECT_EQ(ofSecond, (std::vector<std::string>{expected[3], expected[4]}));
  // Catches stray and doubled keys. An up arrow that was not decoded would come as 27, 79 and 65
  // instead of the single code 259, and push the count past five.
  EXPECT_EQ(keys.size(), expected.size());
}

TEST_F(Joined, AResizedTerminalSendsAResizeOfItsOwn) {
  Pty one(80, 24);
  const int first = graphics_->addTerminal(one.slave(), "xterm-256color");
  ASSERT_GT(first, 0);
  one.resize(50, 15);
  // Octal 0632 is 410, the code ncurses gives KEY_RESIZE. The resize therefore arrives as a
  // keyboard event that carries the number of the terminal whose size changed.
  const std::string resize = "key " + std::to_string(first) + " " + std::to_string(0632);
  ASSERT_TRUE(stepUntil([&] { return has(recorder_->received, resize); }));
  EXPECT_EQ(graphics_->getHorizontal(first), 50);
  EXPECT_EQ(graphics_->getVertical(first), 15);
  // The shared width follows the resized player, the smaller of 80 and 50, while terminal 0 keeps
  // its own 80.
  EXPECT_EQ(graphics_->getHorizontal(), 50);
  EXPECT_EQ(graphics_->getHorizontal(0), 80);
}

TEST_F(Joined, AHangUpIsDroppedWithALeftEventAndTheOthersPlayOn) {
  Pty leaving(80, 24);
  Pty staying(80, 24);
  const int gone = graphics_->addTerminal(leaving.slave(), "xterm-256color");
  const int kept = graphics_->addTerminal(staying.slave(), "xterm-256color");
  ASSERT_GT(kept, 0);
  // Closing the side the test holds is what a vanished terminal window does: the game's side is
  // hung up.
  leaving.closeMaster();
  ASSERT_TRUE(stepUntil([&] { return has(recorder_->received, "left " + std::to_string(gone)); }));
  EXPECT_FALSE(graphics_->hasTerminal(gone));
  EXPECT_EQ(graphics_->getTerminals(), std::vector<int>{kept});
  EXPECT_EQ(harness::countLogLines("GraphicsManager::dropTerminal()",
                                   "terminal " + std::to_string(gone) + " dropped: the terminal hung up"),
            1);
  // The drop must leave the other terminal working both ways, so its keys are tried first and its
  // picture after that.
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
    // The game gets link[0] and owns it once the terminal is accepted, so the test closes only
    // link[1].
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, link), 0);
    const int number = graphics_->addTerminal(pty.slave(), "xterm-256color", link[0]);
    ASSERT_GT(number, 0);
    // Entries from the first round are still in the list during the second. They cannot be
    // mistaken for new ones, since the second terminal has another number.
    ASSERT_TRUE(stepUntil([&] { return has(recorder_->received, "joined " + std::to_string(number)); }));
    EXPECT_TRUE(graphics_->hasTerminal(number));
    if (closes) {
      // Only the sending direction is ended. The game reads an end of file, yet its last line can
      // still be received here; closing link[1] outright would lose it.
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
    // poll reports POLLHUP without being asked for it. It shows that the game closed its end,
    // where POLLIN alone could mean just the waiting line.
    EXPECT_NE(ended.revents & POLLHUP, 0) << "the link was not closed";
    std::string said;
    char bytes[16];
    ssize_t got = 0;
    // Reading on to the end collects the line even if it comes in pieces. The loop stops at 0 for
    // an ended link and at -1 for a reset one, so both count as closed.
    while ((got = read(link[1], bytes, sizeof bytes)) > 0) {
      said.append(bytes, static_cast<size_t>(got));
    }
    EXPECT_LE(got, 0) << "the link was not closed";
    // An exact comparison: the reply is sent once, with nothing before or after it.
    EXPECT_EQ(said, std::string(TERMINAL_REPLY_GIVEN_BACK) + "\n");
    EXPECT_TRUE(contains(pty.output(), "\x1b[?1049l")) << "off the alternate screen";
    close(link[1]);
  }
}

TEST_F(Joined, RemovingGivesTheTerminalBackAsItWas) {
  Pty pty(80, 24);
  termios before{};
  // Settings are read through the watching descriptor, because the lent one is closed when the
  // terminal is given back and could not be asked afterwards.
  ASSERT_EQ(tcgetattr(pty.watch(), &before), 0);
  // A terminal that began without echo and line mode would let the checks below pass without the
  // game having changed or restored anything.
  ASSERT_TRUE((before.c_lflag & ECHO) != 0 && (before.c_lflag & ICANON) != 0);
  const int number = graphics_->addTerminal(pty.slave(), "xterm-256color");
  ASSERT_GT(number, 0);
  termios playing{};
  ASSERT_EQ(tcgetattr(pty.watch(), &playing), 0);
  EXPECT_EQ(playing.c_lflag & (ECHO | ICANON), 0u) << "keys come at once, unechoed";
  EXPECT_NE(playing.c_lflag & ISIG, 0u) << "CTRL + C still signals the lender";
  // With ICRNL off, Enter stays a carriage return, code 13, rather than being turned into a line
  // feed.
  EXPECT_EQ(playing.c_iflag & ICRNL, 0u);
  ASSERT_TRUE(stepUntil([&] { return contains(pty.output(), "GIVE-BACK"); },
                        [&] { graphics_->drawString(Position(1, 1), "GIVE-BACK", ALIGN_LEFT, 1); }));
  // Discards what was sent so far, so that the next call returns only what the removal itself
  // wrote.
  pty.fresh();

  graphics_->removeTerminal(number);
  EXPECT_FALSE(graphics_->hasTerminal(number));
  termios after{};
  ASSERT_EQ(tcgetattr(pty.watch(), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  // The control characters are kept apart from the flag words, so equal flags would not show that
  // this one was restored.
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  const std::string last = pty.fresh();
  EXPECT_TRUE(contains(last, "\x1b[?1049l")) << "off the alternate screen: " << last;
  EXPECT_TRUE(contains(last, "\x1b[?25h") || contains(last, "\x1b[?12l\x1b[?25h")) << "cursor shown: " << last;
  // Only the tail is matched, since the sequence may name further mouse modes ahead of 1000.
  EXPECT_TRUE(contains(last, "1000l")) << "mouse reports off: " << last;
  // fcntl fails with -1 on a descriptor that is no longer open.
  EXPECT_EQ(fcntl(pty.slave(), F_GETFD), -1) << "the lent descriptor was closed";

  // The removal happened between steps, so one read is made before looking for its event.
  InputManager::getInstance().getInput();
  EXPECT_TRUE(has(recorder_->received, "left " + std::to_string(number)));
  // Neither of these two calls may change anything: the first number is already gone, and 0 is the
  // game's own terminal.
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
  // ESC [ H moves the cursor to the top left corner and ESC [ J erases from there to the end of
  // the screen; the order matters, as the erasing starts at the cursor.
  EXPECT_TRUE(contains(last, "\x1b[H\x1b[J")) << "vt100's clear: " << last;
}

TEST_F(Joined, TypesCursesCannotDriveAndAFullTableAreRefusedAndTheCallerKeepsItsFds) {
  Pty dumb(80, 24);
  // The first type has an entry but no way to move the cursor; the second has no entry at all.
  EXPECT_EQ(graphics_->addTerminal(dumb.slave(), "dumb"), -1);
  EXPECT_EQ(graphics_->addTerminal(dumb.slave(), "no-such-terminal"), -1);
  // A descriptor changes owner only when the join succeeds. Closing it on a refusal would take it
  // from a caller who still uses it.
  EXPECT_NE(fcntl(dumb.slave(), F_GETFD), -1) << "a refused terminal's fd stays open";
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  EXPECT_EQ(graphics_->addTerminal(pipeFds[0], "xterm-256color"), -1) << "no terminal";
  EXPECT_NE(fcntl(pipeFds[0], F_GETFD), -1);
  // Both ends are the test's to close, as the refused join took neither.
  close(pipeFds[0]);
  close(pipeFds[1]);

  // Holds every pseudo-terminal open to the end of the test; one destroyed early would hang up and
  // free its place in the table.
  std::vector<std::unique_ptr<Pty>> ptys;
  // Starts at 1 because terminal 0 takes a place too: MAX_TERMINALS - 1 joins fill the table.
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
  // The same descriptor that was refused above is accepted once a place is free, and its number is
  // higher than the one just given up.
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
  // All the strings are drawn in every step, so the absences checked below concern text that
  // really was drawn somewhere.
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
  // A number that was not given out is refused with -1.
  EXPECT_EQ(graphics_->drawStringOn(second + 1, Position(0, 0), "x", ALIGN_LEFT, 0), -1);
}

// A centred picture: the part given lies in the middle of every terminal, by each one's
// own size; a cell of a terminal's screen names the world position drawn there; without
// centring, the view's corner is every screen's top-left cell again.
TEST_F(Joined, ACentredPictureLiesInTheMiddleOfEveryTerminal) {
  Pty small(20, 10);
  Pty large(100, 40);
  const int first = graphics_->addTerminal(small.slave(), "xterm-256color");
  const int second = graphics_->addTerminal(large.slave(), "xterm-256color", -1, true);
  ASSERT_GT(second, 0);
  EXPECT_EQ(xy(graphics_->pictureOffset(0)), std::make_pair(0, 0));
  graphics_->centrePicture(Box(Position(0, 0), 20, 10));
  struct Case {
    int terminal;
    Position offset;
  };
  const Case cases[] = {{0, Position(30, 7)}, {first, Position(0, 0)}, {second, Position(40, 15)}};
  for (const Case& c : cases) {
    SCOPED_TRACE("terminal " + std::to_string(c.terminal));
    EXPECT_EQ(xy(graphics_->pictureOffset(c.terminal)), xy(c.offset));
    EXPECT_EQ(xy(graphics_->screenToWorld(c.terminal, c.offset)), std::make_pair(0, 0));
  }
  // A part of the view that is not at its corner: its middle is each screen's.
  graphics_->centrePicture(Box(Position(30, 2), 40, 20));
  EXPECT_EQ(xy(graphics_->pictureOffset(0)), std::make_pair(-10, 0));
  EXPECT_EQ(xy(graphics_->pictureOffset(first)), std::make_pair(-40, -7));
  EXPECT_EQ(xy(graphics_->pictureOffset(second)), std::make_pair(0, 8));
  // Terminal 0 draws its cells moved.
  graphics_->centrePicture(Box(Position(0, 0), 20, 10));
  graphics_->drawString(Position(0, 0), "CORNER", ALIGN_LEFT, 0);
  EXPECT_EQ(harness::bufferRows().at(7).substr(30, 6), "CORNER");
  graphics_->swapBuffers();
  // Far off parts push the picture off every screen without harm.
  graphics_->centrePicture(Box(Position(2000000000, -2000000000), 5, 5));
  EXPECT_TRUE(stepUntil([] { return true; }, [&] { graphics_->drawString(Position(0, 0), "x", ALIGN_LEFT, 0); }));
  graphics_->stopCentring();
  EXPECT_EQ(xy(graphics_->pictureOffset(second)), std::make_pair(0, 0));
  EXPECT_EQ(xy(graphics_->screenToWorld(second, Position(3, 4))), std::make_pair(3, 4));
}

// The game ending gives every terminal back and tells each lender so before the line
// that says the terminal was set right; a terminal removed on its own is told nothing.
TEST_F(Joined, TheGamesEndIsToldOnTheLinkOfEveryTerminalItGivesBack) {
  Pty pty(80, 24);
  int link[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, link), 0);
  ASSERT_GT(graphics_->addTerminal(pty.slave(), "xterm-256color", link[0]), 0);
  graphics_->shutDown();
  std::string said;
  char bytes[64];
  for (ssize_t got; (got = read(link[1], bytes, sizeof bytes)) > 0;) {
    said.append(bytes, static_cast<size_t>(got));
  }
  EXPECT_EQ(said, std::string(TERMINAL_REPLY_GAME_OVER) + "\n" + TERMINAL_REPLY_GIVEN_BACK + "\n");
  close(link[1]);
}

// Job control on the link: the stop byte gives the terminal's screen and modes back
// and keeps it joined, drawing nothing and reading nothing; the continue byte sets the
// game's modes and screen again and draws the frame whole; and the game's end while it
// is stopped writes nothing more and leaves the modes to whoever has the terminal.
TEST_F(Joined, AStoppedLenderGetsItsTerminalAsItWasAndAContinueDrawsItWhole) {
  Pty pty(80, 24);
  termios before{};
  ASSERT_EQ(tcgetattr(pty.watch(), &before), 0);
  int link[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, link), 0);
  const int number = graphics_->addTerminal(pty.slave(), "xterm-256color", link[0]);
  ASSERT_GT(number, 0);
  const auto draw = [&] { graphics_->drawString(Position(1, 1), "STOPPABLE", ALIGN_LEFT, 1); };
  ASSERT_TRUE(stepUntil([&] { return contains(pty.output(), "STOPPABLE"); }, draw));
  pty.fresh();
  const auto said = [&] {
    std::string text;
    char bytes[64];
    for (ssize_t got; (got = recv(link[1], bytes, sizeof bytes, MSG_DONTWAIT)) > 0;) {
      text.append(bytes, static_cast<size_t>(got));
    }
    return text;
  };

  const char stop = TERMINAL_LINK_STOP;
  ASSERT_EQ(write(link[1], &stop, 1), 1);
  std::string answer;
  ASSERT_TRUE(stepUntil([&] { return !(answer += said()).empty(); }, draw));
  EXPECT_EQ(answer, std::string(TERMINAL_REPLY_STOPPED) + "\n");
  EXPECT_TRUE(graphics_->hasTerminal(number));
  termios stopped{};
  ASSERT_EQ(tcgetattr(pty.watch(), &stopped), 0);
  EXPECT_EQ(stopped.c_lflag, before.c_lflag);
  EXPECT_EQ(stopped.c_iflag, before.c_iflag);
  const std::string left = pty.fresh();
  EXPECT_TRUE(contains(left, "\x1b[?1049l")) << "off the alternate screen: " << left;
  EXPECT_TRUE(contains(left, "\x1b[?25h")) << "cursor shown: " << left;
  EXPECT_TRUE(contains(left, "1000l")) << "mouse reports off: " << left;

  // Meanwhile the frames change and keys come: none reach it, none are taken.
  recorder_->received.clear();
  pty.type("a");
  for (int step = 0; step < 5; ++step) {
    graphics_->drawString(Position(1, 2), "CHANGED", ALIGN_LEFT, 1);
    InputManager::getInstance().getInput();
    graphics_->swapBuffers();
  }
  EXPECT_EQ(pty.fresh(), "a") << "only the terminal's own echo, in the modes it was given back";
  EXPECT_FALSE(has(recorder_->received, "key " + std::to_string(number) + " 97"));

  // A stop once stopped changes nothing but is answered too; the continue draws the
  // unchanged text again.
  const char again[2] = {TERMINAL_LINK_STOP, TERMINAL_LINK_CONTINUE};
  ASSERT_EQ(write(link[1], again, 2), 2);
  ASSERT_TRUE(stepUntil([&] { return contains(pty.output(), "STOPPABLE"); }, draw));
  const std::string back = pty.fresh();
  EXPECT_TRUE(contains(back, "\x1b[?1049h")) << "onto the alternate screen: " << back;
  EXPECT_TRUE(contains(back, "\x1b[?25l")) << "cursor hidden: " << back;
  EXPECT_TRUE(contains(back, "1000h")) << "mouse reports on: " << back;
  EXPECT_EQ(said(), std::string(TERMINAL_REPLY_STOPPED) + "\n") << "one answer per stop";
  termios playing{};
  ASSERT_EQ(tcgetattr(pty.watch(), &playing), 0);
  EXPECT_EQ(playing.c_lflag & (ECHO | ICANON), 0u);
  // Keys are read again.
  pty.type("b");
  ASSERT_TRUE(stepUntil([&] { return has(recorder_->received, "key " + std::to_string(number) + " 98"); }));

  // Stopped again, the game ends: nothing written, the modes left as they are.
  ASSERT_EQ(write(link[1], &stop, 1), 1);
  answer.clear();
  ASSERT_TRUE(stepUntil([&] { return !(answer += said()).empty(); }));
  EXPECT_EQ(answer, std::string(TERMINAL_REPLY_STOPPED) + "\n");
  pty.fresh();
  termios shells = before;
  shells.c_lflag &= static_cast<tcflag_t>(~ECHO);
  ASSERT_EQ(tcsetattr(pty.watch(), TCSANOW, &shells), 0);
  graphics_->shutDown();
  EXPECT_EQ(said(), std::string(TERMINAL_REPLY_GAME_OVER) + "\n" + TERMINAL_REPLY_GIVEN_BACK + "\n");
  EXPECT_EQ(pty.fresh(), "");
  termios after{};
  ASSERT_EQ(tcgetattr(pty.watch(), &after), 0);
  EXPECT_EQ(after.c_lflag, shells.c_lflag);
  close(link[1]);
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
  // FIONREAD counts the bytes without taking them. A failure gives -1, which is below any number
  // waited for, so a waiting loop runs on to its deadline.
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

  // Three full shares leave 100 keys over, so the flood needs at least four steps.
  const int flood = 3 * MAX_CODES_PER_STEP + 100;
  flooding.type(std::string(static_cast<size_t>(flood), 'x'));
  other.type("y");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepWaitMs);
  // No input is read while waiting here. The whole flood has to be there before the first read, or
  // the first share could fall short of the limit merely because bytes were late.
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
    // Called directly, so that each pass is exactly one read and the keys counted in it are one
    // step's share.
    InputManager::getInstance().getInput();
    int step = 0;
    for (const std::string& event : recorder_->received) {
      if (event == floodKey) {
        ++step;
      } else if (event == otherKey) {
        // The share of a step is added to perStep only after all its events were looked at. The
        // list is thus still empty for the whole first step, whether the other key comes before or
        // after the flood's.
        otherInFirstStep = perStep.empty();
      } else {
        ADD_FAILURE() << "unexpected " << event;
      }
    }
    recorder_->received.clear();
    // Steps that brought none of the flood are left out, so the first entry is the flood's first
    // share.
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
  // A lower bound only, since the shares after the first may be smaller than the limit.
  EXPECT_GE(perStep.size(), 4U);
  EXPECT_TRUE(otherInFirstStep) << "the other terminal's key waited behind the flood";
}

// The keys of one terminal taken by the steps run until the predicate holds, each
// step's in a list of its own, steps that took none left out.
std::vector<std::vector<std::string>> keysPerStep(Recorder& recorder, const std::function<bool()>& done,
                                                  int pauseMs = 2) {
  std::vector<std::vector<std::string>> steps;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepWaitMs);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    recorder.received.clear();
    InputManager::getInstance().getInput();
    GraphicsManager::getInstance().swapBuffers();
    std::vector<std::string> keys;
    for (const std::string& event : recorder.received) {
      if (event.rfind("key ", 0) == 0) {
        keys.push_back(event);
      }
    }
    if (!keys.empty()) {
      steps.push_back(keys);
    }
    usleep(static_cast<useconds_t>(pauseMs) * 1000);
  }
  return steps;
}

// A terminal that sends one Escape every 12 ms, for half a second: a step takes only
// the Escapes that came before it began, never those that come while it waits for the
// rest of a sequence.
TEST_F(Joined, AnEscapeStreamIsTakenOnlyAsItCameAndHoldsUpNoStep) {
  Pty streaming(80, 24);
  const int number = graphics_->addTerminal(streaming.slave(), "xterm-256color");
  ASSERT_GT(number, 0);
  ASSERT_TRUE(stepUntil([&] { return has(recorder_->received, "joined " + std::to_string(number)); }));
  constexpr int kEscapes = 40;
  std::atomic<int> sent{0};
  std::thread sender([&] {
    for (int i = 0; i < kEscapes; ++i) {
      streaming.type("\x1b");
      ++sent;
      usleep(12000);
    }
  });
  int taken = 0;
  const auto steps = keysPerStep(
      *recorder_, [&] { return taken >= kEscapes; }, 25);
  sender.join();
  for (const auto& step : steps) {
    taken += static_cast<int>(step.size());
  }
  // Waiting 25 ms between steps, at most three Escapes can have come before a step; a
  // step that waited for each Escape's rest would take them as they kept coming.
  size_t most = 0;
  for (const auto& step : steps) {
    most = std::max(most, step.size());
    for (const std::string& key : step) {
      EXPECT_EQ(key, "key " + std::to_string(number) + " 27");
    }
  }
  EXPECT_LE(most, 4u) << "one step took " << most << " Escapes";
  EXPECT_GE(steps.size(), 10u);
}

// What came of a sequence so far waits for its rest; only once it is older than the
// escape delay is it taken byte by byte, a lone Escape first.
TEST_F(Joined, AnUnfinishedSequenceWaitsForItsRestAndThenComesAsALoneEscape) {
  Pty pty(80, 24);
  const int number = graphics_->addTerminal(pty.slave(), "xterm-256color");
  ASSERT_GT(number, 0);
  ASSERT_TRUE(stepUntil([&] { return has(recorder_->received, "joined " + std::to_string(number)); }));
  const std::string key = "key " + std::to_string(number) + " ";
  const auto waitFor = [&](int bytes) {
    for (int tries = 0; tries < 5000 && waiting(pty.watch()) < bytes; ++tries) {
      usleep(1000);
    }
  };
  recorder_->received.clear();
  // An arrow split across two packets, as ssh may send it.
  pty.type("\x1bO");
  waitFor(2);
  InputManager::getInstance().getInput();
  EXPECT_EQ(recorder_->received, std::vector<std::string>{}) << "nothing of an unfinished arrow is taken";
  pty.type("A");
  ASSERT_TRUE(stepUntil([&] { return !recorder_->received.empty(); }));
  EXPECT_EQ(recorder_->received, std::vector<std::string>{key + "259"});

  recorder_->received.clear();
  pty.type("\x1b");
  waitFor(1);
  InputManager::getInstance().getInput();
  EXPECT_EQ(recorder_->received, std::vector<std::string>{}) << "a fresh Escape may still begin a sequence";
  usleep(static_cast<useconds_t>(ESCAPE_DELAY_MS) * 2000);
  ASSERT_TRUE(stepUntil([&] { return !recorder_->received.empty(); }));
  EXPECT_EQ(recorder_->received, std::vector<std::string>{key + "27"});

  // An old unfinished sequence comes byte by byte.
  recorder_->received.clear();
  pty.type("\x1b[");
  waitFor(2);
  usleep(static_cast<useconds_t>(ESCAPE_DELAY_MS) * 2000);
  ASSERT_TRUE(stepUntil([&] { return recorder_->received.size() >= 2; }));
  EXPECT_EQ(recorder_->received, (std::vector<std::string>{key + "27", key + "91"}));
}

// Bytes of 0x80 and above, and the UTF-8 characters they start, are no keys; nor are
// control sequences that the type's keys do not name.
TEST_F(Joined, NonAsciiBytesAndTheCharactersTheyStartAreNoKeys) {
  Pty pty(80, 24);
  const int number = graphics_->addTerminal(pty.slave(), "xterm-256color");
  ASSERT_GT(number, 0);
  ASSERT_TRUE(stepUntil([&] { return has(recorder_->received, "joined " + std::to_string(number)); }));
  const struct {
    const char* name;
    std::vector<std::string> parts;
  } cases[] = {
      {"0xF1, q with its top bit cut", {"\xF1"}},
      {"an emoji, its first byte p cut", {"\xF0\x9F\x98\x80"}},
      {"a with grave, C and Space cut", {"\xC3\xA0"}},
      {"n with tilde, C and 1 cut", {"\xC3\xB1"}},
      {"a character split across reads", {"\xC3", "\xA0"}},
      {"a lone continuation byte", {"\x80"}},
      {"an emoji split after its second byte", {"\xF0\x9F", "\x98\x80"}},
      // Control sequences the type's keys do not name end in letters that are game keys
      // (P pauses, Q quits): they are no keys as a whole.
      {"CTRL + up arrow and a paste's start", {"\x1b[1;5A\x1b[200~\x1b[201~\x1b[99;9Q"}},
  };
  const std::string z = "key " + std::to_string(number) + " 122";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_->received.clear();
    for (const std::string& part : c.parts) {
      pty.type(part);
      for (int tries = 0; tries < 5000 && waiting(pty.watch()) < static_cast<int>(part.size()); ++tries) {
        usleep(1000);
      }
      InputManager::getInstance().getInput();
    }
    pty.type("z");
    ASSERT_TRUE(stepUntil([&] { return has(recorder_->received, z); }));
    std::vector<std::string> keys;
    for (const std::string& event : recorder_->received) {
      if (event.rfind("key ", 0) == 0) {
        keys.push_back(event);
      }
    }
    EXPECT_EQ(keys, std::vector<std::string>{z});
    EXPECT_TRUE(graphics_->hasTerminal(number));
  }
}

// The terminal's own memory and descriptors for a whole evening: one screen each,
// resized where it is, freed when it leaves.
long residentKb() {
  std::FILE* const status = std::fopen("/proc/self/status", "r");
  char line[256];
  long kb = -1;
  while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) {
      break;
    }
  }
  if (status != nullptr) {
    std::fclose(status);
  }
  return kb;
}

std::vector<int> openFds() {
  std::vector<int> fds;
  DIR* const dir = opendir("/proc/self/fd");
  while (dir != nullptr) {
    const dirent* const entry = readdir(dir);
    if (entry == nullptr) {
      break;
    }
    if (entry->d_name[0] != '.') {
      fds.push_back(std::atoi(entry->d_name));
    }
  }
  if (dir != nullptr) {
    closedir(dir);
  }
  std::sort(fds.begin(), fds.end());
  return fds;
}

TEST_F(Joined, ResizesJoinsAndLeavesKeepMemoryAndDescriptorsWhereTheyWere) {
  Pty watcher(200, 50);
  const int number = graphics_->addTerminal(watcher.slave(), "xterm-256color", -1, true);
  ASSERT_GT(number, 0);
  const auto showAndWait = [&](int columns, int rows) {
    watcher.resize(columns, rows);
    ASSERT_TRUE(stepUntil([&] {
      watcher.output();
      return graphics_->getHorizontal(number) == columns && graphics_->getVertical(number) == rows;
    })) << columns << " x " << rows;
  };
  // A first round, so that what is made once (curses' tables, the log) is made.
  showAndWait(120, 40);
  showAndWait(200, 50);
  {
    Pty once(200, 50);
    ASSERT_GT(graphics_->addTerminal(once.slave(), "xterm-256color", -1, true), 0);
    ASSERT_TRUE(stepUntil([&] { return once.output().size() > 0; }));
    graphics_->removeTerminal(graphics_->getTerminals().back());
  }
  const long before = residentKb();
  const size_t fdsBefore = openFds().size();
  ASSERT_GT(before, 0);

  for (int i = 0; i < 500; ++i) {
    showAndWait(i % 2 == 0 ? 199 : 200, 50 - i % 3);
  }
  for (int i = 0; i < 200; ++i) {
    Pty guest(200, 50);
    const int joined = graphics_->addTerminal(guest.slave(), "xterm-256color", -1, true);
    ASSERT_GT(joined, 0) << i;
    stepUntil([&] { return guest.output().size() > 0; });
    graphics_->removeTerminal(joined);
  }
  const long after = residentKb();
  std::fprintf(stderr, "resident memory %ld kB before, %ld kB after 500 resizes and 200 joins and leaves\n", before,
               after);
#ifndef __SANITIZE_ADDRESS__
  EXPECT_LE(after - before, 4 * 1024) << "resident memory grew from " << before << " kB to " << after << " kB";
#else
  // AddressSanitizer keeps freed memory resident in its quarantine: the bound is
  // checked in the plain build.
#endif
  EXPECT_EQ(openFds().size(), fdsBefore);
  EXPECT_TRUE(graphics_->hasTerminal(number));
}

// Once a terminal has been given back, nothing more is written to what it used: the
// descriptor numbers it had are given to a spy pipe, which must stay empty through
// the host's end, whether it ends by SIGTERM or by shutting down.
TEST_F(Joined, NothingReachesAGivenBackTerminalsDescriptorsAtTheHostsEnd) {
  for (const bool bySignal : {true, false}) {
    SCOPED_TRACE(bySignal ? "SIGTERM" : "shut down");
    int spy[2];
    ASSERT_EQ(pipe(spy), 0);
    fcntl(spy[0], F_SETFL, O_NONBLOCK);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(spy[0]);
      Pty pty(80, 24);
      const std::vector<int> fdsBefore = openFds();
      const int number = graphics_->addTerminal(pty.slave(), "xterm-256color");
      if (number <= 0) {
        _exit(3);
      }
      const std::vector<int> fdsJoined = openFds();
      stepUntil([&] { return pty.output().size() > 0; },
                [&] { graphics_->drawString(Position(1, 1), "BEFORE", ALIGN_LEFT, 1); });
      graphics_->removeTerminal(number);
      std::vector<int> used;
      std::set_difference(fdsJoined.begin(), fdsJoined.end(), fdsBefore.begin(), fdsBefore.end(),
                          std::back_inserter(used));
      for (const int fd : used) {
        if (fd != spy[1]) {
          dup2(spy[1], fd);
        }
      }
      InputManager::getInstance().getInput();
      graphics_->swapBuffers();
      if (bySignal) {
        raise(SIGTERM);
      }
      graphics_->shutDown();
      _exit(used.empty() ? 4 : 0);
    }
    close(spy[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (!bySignal) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::string leaked;
    char bytes[4096];
    for (ssize_t got; (got = read(spy[0], bytes, sizeof bytes)) > 0;) {
      leaked.append(bytes, static_cast<size_t>(got));
    }
    close(spy[0]);
    EXPECT_EQ(leaked, "") << "written after the terminal was given back";
  }
}

TEST(JoinedEvents, TheTerminalTagIsTakenByTheInputManager) {
  const InputManager& input = InputManager::getInstance();
  EXPECT_TRUE(input.isValid(TERMINAL_EVENT));
  EventTerminal event(3, true);
  EXPECT_EQ(event.getType(), "__terminal__");
  EXPECT_EQ(event.getTerminal(), 3);
  EXPECT_TRUE(event.isJoined());
  // An event built without a terminal belongs to the game's own, number 0.
  EXPECT_EQ(EventKeyboard().getTerminal(), 0);
  EXPECT_EQ(EventMouse().getTerminal(), 0);
}

}  // namespace

// A terminal far wider than it is high shows every row of the game; where the cells it
// would take pass the cap, it is drawn on fewer columns, all its rows still, and every
// cell it is not drawn on is cleared of what it showed before. The game's picture is as
// large as the terminal, each of its rows marked at both ends of the part drawn.
TEST_F(Joined, AWideLowTerminalShowsEveryRowAndClearsWhatItDoesNotDraw) {
  struct Size {
    int columns;
    int rows;
  };
  const Size sizes[] = {{3000, 9}, {6000, 9}, {60000, 9}, {120, 4000}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    Pty pty(size.columns, size.rows);
    const int number = graphics_->addTerminal(pty.slave(), "xterm-256color", -1, true);
    ASSERT_GT(number, 0);
    const JoinedTerminal* const joined = graphics_->getJoined(number);
    ASSERT_NE(joined, nullptr);
    const int drawn = joined->getScreenColumns();
    EXPECT_EQ(joined->getScreenRows(), size.rows) << "no row is cut";
    EXPECT_EQ(drawn, std::min(size.columns, JoinedTerminal::MOST_CELLS / size.rows));
    EXPECT_LE(static_cast<long long>(drawn) * joined->getScreenRows(), JoinedTerminal::MOST_CELLS);

    graphics_->centrePicture(Box(Position(0, 0), size.columns, size.rows));
    const Position offset = graphics_->pictureOffset(number);
    EXPECT_EQ(offset.getY(), 0);
    // Each row's marks, in the picture's columns that land on the first and the last
    // columns drawn.
    const auto left = [&](int y) { return "L" + std::to_string(y % 1000) + "|"; };
    const auto right = [&](int y) { return "|R" + std::to_string(y % 1000); };
    const auto draw = [&] {
      for (int y = 0; y < size.rows; ++y) {
        graphics_->drawString(Position(-offset.getX(), y), left(y), ALIGN_LEFT, 3);
        graphics_->drawString(Position(drawn - offset.getX(), y), right(y), ALIGN_RIGHT, 3);
      }
    };
    ScreenModel screen(size.columns, size.rows);
    int firstMissing = -1;
    const auto everyRowShown = [&] {
      screen.feed(pty.fresh());
      for (int y = 0; y < size.rows; ++y) {
        const std::string r = right(y);
        if (screen.row(y, 0, static_cast<int>(left(y).size())) != left(y) ||
            screen.row(y, drawn - static_cast<int>(r.size()), static_cast<int>(r.size())) != r) {
          firstMissing = y;
          return false;
        }
      }
      return true;
    };
    ASSERT_TRUE(stepUntil(everyRowShown, draw))
        << "row 0: " << screen.row(0, 0, 8) << " ... " << screen.row(0, drawn - 8, 8)
        << "\nlast row: " << screen.row(size.rows - 1, 0, 8) << " ... " << screen.row(size.rows - 1, drawn - 8, 8)
        << "\nfirst row not shown: " << firstMissing;
    // Everything else is blank: between the marks, and right of the columns drawn.
    int stale = 0;
    for (int y = 0; y < size.rows; ++y) {
      const int from = static_cast<int>(left(y).size());
      const int to = drawn - static_cast<int>(right(y).size());
      for (int x = 0; x < size.columns; ++x) {
        if ((x < from || x >= to) && x < drawn) {
          continue;
        }
        stale += screen.at(x, y) != ' ' ? 1 : 0;
      }
    }
    EXPECT_EQ(stale, 0) << "cells that still show old text or stray bytes";
    graphics_->stopCentring();
    graphics_->removeTerminal(number);
  }
}

// Every way out of the game by a signal: CTRL + C, CTRL + \ and a hang-up (as when an
// ssh connection closes). Whatever screen it comes on, the shell the game was started
// from must get its terminal back as it was: echo and line mode on, the cursor visible,
// and the shell's own screen with its earlier output restored.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GameSession.h"

namespace {

using robust::GameSession;
using robust::Screen;

const std::string kPrompt = "quazor-shell$";
const std::string kMarker = "shell-output-before-quazor";

struct InterruptCase {
  Screen screen;
  int columns;
  int rows;
};

void PrintTo(const InterruptCase& c, std::ostream* out) { *out << robust::screenName(c.screen); }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The blank-separated words of text; stty separates some settings with semicolons.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    if (!word.empty() && word.back() == ';') {
      word.pop_back();
    }
    found.push_back(word);
  }
  return found;
}

bool hasWord(const std::vector<std::string>& found, const std::string& word) {
  for (const std::string& w : found) {
    if (w == word) {
      return true;
    }
  }
  return false;
}

// The shell's terminal after the game: its screen back with the output from before, the
// cursor shown, and echo, line mode and carriage-return translation on again.
void expectTheShellsTerminal(GameSession& game) {
  const std::string screen = game.tmux().screen();
  EXPECT_NE(screen.find(kMarker), std::string::npos) << "the shell's screen was not restored:\n" << screen;
  EXPECT_EQ(game.tmux().format("#{alternate_on}"), "0");
  EXPECT_EQ(game.tmux().format("#{cursor_flag}"), "1");

  game.runShell("stty -a > stty.txt; echo stty-saved-$((40+2))");
  ASSERT_TRUE(game.tmux().waitFor("stty-saved-42", robust::kWait)) << game.tmux().screen();
  const std::string stty = readFile(game.dir() + "/stty.txt");
  const std::vector<std::string> settings = words(stty);
  ASSERT_TRUE(hasWord(settings, "speed")) << stty;
  EXPECT_TRUE(hasWord(settings, "echo")) << stty;
  EXPECT_TRUE(hasWord(settings, "icanon")) << stty;
  EXPECT_FALSE(hasWord(settings, "-echo")) << stty;
  EXPECT_FALSE(hasWord(settings, "-icanon")) << stty;
  EXPECT_TRUE(hasWord(settings, "icrnl")) << "carriage returns are still not translated: " << stty;
}

class CtrlC : public testing::TestWithParam<InterruptCase> {};

TEST_P(CtrlC, GivesTheShellItsTerminalBack) {
  GameSession game(GetParam().columns, GetParam().rows);
  game.startShell();
  ASSERT_TRUE(game.tmux().waitFor(kPrompt, robust::kWait)) << game.tmux().screen();
  // Arithmetic expansion keeps the typed command line from containing the text waited
  // for, so only the command's output can match.
  game.runShell("echo " + kMarker + "; " + robust::gameCommand(game.reportDir()) +
                "; echo $? > exit-status.txt; echo quazor-ended-$((40+2))");
  ASSERT_TRUE(game.reach(GetParam().screen)) << game.tmux().screen();
  ASSERT_EQ(game.tmux().format("#{alternate_on}"), "1") << "the game did not take over the screen";

  game.tmux().keys({"C-c"});
  ASSERT_TRUE(game.tmux().waitFor("quazor-ended-42", robust::kWait)) << game.tmux().screen();
  // Curses' interrupt handler ends the process with status 1; a sanitizer would not.
  EXPECT_EQ(readFile(game.dir() + "/exit-status.txt"), "1\n");
  expectTheShellsTerminal(game);
  EXPECT_EQ(game.reports(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, CtrlC,
                         testing::Values(InterruptCase{Screen::Title, 80, 24}, InterruptCase{Screen::Menu, 80, 24},
                                         InterruptCase{Screen::Match, 80, 24},
                                         InterruptCase{Screen::GameOver, 40, 12},
                                         InterruptCase{Screen::SizeError, 6000, 9}),
                         [](const testing::TestParamInfo<InterruptCase>& info) {
                           return std::string(robust::screenName(info.param.screen));
                         });

// CTRL + \ ends the game as CTRL + C does. A hang-up ends it at the next step, as a
// normal end does, so the log is closed too; the status is the one a shell reports for
// a process ended by the hang-up.
enum class WayOut { CtrlBackslash, HangUp };

struct WayOutCase {
  WayOut way;
  Screen screen;
};

std::string wayOutName(const WayOutCase& c) {
  return std::string(c.way == WayOut::CtrlBackslash ? "CtrlBackslash" : "HangUp") + "On" +
         robust::screenName(c.screen);
}

void PrintTo(const WayOutCase& c, std::ostream* out) { *out << wayOutName(c); }

// The number in the file once the whole line is there; 0 while it is not.
pid_t readPid(const std::string& path) {
  const std::string text = readFile(path);
  return !text.empty() && text.back() == '\n' ? static_cast<pid_t>(std::atol(text.c_str())) : 0;
}

pid_t waitForPid(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(robust::kWait);
  pid_t pid = readPid(path);
  while (pid <= 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pid = readPid(path);
  }
  return pid;
}

class SignalWayOut : public testing::TestWithParam<WayOutCase> {};

TEST_P(SignalWayOut, GivesTheShellItsTerminalBack) {
  const WayOutCase& c = GetParam();
  GameSession game(80, 24);
  game.startShell();
  ASSERT_TRUE(game.tmux().waitFor(kPrompt, robust::kWait)) << game.tmux().screen();
  // The game runs in the process that wrote its number: exec keeps it.
  game.runShell("echo " + kMarker + "; sh -c 'echo $$ > game.pid; exec \"$0\" \"$@\"' " +
                robust::gameCommand(game.reportDir()) +
                "; echo $? > exit-status.txt; echo quazor-ended-$((40+2))");
  ASSERT_TRUE(game.reach(c.screen)) << game.tmux().screen();
  ASSERT_EQ(game.tmux().format("#{alternate_on}"), "1") << "the game did not take over the screen";
  ASSERT_EQ(game.tmux().format("#{cursor_flag}"), "0") << "the game did not hide the cursor";

  if (c.way == WayOut::CtrlBackslash) {
    game.tmux().keys({"C-\\"});
  } else {
    const pid_t pid = waitForPid(game.dir() + "/game.pid");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGHUP), 0);
  }
  ASSERT_TRUE(game.tmux().waitFor("quazor-ended-42", robust::kWait)) << game.tmux().screen();
  EXPECT_EQ(readFile(game.dir() + "/exit-status.txt"), c.way == WayOut::CtrlBackslash ? "1\n" : "129\n");
  if (c.way == WayOut::HangUp) {
    const std::vector<std::string> lines = robust::linesOf(game.log());
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Log Closed"), std::string::npos) << "the log ends with: " << lines.back();
  }
  expectTheShellsTerminal(game);
  EXPECT_EQ(game.reports(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWayOut,
                         testing::Values(WayOutCase{WayOut::CtrlBackslash, Screen::Title},
                                         WayOutCase{WayOut::CtrlBackslash, Screen::Match},
                                         WayOutCase{WayOut::HangUp, Screen::Title},
                                         WayOutCase{WayOut::HangUp, Screen::Match}),
                         [](const testing::TestParamInfo<WayOutCase>& info) { return wayOutName(info.param); });

}  // namespace

// CTRL + C is the only way out of the game. Whatever screen it comes on, the shell the
// game was started from must get its terminal back as it was: echo and line mode on,
// the cursor visible, and the shell's own screen with its earlier output restored.

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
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
  EXPECT_EQ(game.reports(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, CtrlC,
                         testing::Values(InterruptCase{Screen::Title, 80, 24}, InterruptCase{Screen::Menu, 80, 24},
                                         InterruptCase{Screen::Match, 80, 24},
                                         InterruptCase{Screen::GameOver, 40, 12},
                                         InterruptCase{Screen::SizeError, 100, 50}),
                         [](const testing::TestParamInfo<InterruptCase>& info) {
                           return std::string(robust::screenName(info.param.screen));
                         });

}  // namespace

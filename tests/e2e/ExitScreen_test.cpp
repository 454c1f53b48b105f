// The screen the shell gets back when the game ends, with q or CTRL + C. A terminal with an
// alternate screen shows the shell's earlier output again; one without (a vt100, the
// Linux console) is left blank, so the next prompt stands alone at the top left
// instead of on the game's last frame.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "Tmux.h"

namespace {

constexpr int kWait = 30000;
const std::string kPrompt = "e2e-shell$ ";
const std::string kPromptShown = "e2e-shell$";  // as the screen shows it, trailing blank trimmed
const std::string kTitlePrompt = "Press SPACE to start, CTRL + C to exit";

using e2e::countOf;

struct ExitCase {
  const char* term;
  bool alternateScreen;
  const char* key;  // as tmux names it
  int status;
};

void PrintTo(const ExitCase& c, std::ostream* out) { *out << "TERM=" << c.term << ", " << c.key; }

class ExitScreen : public e2e::GameFixture<testing::TestWithParam<ExitCase>> {};

TEST_P(ExitScreen, TheShellGetsItsScreenBackOrABlankOne) {
  const ExitCase& c = GetParam();
  open(80, 24);
  tmux().start("env PS1=" + e2e::shellQuote(kPrompt) + " sh -i", dir_, c.term);
  ASSERT_TRUE(tmux().waitFor(kPromptShown, kWait)) << tmux().screen();
  tmux().type("echo before-the-game");
  tmux().keys({"Enter"});
  ASSERT_TRUE(tmux().waitUntil([](const std::string& s) { return countOf(s, "before-the-game") == 2; }, kWait))
      << tmux().screen();

  tmux().type(e2e::shellQuote(e2e::quazorBinary()));
  tmux().keys({"Enter"});
  ASSERT_TRUE(tmux().waitFor(kTitlePrompt, kWait)) << tmux().screen();
  EXPECT_EQ(tmux().format("#{alternate_on}"), c.alternateScreen ? "1" : "0");
  tmux().keys({c.key});
  ASSERT_TRUE(tmux().waitForGone(kTitlePrompt, kWait)) << tmux().screen();
  ASSERT_TRUE(tmux().waitUntil([](const std::string& s) { return s.find(kPromptShown) != std::string::npos; }, kWait))
      << tmux().screen();

  if (c.alternateScreen) {
    ASSERT_TRUE(tmux().waitUntil([](const std::string& s) { return countOf(s, kPromptShown) == 3; }, kWait))
        << tmux().screen();
    EXPECT_EQ(countOf(tmux().screen(), "before-the-game"), 2) << "the shell's screen is back:\n" << tmux().screen();
  } else {
    const std::vector<std::string> rows = tmux().rows();
    EXPECT_EQ(rows[0], kPromptShown) << "the prompt at the top left:\n" << tmux().screen();
    for (size_t y = 1; y < rows.size(); ++y) {
      EXPECT_EQ(rows[y], "") << "row " << y << " is blank:\n" << tmux().screen();
    }
    EXPECT_EQ(tmux().format("#{cursor_x},#{cursor_y}"), std::to_string(kPrompt.size()) + ",0");
  }
  tmux().type("echo status-$?");
  tmux().keys({"Enter"});
  EXPECT_TRUE(tmux().waitFor("status-" + std::to_string(c.status), kWait)) << tmux().screen();
}

INSTANTIATE_TEST_SUITE_P(Terminals, ExitScreen,
                         testing::Values(ExitCase{"vt100", false, "C-c", 1}, ExitCase{"vt100", false, "q", 0},
                                         ExitCase{"linux", false, "C-c", 1}, ExitCase{"linux", false, "q", 0},
                                         ExitCase{"xterm-256color", true, "C-c", 1},
                                         ExitCase{"xterm-256color", true, "q", 0},
                                         ExitCase{"xterm-mono", true, "C-c", 1}),
                         [](const testing::TestParamInfo<ExitCase>& info) {
                           std::string name = std::string(info.param.term) + "_" + info.param.key;
                           for (char& ch : name) {
                             if (ch == '-') {
                               ch = '_';
                             }
                           }
                           return name;
                         });

}  // namespace

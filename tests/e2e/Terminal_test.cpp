#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Tmux.h"

namespace {

std::vector<std::string> linesOf(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

TEST(Terminal, AColourlessTerminalStillShowsTheTitlePrompt) {
  e2e::Tmux tmux(80, 24);
  tmux.startGame(e2e::makeGameDir(), "vt100");
  EXPECT_TRUE(tmux.waitFor("Press SPACE to start, CTRL + C to exit")) << tmux.screen();
  EXPECT_FALSE(tmux.dead());
  tmux.keys({"C-c"});
  EXPECT_TRUE(tmux.waitUntil([&](const std::string&) { return tmux.dead(); }, 5000));
}

// An unusable TERM ends the game before it touches the terminal: one line on standard
// error naming the problem, a failing exit status, and the pane as it was.
TEST(Terminal, AnUnknownMissingEmptyOrUnusableTermEndsTheGameWithOneLineOnStandardError) {
  const std::string binary = "'" + e2e::quazorBinary() + "'";
  const struct {
    const char* name;
    std::string term;
    std::string command;
    std::string named;  // text the message must contain
  } cases[] = {
      {"unknown", "no-such-terminal", binary, "no-such-terminal"},
      {"empty", "", binary, "TERM"},
      {"unset", "xterm-256color", "env -u TERM " + binary, "TERM"},
      // Known to curses, but it cannot place text on them: the game would start blank.
      {"dumb", "dumb", binary, "\"dumb\" cannot move the cursor"},
      {"hardcopy", "tty33", binary, "\"tty33\" is a hardcopy terminal"},
      // Curses cannot tell a generic type from one it does not know.
      {"generic", "unknown", binary, "unknown terminal type \"unknown\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = e2e::makeGameDir();
    e2e::Tmux tmux(80, 24);
    // A program that ends at once can end before tmux has noted which process it is, and
    // tmux then never learns its status: the shell in front of it writes it down.
    tmux.start("sh -c " + e2e::shellQuote(c.command + " 2> err.txt; echo $? > status.txt"), dir, c.term);
    ASSERT_TRUE(tmux.waitUntil([&](const std::string&) { return tmux.dead(); }, 10000)) << tmux.screen();
    EXPECT_EQ(linesOf(dir + "/status.txt"), std::vector<std::string>{"1"});
    EXPECT_EQ(tmux.format("#{alternate_on}"), "0");

    const std::vector<std::string> lines = linesOf(dir + "/err.txt");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("quazor"), std::string::npos) << lines[0];
    EXPECT_EQ(tmux.screen().find("Press SPACE"), std::string::npos);
    const std::string log = e2e::readLog(dir);
    EXPECT_TRUE(log.empty()) << "nothing should have started; the log begins:\n" << log.substr(0, 200);
  }
}

}  // namespace

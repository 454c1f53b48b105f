// The game on the terminal types it is likely to meet, from one without colours or a
// way to hide the cursor (vt100) to 256 colours. The screens must carry their texts on
// every one of them; colours are a bonus.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "GameSession.h"

namespace {

using robust::GameSession;

struct TermCase {
  const char* term;
  bool colours;
};

void PrintTo(const TermCase& c, std::ostream* out) { *out << "TERM=" << c.term; }

class TermType : public testing::TestWithParam<TermCase> {};

TEST_P(TermType, TheGameRunsAndItsTextsAreThere) {
  GameSession game(80, 24);
  game.start(GetParam().term);
  ASSERT_TRUE(game.tmux().waitFor(robust::kTitlePrompt, robust::kWait)) << game.tmux().screen();
  ASSERT_TRUE(game.waitForLogCount("GraphicsManager::startUp()", 1));
  EXPECT_EQ(game.logCount("colors are not supported"), GetParam().colours ? 0 : 1);
  EXPECT_EQ(game.logCount("set up colors"), GetParam().colours ? 1 : 0);

  ASSERT_TRUE(game.toMenu());
  for (const char* text : {robust::kMenuPrompt.c_str(), "Player1", "Player2", "Bot1", "Bot2", "Wall Length", "50",
                           "Use Arrow Keys to set Wall Length"}) {
    EXPECT_TRUE(game.tmux().waitFor(text, robust::kWait)) << text << "\n" << game.tmux().screen();
  }
  ASSERT_TRUE(game.press({"3", "4"}));
  ASSERT_TRUE(game.toMatch());
  EXPECT_TRUE(game.tmux().waitUntil(
      [](const std::string& screen) { return screen.rfind(std::string(80, '#'), 0) == 0; }, robust::kWait))
      << game.tmux().screen();
  // Well before the first bike can reach a wall.
  ASSERT_TRUE(game.toMenu());
  EXPECT_TRUE(game.tmux().waitFor(robust::kMenuPrompt, robust::kWait)) << game.tmux().screen();

  ASSERT_TRUE(game.interrupt());
  EXPECT_EQ(game.exitStatus(), 1);
  EXPECT_EQ(game.reports(), "");
}

INSTANTIATE_TEST_SUITE_P(Terminals, TermType,
                         testing::Values(TermCase{"vt100", false}, TermCase{"xterm-256color", true},
                                         TermCase{"screen", true}, TermCase{"linux", true}),
                         [](const testing::TestParamInfo<TermCase>& info) {
                           std::string name = info.param.term;
                           for (char& c : name) {
                             if (c == '-') {
                               c = '_';
                             }
                           }
                           return name;
                         });

}  // namespace

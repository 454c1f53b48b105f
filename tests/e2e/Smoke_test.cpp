/*
 * Runs the game in an 80 by 24 terminal, waits for its title prompt and expects Ctrl+C to end it.
 */
#include <gtest/gtest.h>

#include "Tmux.h"

namespace {

TEST(Smoke, TitlePromptAppearsAndCtrlCEndsTheGame) {
  e2e::Tmux tmux(80, 24);
  tmux.startGame(e2e::makeGameDir());
  ASSERT_TRUE(tmux.waitFor("Press SPACE to start, CTRL + C to exit")) << tmux.screen();
  tmux.keys({"C-c"});
  EXPECT_TRUE(tmux.waitUntil([&](const std::string&) { return tmux.dead(); }, 5000));
}

}  // namespace

// The terminal window resized while the game runs: shrunk to a single cell, grown past
// the largest arena, and back. The screens are laid out anew on every size and a running
// match keeps the size it started on; the game must not crash, and it must go on
// answering its keys.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "GameSession.h"

namespace {

using robust::GameSession;
using robust::Screen;

struct Size {
  int columns;
  int rows;
};

// Smaller, a single cell, larger than the world's largest arena (5000 cells or more),
// so long and low that no arena of its shape fits, and back to the start.
const std::vector<Size> kResizes = {{40, 12}, {1, 1}, {250, 80}, {6000, 9}, {80, 24}};

const std::string kResizeKey = "key pressed --------- 410";

struct ResizeCase {
  Screen screen;
  // The state that space leads to afterwards, and what the screen then shows.
  const char* stateAfterSpace;
  std::function<bool(const std::vector<std::string>&)> shows;
};

void PrintTo(const ResizeCase& c, std::ostream* out) { *out << robust::screenName(c.screen); }

bool showsMenu(const std::vector<std::string>& rows) {
  for (const std::string& row : rows) {
    if (row.find(robust::kMenuPrompt) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// A new match lays its border along the terminal as it is at the start of the match.
bool showsBorder(const std::vector<std::string>& rows) {
  return !rows.empty() && rows.front() == std::string(80, '#') && rows.back() == std::string(80, '#');
}

class ResizeDuring : public testing::TestWithParam<ResizeCase> {};

TEST_P(ResizeDuring, TheGameGoesOnAndStillAnswersSpace) {
  GameSession game(80, 24);
  game.start();
  if (GetParam().screen == Screen::Match) {
    // The two computer bikes alone: they steer clear of walls, so the match outlasts
    // the resizes and space can still leave it.
    ASSERT_TRUE(game.toMenu());
    ASSERT_TRUE(game.press({"1", "2", "3", "4"}));
    ASSERT_TRUE(game.toMatch());
  } else {
    ASSERT_TRUE(game.reach(GetParam().screen));
  }
  for (const Size& size : kResizes) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    // tmux passes a new size on to the pane a little later; curses reports it as the
    // key code KEY_RESIZE once it has taken it in.
    const int resizes = game.logCount(kResizeKey);
    game.tmux().resize(size.columns, size.rows);
    ASSERT_TRUE(game.waitForLogCount(kResizeKey, resizes + 1)) << "the game never saw the new size";
    ASSERT_TRUE(game.waitForSteps(5)) << "the loop stopped stepping";
    ASSERT_FALSE(game.tmux().dead()) << game.tmux().screen();
  }

  const int before = game.logCount(GetParam().stateAfterSpace);
  ASSERT_TRUE(game.press({"Space"}));
  EXPECT_TRUE(game.waitForLogCount(GetParam().stateAfterSpace, before + 1));
  EXPECT_TRUE(game.tmux().waitUntil([&](const std::string&) { return GetParam().shows(game.tmux().rows()); },
                                    robust::kWait))
      << game.tmux().screen();

  ASSERT_TRUE(game.interrupt());
  EXPECT_EQ(game.exitStatus(), 1);
  EXPECT_EQ(game.reports(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ResizeDuring,
                         testing::Values(ResizeCase{Screen::Title, "State is now MENU", showsMenu},
                                         ResizeCase{Screen::Menu, "State is now GAME", showsBorder},
                                         ResizeCase{Screen::Match, "State is now MENU", showsMenu}),
                         [](const testing::TestParamInfo<ResizeCase>& info) {
                           return std::string(robust::screenName(info.param.screen));
                         });

}  // namespace

/*
 * Checks the drawn menu cell by cell: the full text with every participant on, the blinking of the
 * prompts over 120 steps, and the layout on terminals from 200 x 24 down to a single cell. Choices
 * are made by key in the menu, and the screen is read after a step has drawn it.
 */
#include "MatchControl.h"

namespace {

TEST_F(MatchControl, MenuShowsEveryLabelAndPromptAtItsCellInItsColour) {
  start();
  reach(MENU);
  press({'3', '4'});
  step();
  int cells = 0;
  for (const screen::PlacedText& t : screen::kMenuAllEnabled) {
    expectText(t.text, t.x, t.y, t.color);
    cells += nonBlank(t.text);
  }
  // The sum also depends on the texts not overlapping, since a shared cell would be counted twice
  // in it but only once on the screen.
  EXPECT_EQ(nonBlankCells(), cells) << "nothing else is on the menu";
  EXPECT_EQ(harness::countLogLines("MenuControl::draw", "state is MENU, drawing text"), 1);
}

TEST_F(MatchControl, PromptsOfDisabledParticipantsBlinkSeventeenStepsOnSixteenOff) {
  start();
  reach(MENU);
  press('1');  // the computer bikes are off from the start
  struct Prompt {
    const char* text;
    int x;
    int y;
  };
  const Prompt prompts[] = {{"Press '1'", 2, 5}, {"Press '3'", 2, 20}, {"Press '4'", 65, 5}};
  std::vector<bool> shown;
  for (int i = 0; i < 120; ++i) {
    step();
    // The first prompt sets the phase for this step. The others must agree with it, either whole
    // or as nine blanks, so all three blink together.
    const bool on = textAt(2, 5, 9) == "Press '1'";
    for (const Prompt& p : prompts) {
      SCOPED_TRACE(std::string(p.text) + " at step " + std::to_string(i));
      EXPECT_EQ(textAt(p.x, p.y, 9), on ? std::string(p.text) : std::string(9, ' '));
    }
    expectText("ENABLED", 65, 20, kWhite);
    shown.push_back(on);
  }
  std::vector<std::pair<bool, int>> runs;
  for (bool on : shown) {
    if (runs.empty() || runs.back().first != on) {
      runs.push_back({on, 0});
    }
    ++runs.back().second;
  }
  ASSERT_GE(runs.size(), 5U);
  // The first and last runs may be cut short by the start and end of the recording, so only those
  // between are measured. Five runs or more leave at least three whole ones.
  for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
    EXPECT_EQ(runs[i].second, runs[i].first ? 17 : 16) << "run " << i;
  }
}

// --- layouts on every size -----------------------------------------------------------------

const std::vector<std::string> kWholeMenu = {"Player1", "Player2", "Bot1", "Bot2", "ENABLED", "ENABLED",
                                             "Press '1'", "Press '4'", "press SPACE to play",
                                             "Use Arrow Keys to set Wall Length",
                                             "Set Wall Length to 0 for endless walls", "Wall Length", "50"};

class MenuLayout : public ScreenLayoutCheck {};

TEST_P(MenuLayout, NoTextCoversAnotherAndThePromptStandsWhole) { checkLayout(); }

// The full list has two ENABLED lines and the prompts for 1 and 4, a mix of participants on and
// off. At 40 x 8 the two wall hints are missing from the list, and the smaller sizes name no
// texts.
INSTANTIATE_TEST_SUITE_P(
    Sizes, MenuLayout,
    testing::Values(LayoutCase{MENU, 80, 24, kWholeMenu}, LayoutCase{MENU, 200, 24, kWholeMenu},
                    LayoutCase{MENU, 70, 71, kWholeMenu}, LayoutCase{MENU, 60, 20, kWholeMenu},
                    LayoutCase{MENU, 60, 18, kWholeMenu}, LayoutCase{MENU, 40, 12, kWholeMenu},
                    LayoutCase{MENU,
                               40,
                               8,
                               {"Player1", "Player2", "Bot1", "Bot2", "ENABLED", "ENABLED", "Press '1'", "Press '4'",
                                "press SPACE to play", "Wall Length", "50"}},
                    LayoutCase{MENU, 40, 6, {}}, LayoutCase{MENU, 30, 10, {}}, LayoutCase{MENU, 24, 12, {}},
                    LayoutCase{MENU, 20, 10, {}}, LayoutCase{MENU, 12, 20, {}}, LayoutCase{MENU, 19, 3, {}},
                    LayoutCase{MENU, 10, 2, {}}, LayoutCase{MENU, 1, 1, {}}),
    layoutCaseName);

}  // namespace

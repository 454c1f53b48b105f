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

// --- where the top labels land where the corners cannot all stand -------------------------

// A top label's cell on the menu; a row of -1 where it is left out.
struct Landing {
  int x;
  int y;
};

struct TopLabelsCase {
  int columns;
  int rows;
  Landing player1;
  Landing bot2;
};

void PrintTo(const TopLabelsCase& c, std::ostream* out) { *out << c.columns << " x " << c.rows; }

std::string topLabelsCaseName(const testing::TestParamInfo<TopLabelsCase>& info) {
  return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
}

// The top labels stand at row 4, player 1's in column 2 and computer bike 2's 15 columns
// from the right edge. Where the four corners find no rows that they share (the top
// pair side by side touches on a narrow terminal, the middle's texts take the rows of a
// low one), each label looks for room on its own, in the order player 1, player 2,
// bot 1, bot 2: its own row, then one row up, one down, two up, two down and so on to
// four, and is left out where none is free. Its text under it moves with it.
class MenuTopLabels : public MatchControl, public testing::WithParamInterface<TopLabelsCase> {
 protected:
  // Where the label stands in the back buffer; a row of -1 where it is not there.
  static Landing whereIs(const std::string& label) {
    const std::vector<std::string> rows = harness::bufferRows();
    for (std::size_t y = 0; y < rows.size(); ++y) {
      const std::size_t x = rows[y].find(label);
      if (x != std::string::npos) {
        return Landing{static_cast<int>(x), static_cast<int>(y)};
      }
    }
    return Landing{-1, -1};
  }
};

TEST_P(MenuTopLabels, EachLandsOnTheNearestFreeRowsUpwardFirstOrIsLeftOut) {
  const TopLabelsCase& c = GetParam();
  start();
  reach(MENU);
  resize(c.columns, c.rows);
  step();
  const struct {
    const char* label;
    const char* under;
    Landing expected;
  } tops[] = {{"Player1", "ENABLED", c.player1}, {"Bot2", nullptr, c.bot2}};
  for (const auto& top : tops) {
    SCOPED_TRACE(top.label);
    const Landing found = whereIs(top.label);
    EXPECT_EQ(found.y, top.expected.y);
    if (top.expected.y < 0) {
      continue;
    }
    EXPECT_EQ(found.x, top.expected.x);
    if (top.under != nullptr) {
      expectText(top.under, top.expected.x, top.expected.y + 1, kWhite);
    }
  }
  // Computer bike 2 is off: its prompt blinks under its label, 17 steps of 33.
  for (int i = 0; i < 33 && c.bot2.y >= 0 && whereIs("Press '4'").y < 0; ++i) {
    step();
  }
  if (c.bot2.y >= 0) {
    EXPECT_EQ(whereIs("Press '4'").x, c.bot2.x);
    EXPECT_EQ(whereIs("Press '4'").y, c.bot2.y + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MenuTopLabels,
    testing::Values(
        // The pair side by side touches: player 1 keeps its place, bot 2 finds rows free
        // two up (one up and one down touch player 1's rows).
        TopLabelsCase{24, 14, {2, 4}, {9, 2}},
        // "Wall Length" and its value take rows 4 and 5: player 1 goes two up, and bot 2,
        // which finds the nearer rows taken by player 1, player 2 and the wall length,
        // four up, to the top row.
        TopLabelsCase{20, 10, {2, 2}, {5, 0}},
        // Bot 2's column lies left of the screen: it is left out, player 1 stands.
        TopLabelsCase{12, 14, {2, 4}, {-1, -1}},
        // Five rows: player 1's second row would lie below the screen and the prompt
        // takes row 4, so it goes two up; bot 2 finds every row within four taken by the
        // prompt, player 2 or the wall length, and is left out.
        TopLabelsCase{40, 5, {2, 2}, {-1, -1}},
        // Six rows: the prompt takes row 5, player 1 goes one up; bot 2 is left out.
        TopLabelsCase{26, 6, {2, 3}, {-1, -1}}),
    topLabelsCaseName);

}  // namespace

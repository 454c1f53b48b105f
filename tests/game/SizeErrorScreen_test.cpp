#include "MatchControl.h"

namespace {

struct SizeCase {
  int columns;
  int rows;
  bool tooLarge;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.columns << " x " << c.rows; }

class ScreenSize : public MatchControl, public testing::WithParamInterface<SizeCase> {};

// Every terminal plays but one so long and thin that the largest arena of its shape
// within 4999 cells has no cell inside its border.
TEST_P(ScreenSize, OnlyATerminalWithoutAnArenaOfItsShapeShowsTheErrorScreen) {
  const SizeCase& c = GetParam();
  start(c.columns, c.rows);
  EXPECT_EQ(state(), c.tooLarge ? SCREEN_ERROR : TITLE);
  EXPECT_EQ(countOf("bikeart"), 1) << "the title art stays in either case";
  step();
  const int w = c.columns;
  const int h = c.rows;
  const std::string error = "ERROR: Screen Size is too big. Please reduce the terminal window size and try again";
  const std::string prompt = "Press SPACE to start, CTRL + C to exit";
  if (c.tooLarge) {
    expectText(error, w / 2 - 41, h / 2, kWhite);
    expectText("use ctrl + c to exit", w / 2 - 10, h / 2 + 4, kWhite);
    EXPECT_EQ(nonBlankCells(), nonBlank(error) + nonBlank("use ctrl + c to exit"));
    EXPECT_EQ(harness::countLogLines("MenuControl::changeState", "State is now UNKNOWN"), 1)
        << "the error state is set without a state change";
  } else {
    expectText(prompt, w / 2 - 19, h / 2 + 5, kWhite);
    expectText(screen::kTitleKeys.text, w / 2 - 30, h / 2 + 7, kWhite);
    // The title art, which the tests do not load, would be cut under 76 columns.
    const int name = w < 76 ? nonBlank("QUAZOR") : 0;
    EXPECT_EQ(nonBlankCells(), nonBlank(prompt) + nonBlank(screen::kTitleKeys.text) + name);
    press(kSpace);
    EXPECT_EQ(state(), MENU);
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, ScreenSize,
                         testing::Values(SizeCase{kThinColumns, kThinRows, true}, SizeCase{7000, 9, true},
                                         SizeCase{5000, 16, false}, SizeCase{200, 50, false},
                                         SizeCase{100, 50, false}, SizeCase{250, 20, false}, SizeCase{125, 40, false},
                                         SizeCase{99, 50, false}, SizeCase{71, 70, false}, SizeCase{80, 24, false}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                           return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
                         });

struct WrapCase {
  int columns;
  int rows;
  std::vector<std::string> lines;  // the first line of the message, row by row
  std::vector<std::string> exitLines = {"use ctrl + c to exit"};
};

void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.columns << " x " << c.rows; }

class SizeErrorText : public MatchControl, public testing::WithParamInterface<WrapCase> {};

// Wider than the terminal, the first line of the message is broken at spaces onto
// consecutive rows from the middle row on, each row centred; the second line keeps its
// distance below the last of them, and is broken the same way on a terminal narrower
// than itself. Terminals of these widths all have an arena, so the error screen is drawn
// here by itself, on a blank screen, as the controller has it draw on the size error.
TEST_P(SizeErrorText, FirstLineBreaksAtSpacesOntoCentredRowsWhenTheTerminalIsNarrower) {
  const WrapCase& c = GetParam();
  start(c.columns, c.rows);
  GraphicsManager::getInstance().swapBuffers();
  SizeErrorScreen().draw(control());
  const int w = c.columns;
  const int h = c.rows;
  int row = h / 2;
  int cells = 0;
  for (const std::string& line : c.lines) {
    ASSERT_LE(static_cast<int>(line.size()), w);
    expectText(line, w / 2 - static_cast<int>(line.size()) / 2, row, kWhite);
    cells += nonBlank(line);
    ++row;
  }
  row += 3;
  for (const std::string& line : c.exitLines) {
    expectText(line, w / 2 - static_cast<int>(line.size()) / 2, row, kWhite);
    cells += nonBlank(line);
    ++row;
  }
  EXPECT_EQ(nonBlankCells(), cells) << "nothing else is on the screen";
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, SizeErrorText,
    testing::Values(
        WrapCase{83, 61, {"ERROR: Screen Size is too big. Please reduce the terminal window size and try again"}},
        WrapCase{82, 61, {"ERROR: Screen Size is too big. Please reduce the terminal window size and try", "again"}},
        WrapCase{80, 63, {"ERROR: Screen Size is too big. Please reduce the terminal window size and try", "again"}},
        WrapCase{40, 130, {"ERROR: Screen Size is too big. Please", "reduce the terminal window size and try", "again"}},
        WrapCase{8,
                 700,
                 {"ERROR:", "Screen", "Size is", "too big.", "Please", "reduce", "the", "terminal", "window",
                  "size and", "try", "again"},
                 {"use ctrl", "+ c to", "exit"}}),
    [](const testing::TestParamInfo<WrapCase>& info) {
      return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
    });

}  // namespace

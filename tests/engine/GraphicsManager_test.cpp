/*
 * Tests drawing by reading back the curses buffer: which character lands in which cell, its colour
 * and boldness, clipping at the window edges, text alignment, the shift by the view corner,
 * showing the buffer and ending curses. Getting the GraphicsManager instance starts curses, and
 * the fixture does that before each test body. Drawn cells stay in the buffer until swapBuffers
 * blanks it, so tests that loop over cases call clear between them. The terminal tests at the end
 * avoid the fixture because they must set up the environment before curses starts.
 */
#include <brimstack/GraphicsManager.h>

#include <curses.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <brimstack/Box.h>
#include <brimstack/Frame.h>
#include "Harness.h"
#include <brimstack/WorldManager.h>

using namespace brimstack;

namespace {

// Text expected on the screen: text laid out from column x of row y.
struct Placement {
  int x;
  int y;
  std::string text;
};

using Placements = std::vector<Placement>;

class GraphicsManagerTest : public testing::Test {
 protected:
  GraphicsManagerTest() : graphics(GraphicsManager::getInstance()) {}

  // The whole back buffer must show exactly the placements on a blank screen.
  static void expectScreen(const Placements& placements) {
    // The fixture tests assume a terminal of 80 by 24. A placement has to fit inside it: replace
    // would lengthen a row that is overrun, and an expected row of 81 characters could never
    // match.
    std::vector<std::string> expected(24, std::string(80, ' '));
    for (const Placement& p : placements) {
      expected[static_cast<size_t>(p.y)].replace(static_cast<size_t>(p.x), p.text.size(), p.text);
    }
    const std::vector<std::string> rows = harness::bufferRows();
    // Fatal, because the loop below uses the index of rows for expected as well.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t y = 0; y < rows.size(); ++y) {
      EXPECT_EQ(rows[y], expected[y]) << "row " << y;
    }
  }

  static void expectBlank() { expectScreen({}); }

  // Blanks the buffer for the next case.
  void clear() { graphics.swapBuffers(); }

  // Counts over the whole log so far, so callers compare it with a running total.
  static int drawFrameRefusals() {
    return harness::countLogLines("GraphicsManager::drawFrame()", "width or height was zero");
  }

  GraphicsManager& graphics;
};

// ---------------------------------------------------------------------------------------
// Start-up and colours

TEST_F(GraphicsManagerTest, StartUpOnAColourTerminalSetsUpSevenPairsOnBlack) {
  EXPECT_TRUE(graphics.isStarted());
  const std::vector<std::string> lines = harness::logLines();
  const std::string caller = "GraphicsManager::startUp()";
  std::vector<std::string> startUp;
  // Keeps the lines of startUp alone, in order, so messages that other code logs do not matter.
  for (const std::string& line : lines) {
    if (line.find(caller) != std::string::npos) {
      startUp.push_back(line);
    }
  }
  EXPECT_EQ(startUp, (std::vector<std::string>{harness::logLine(caller, "setting up colors"),
                                                harness::logLine(caller, "set up colors"),
                                                harness::logLine(caller, "SUCCESS")}));
  // Starts at 1 because curses reserves pair 0 for the terminal's default colours. Pair n has
  // colour n as its foreground.
  for (short pair = 1; pair <= COLOR_COUNT; ++pair) {
    // Neither -1 is an expected value, so outputs that were left untouched cannot pass.
    short foreground = -1;
    short background = -1;
    ASSERT_EQ(pair_content(pair, &foreground, &background), OK) << pair;
    EXPECT_EQ(foreground, pair) << pair;
    EXPECT_EQ(background, COLOR_BLACK) << pair;
  }
}

TEST_F(GraphicsManagerTest, EveryDrawnCellIsBoldInTheColourPairItWasDrawnWith) {
  // Each character goes into the column with the number of its colour, so the loop that checks
  // them can use the column as the expected pair. Colour 0 is included.
  for (int color = 0; color <= COLOR_COUNT; ++color) {
    EXPECT_EQ(graphics.drawCh(Position(color, 2), 'x', color), 0);
  }
  // The pair is switched off after each character.
  graphics.drawString(Position(20, 2), "plain", ALIGN_LEFT, 0);
  for (int color = 0; color <= COLOR_COUNT; ++color) {
    const harness::Cell cell = harness::cellAt(color, 2);
    EXPECT_EQ(cell.ch, 'x') << color;
    EXPECT_EQ(cell.pair, color) << color;
    EXPECT_TRUE(cell.bold) << color;
  }
  for (int x = 20; x < 25; ++x) {
    EXPECT_EQ(harness::cellAt(x, 2).pair, 0) << x;
    EXPECT_TRUE(harness::cellAt(x, 2).bold) << x;
  }
}

TEST_F(GraphicsManagerTest, ASpaceIsDrawnOverWhatWasThere) {
  graphics.drawCh(Position(10, 10), 'X', 2);
  // A space is not treated as transparent: it replaces the character and brings its own colour.
  graphics.drawCh(Position(10, 10), ' ', 4);
  const harness::Cell cell = harness::cellAt(10, 10);
  EXPECT_EQ(cell.ch, ' ');
  EXPECT_EQ(cell.pair, 4);
}

TEST_F(GraphicsManagerTest, BytesAbove127AreDrawnAsQuestionMarks) {
  // Where plain char is signed, the three cast values are negative, so a test for greater than 127
  // on the char itself would miss them.
  const std::string bytes = {'~', static_cast<char>(128), static_cast<char>(200), static_cast<char>(255), 'A'};
  graphics.drawString(Position(3, 3), bytes, ALIGN_LEFT, 1);
  expectScreen({{3, 3, "~???A"}});
}

// Curses would expand a tab to the next tab stop, clear the rest of the row for a line
// feed and show other control bytes as two cells ("^A"): a string or a sprite row could
// wipe what others drew. Each byte changes at most its own cell; a carriage return, a
// frame's row separator, changes none.
TEST_F(GraphicsManagerTest, ControlBytesChangeAtMostTheirOwnCell) {
  const struct {
    const char* name;
    char byte;
    char shown;  // what the byte's cell shows afterwards
  } cases[] = {
      {"tab", '\t', '?'},          {"line feed", '\n', '?'},      {"carriage return", '\r', '.'},
      {"NUL", '\0', '?'},          {"control-A", '\x01', '?'},    {"bell", '\a', '?'},
      {"backspace", '\b', '?'},    {"vertical tab", '\v', '?'},   {"form feed", '\f', '?'},
      {"escape", '\x1b', '?'},     {"unit separator", '\x1f', '?'}, {"DEL", '\x7f', '?'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A background of dots shows cells that were cleared or shifted, which blanks would hide.
    std::vector<std::string> expected(24, std::string(80, '.'));
    for (int y = 0; y < 24; ++y) {
      graphics.drawString(Position(0, y), expected[static_cast<size_t>(y)], ALIGN_LEFT, 0);
    }
    // The 'a' is at column 10, the byte at 11 and the 'b' at 12. The 'b' has to stay at 12 for
    // each byte, so even a carriage return takes up a column although it leaves the dot there.
    graphics.drawString(Position(10, 5), std::string("a") + c.byte + "b", ALIGN_LEFT, 1);
    expected[5].replace(10, 3, std::string("a") + c.shown + "b");
    graphics.drawCh(Position(79, 7), c.byte, 1);  // the last column: nothing wraps
    expected[7][79] = c.shown;
    // Rows of width 2 take 3 characters of the string, the third being the separator. A frame that
    // is not centred starts one column to the right of its position, hence column 31 below for x
    // 30.
    graphics.drawFrame(Position(30, 10), Frame(2, 2, std::string("x") + c.byte + "\r" + c.byte + "y\r"), false, 2);
    expected[10].replace(31, 2, std::string("x") + c.shown);
    expected[11].replace(31, 2, std::string(1, c.shown) + "y");
    EXPECT_EQ(harness::bufferRows(), expected);
    clear();
  }
}

// ---------------------------------------------------------------------------------------
// Frames

struct FrameCase {
  const char* name;
  Frame frame;
  Position at;
  bool centred;
  Placements shown;
};

TEST_F(GraphicsManagerTest, FramesAreLaidOutInRowsOfWidthPlusOne) {
  // Character i goes to row i / (width + 1) and column i % (width + 1). With width 3 the 'd' of
  // "abc\rdef\r" has index 4 and starts row 1; without the returns it has index 3 and fills the
  // separator column. The left column is x + 1, less width / 2 when centred, and the top row is y,
  // less height / 2 when centred: 4 x 3 at (10, 5) starts at (9, 4). The height does not cut off a
  // longer string.
  const FrameCase cases[] = {
      {"3 x 2 not centred", Frame(3, 2, "abc\rdef\r"), Position(10, 5), false, {{11, 5, "abc"}, {11, 6, "def"}}},
      {"3 x 2 centred", Frame(3, 2, "abc\rdef\r"), Position(10, 5), true, {{10, 4, "abc"}, {10, 5, "def"}}},
      {"1 x 1 centred", Frame(1, 1, "x"), Position(10, 5), true, {{11, 5, "x"}}},
      {"4 x 3 centred", Frame(4, 3, "abcd\refgh\rijkl\r"), Position(10, 5), true,
       {{9, 4, "abcd"}, {9, 5, "efgh"}, {9, 6, "ijkl"}}},
      {"no carriage returns", Frame(3, 2, "abcdef"), Position(10, 5), false, {{11, 5, "abcd"}, {11, 6, "ef"}}},
      {"longer than its height", Frame(2, 1, "ab\rcd\r"), Position(10, 5), false, {{11, 5, "ab"}, {11, 6, "cd"}}},
      {"empty string", Frame(2, 1, ""), Position(10, 5), false, {}},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(graphics.drawFrame(c.at, c.frame, c.centred, 3), 0);
    expectScreen(c.shown);
    for (const Placement& p : c.shown) {
      EXPECT_EQ(harness::cellAt(p.x, p.y).pair, 3);
    }
    clear();
  }
  // An empty string with a valid size draws nothing but does not count as a refusal.
  EXPECT_EQ(drawFrameRefusals(), 0);
}

TEST_F(GraphicsManagerTest, AFrameWithoutWidthOrHeightIsRefusedAndNothingIsDrawn) {
  const struct {
    const char* name;
    Frame frame;
  } cases[] = {
      {"default frame", Frame()},
      {"width 0", Frame(0, 2, "ab\rcd\r")},
      {"width -1", Frame(-1, 1, "abc\r")},
      {"height 0", Frame(3, 0, "abc\r")},
      {"height -2", Frame(3, -2, "abc\r")},
  };
  // The log keeps earlier refusals, so the expected total grows by one with each call, up to 10
  // for five frames drawn with and without centring.
  int refusals = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool centred : {false, true}) {
      EXPECT_EQ(graphics.drawFrame(Position(10, 5), c.frame, centred, 1), -1);
      EXPECT_EQ(drawFrameRefusals(), ++refusals);
      expectBlank();
    }
  }
}

// ---------------------------------------------------------------------------------------
// Clipping

TEST_F(GraphicsManagerTest, CharactersOutsideTheWindowAreSkipped) {
  // The window covers columns 0 to 79 and rows 0 to 23, so 80 and 24 are the first values outside.
  // The int limits must not wrap round into the window. A skipped character still returns 0.
  const Position outside[] = {{-1, 0}, {0, -1}, {80, 0}, {0, 24}, {80, 24}, {-1, -1}, {INT_MIN, INT_MAX}, {INT_MAX, 3}};
  for (const Position& p : outside) {
    SCOPED_TRACE(std::to_string(p.getX()) + "," + std::to_string(p.getY()));
    EXPECT_EQ(graphics.drawCh(p, 'q', 2), 0);
    expectBlank();
  }
}

TEST_F(GraphicsManagerTest, DrawingAcrossAnEdgeKeepsOnlyTheCellsInside) {
  // For frames the extra column counts too. At (-2, -1) the text starts at column -1 and row -1,
  // so "abc" and 'd' fall outside and "ef" starts at 0. At (77, 22) it starts at 78, which leaves
  // two columns. In the last case the third character would be past INT_MAX, so the column must
  // not overflow into view.
  const struct {
    const char* name;
    // Chooses drawFrame with a 3 x 2 frame; otherwise the text goes through drawString.
    bool frame;
    Position at;
    std::string text;
    Placements shown;
  } cases[] = {
      // Nothing wraps onto the next row.
      {"string over the right edge", false, Position(78, 3), "abcd", {{78, 3, "ab"}}},
      {"string from left of the screen", false, Position(-2, 3), "abcd", {{0, 3, "cd"}}},
      {"string below the screen", false, Position(5, 24), "abcd", {}},
      {"the bottom-right cell", false, Position(79, 23), "z", {{79, 23, "z"}}},
      {"frame over the top-left corner", true, Position(-2, -1), "abc\rdef\r", {{0, 0, "ef"}}},
      {"frame over the bottom-right corner", true, Position(77, 22), "abc\rdef\r", {{78, 22, "ab"}, {78, 23, "de"}}},
      {"string at the far right of the coordinates", false, Position(INT_MAX - 1, 3), "abcd", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.frame) {
      EXPECT_EQ(graphics.drawFrame(c.at, Frame(3, 2, c.text), false, 1), 0);
    } else {
      EXPECT_EQ(graphics.drawString(c.at, c.text, ALIGN_LEFT, 1), 0);
    }
    expectScreen(c.shown);
    clear();
  }
}

// ---------------------------------------------------------------------------------------
// Strings

TEST_F(GraphicsManagerTest, StringsStartWhereTheirAlignmentSays) {
  // Centred text starts at x - length / 2 with integer division: 10 - 4 / 2 is 8 and 10 - 3 / 2 is
  // 9. Right-aligned text starts at x - length, so "abc" covers columns 7 to 9 and ends just
  // before x. A value outside the enumeration is drawn like left alignment.
  const struct {
    std::string text;
    Justification justification;
    int start;
  } cases[] = {
      {"abcd", ALIGN_CENTRE, 8}, {"abc", ALIGN_CENTRE, 9},
      {"abc", ALIGN_RIGHT, 7},   {"abc", ALIGN_LEFT, 10},
      {"ab", ALIGN_RIGHT, 8},    {"a", ALIGN_CENTRE, 10},
      {"abc", static_cast<Justification>(7), 10},
      {"abc", static_cast<Justification>(-1), 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.text + "' aligned " + std::to_string(c.justification));
    EXPECT_EQ(graphics.drawString(Position(10, 5), c.text, c.justification, 6), 0);
    expectScreen({{c.start, 5, c.text}});
    clear();
  }
}

TEST_F(GraphicsManagerTest, AnEmptyStringDrawsNothing) {
  for (const Justification justification : {ALIGN_LEFT, ALIGN_CENTRE, ALIGN_RIGHT}) {
    EXPECT_EQ(graphics.drawString(Position(10, 5), "", justification, 1), 0);
  }
  expectBlank();
}

// ---------------------------------------------------------------------------------------
// World and view

TEST_F(GraphicsManagerTest, PositionsAreConvertedThroughTheViewCorner) {
  WorldManager& world = WorldManager::getInstance();
  // The corner is subtracted on the way to the view and added on the way back: (10, 10) - (5, 3)
  // is (5, 7).
  world.setView(Box(Position(5, 3), 80, 24));
  const Position view = graphics.worldToView(Position(10, 10));
  EXPECT_EQ(view.getX(), 5);
  EXPECT_EQ(view.getY(), 7);
  const Position back = graphics.viewToWorld(Position(5, 7));
  EXPECT_EQ(back.getX(), 10);
  EXPECT_EQ(back.getY(), 10);

  graphics.drawCh(Position(10, 10), 'c', 1);
  graphics.drawString(Position(10, 12), "str", ALIGN_LEFT, 1);
  // The view takes 5 off x and the frame adds its one column, so the 'f' lands in column 6.
  graphics.drawFrame(Position(10, 14), Frame(1, 1, "f"), false, 1);
  expectScreen({{5, 7, "c"}, {5, 9, "str"}, {6, 11, "f"}});
  clear();

  // The view is read afresh on every call.
  world.setView(Box(Position(-2, -1), 0, 0));
  const Position moved = graphics.worldToView(Position(0, 0));
  EXPECT_EQ(moved.getX(), 2);
  EXPECT_EQ(moved.getY(), 1);
  graphics.drawCh(Position(0, 0), 'c', 1);
  graphics.drawCh(Position(4, 2), 'x', 1);  // view (6, 3)
  expectScreen({{2, 1, "c"}, {6, 3, "x"}});
}

// ---------------------------------------------------------------------------------------
// Showing the buffer

TEST_F(GraphicsManagerTest, SwapBuffersShowsTheBufferThenBlanksIt) {
  graphics.drawString(Position(0, 0), "shown", ALIGN_LEFT, 2);
  graphics.drawCh(Position(79, 23), 'z', 3);
  // The buffer is blank after this call, so what was shown has to be checked in curses' own record
  // of the terminal, as done at the end of the test.
  EXPECT_EQ(graphics.swapBuffers(), 0);
  expectBlank();
  const std::vector<std::string> lines = harness::logLines();
  const std::string caller = "GraphicsManager::swapBuffers()";
  const auto drawing = std::find(lines.begin(), lines.end(), harness::logLine(caller, "drawing.."));
  // Both iterators are checked before they are used, because the result line must follow the
  // "drawing.." line directly.
  ASSERT_NE(drawing, lines.end());
  ASSERT_NE(drawing + 1, lines.end());
  EXPECT_EQ(*(drawing + 1), harness::logLine(caller, "\tSUCCESS"));
  EXPECT_EQ(harness::countLogLines(caller, "\tFAILED"), 0);
  // The terminal itself now shows what was drawn.
  EXPECT_EQ(static_cast<char>(mvwinch(curscr, 0, 0) & A_CHARTEXT), 's');
  // mvwinch takes the row before the column, so this is the cell at x 79, y 23. The mask removes
  // the colour and bold bits.
  EXPECT_EQ(static_cast<char>(mvwinch(curscr, 23, 79) & A_CHARTEXT), 'z');
}

TEST_F(GraphicsManagerTest, ShutDownEndsCurses) {
  // Checked first, so that the true below can only come from shutDown.
  EXPECT_FALSE(isendwin());
  EXPECT_EQ(graphics.shutDown(), 0);
  EXPECT_TRUE(isendwin());
  EXPECT_FALSE(graphics.isStarted());
}

// ---------------------------------------------------------------------------------------
// Terminals

TEST(GraphicsManagerTerminal, TheScreenAndBufferTakeTheTerminalsSize) {
  // Has to come before the first getInstance, since the screen and the buffer take their size when
  // curses starts. The test therefore needs a process in which curses is not running yet.
  harness::setTerminalSize(100, 30);
  GraphicsManager& graphics = GraphicsManager::getInstance();
  EXPECT_EQ(graphics.getHorizontal(), 100);
  EXPECT_EQ(graphics.getVertical(), 30);
  const std::vector<std::string> rows = harness::bufferRows();
  ASSERT_EQ(rows.size(), 30U);
  EXPECT_EQ(rows[0].size(), 100U);
  // The last cell is drawn, while the next column and the next row are skipped: clipping follows
  // the actual size and not 80 by 24.
  graphics.drawCh(Position(99, 29), 'e', 1);
  graphics.drawCh(Position(100, 29), 'x', 1);
  graphics.drawCh(Position(99, 30), 'x', 1);
  EXPECT_EQ(harness::bufferRows()[29], std::string(99, ' ') + "e");
}

TEST(GraphicsManagerTerminal, TerminalIsKnownOnlyForATermThatCursesKnows) {
  // An empty TERM and an unset one are separate cases, and both count as unknown.
  const struct {
    const char* term;  // null: unset
    bool known;
  } cases[] = {
      {"xterm-256color", true}, {"vt100", true}, {"no-such-terminal", false}, {"", false}, {nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term == nullptr ? "unset" : c.term);
    if (c.term == nullptr) {
      // setenv cannot express a missing variable, so the null case removes it.
      unsetenv("TERM");
    } else {
      setenv("TERM", c.term, 1);
    }
    EXPECT_EQ(GraphicsManager::terminalIsKnown(), c.known);
  }
  // Asking leaves curses free to start afterwards.
  setenv("TERM", "xterm-256color", 1);
  EXPECT_TRUE(GraphicsManager::terminalIsKnown());
  GraphicsManager& graphics = GraphicsManager::getInstance();
  EXPECT_TRUE(graphics.isStarted());
  // Colours are set up once: the earlier questions must not have started curses themselves.
  EXPECT_EQ(harness::countLogLines("GraphicsManager::startUp()", "set up colors"), 1);
}

}  // namespace

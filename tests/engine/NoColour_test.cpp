// Colours are off on a terminal without them and wherever NO_COLOR holds a value; then
// no cell carries a colour pair and every colour number is drawn with its look. On a
// colour terminal without NO_COLOR, looks change nothing.

#include <curses.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ostream>
#include <string>
#include <vector>

#include <brimstack/GraphicsManager.h>
#include "Harness.h"

using namespace brimstack;

namespace {

const std::string kCaller = "GraphicsManager::startUp()";

// TERM, and NO_COLOR (null: unset), for a graphics manager started afterwards.
void setTerminal(const char* term, const char* noColor) {
  setenv("TERM", term, 1);
  if (noColor == nullptr) {
    unsetenv(NO_COLOR_VARIABLE);
  } else {
    setenv(NO_COLOR_VARIABLE, noColor, 1);
  }
}

std::vector<std::string> startUpLines() {
  std::vector<std::string> found;
  for (const std::string& line : harness::logLines()) {
    if (line.find(kCaller) != std::string::npos) {
      found.push_back(line);
    }
  }
  return found;
}

struct ColourRuleCase {
  const char* name;
  const char* term;
  const char* noColor;
  bool colours;
  std::vector<const char*> startUpLog;
};

void PrintTo(const ColourRuleCase& c, std::ostream* out) { *out << c.name; }

class ColourRule : public testing::TestWithParam<ColourRuleCase> {};

TEST_P(ColourRule, DecidesTheStartUpLogAndWhetherCellsCarryColourPairs) {
  const ColourRuleCase& c = GetParam();
  setTerminal(c.term, c.noColor);
  GraphicsManager& graphics = GraphicsManager::getInstance();
  EXPECT_TRUE(graphics.isStarted());
  EXPECT_EQ(graphics.usesColor(), c.colours);
  std::vector<std::string> expected;
  for (const char* message : c.startUpLog) {
    expected.push_back(harness::logLine(kCaller, message));
  }
  EXPECT_EQ(startUpLines(), expected);

  // Without colours, curses is never asked to start them, so it has no pair to send.
  short foreground = -1;
  short background = -1;
  EXPECT_EQ(pair_content(3, &foreground, &background) == OK, c.colours);
  for (int color = 0; color <= COLOR_COUNT; ++color) {
    graphics.drawCh(Position(color, 4), 'c', color);
    const harness::Cell cell = harness::cellAt(color, 4);
    EXPECT_EQ(cell.ch, 'c') << color;
    EXPECT_EQ(cell.pair, c.colours ? color : 0) << color;
    EXPECT_TRUE(cell.bold) << color;
  }
  // Numbers that name no pair draw as colour 0 would.
  graphics.drawCh(Position(20, 4), 'n', -3);
  graphics.drawCh(Position(21, 4), 'n', 200);
  for (int x : {20, 21}) {
    EXPECT_TRUE(harness::cellAt(x, 4).bold) << x;
    if (!c.colours) {
      EXPECT_EQ(harness::cellAt(x, 4).pair, 0) << x;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, ColourRule,
    testing::Values(
        ColourRuleCase{
            "ColourTerminal", "xterm-256color", nullptr, true, {"setting up colors", "set up colors", "SUCCESS"}},
        // An empty value counts as unset.
        ColourRuleCase{"EmptyNoColor", "xterm-256color", "", true, {"setting up colors", "set up colors", "SUCCESS"}},
        ColourRuleCase{"NoColorOne", "xterm-256color", "1", false, {"colors are turned off by NO_COLOR", "SUCCESS"}},
        // Any value at all, even one that reads as "no".
        ColourRuleCase{"NoColorZero", "xterm-256color", "0", false, {"colors are turned off by NO_COLOR", "SUCCESS"}},
        ColourRuleCase{"Vt100", "vt100", nullptr, false, {"colors are not supported", "SUCCESS"}},
        ColourRuleCase{"XtermMono", "xterm-mono", nullptr, false, {"colors are not supported", "SUCCESS"}},
        ColourRuleCase{"Vt100WithNoColor", "vt100", "1", false, {"colors are turned off by NO_COLOR", "SUCCESS"}}),
    [](const testing::TestParamInfo<ColourRuleCase>& info) { return std::string(info.param.name); });

// What a cell shows: the attributes that matter for a look.
struct Shown {
  bool bold;
  bool underline;
  bool reverse;
  bool dim;
};

constexpr Shown kBold{true, false, false, false};
constexpr Shown kPlain{false, false, false, false};

struct LookCase {
  int look;
  Shown shown;
};

struct TerminalLooks {
  const char* name;
  const char* term;
  const char* noColor;
  Shown bold;  // how the look every colour starts with shows
  std::vector<LookCase> looks;
};

void PrintTo(const TerminalLooks& c, std::ostream* out) { *out << c.name; }

class ColourLooks : public testing::TestWithParam<TerminalLooks> {};

// Colour 2 is given each look in turn; colour 5 keeps the bold it starts with.
TEST_P(ColourLooks, ShowWhatTheTerminalHasOfThemAndOnlyInTheirOwnCells) {
  const TerminalLooks& c = GetParam();
  setTerminal(c.term, c.noColor);
  GraphicsManager& graphics = GraphicsManager::getInstance();
  EXPECT_EQ(graphics.getColorLook(5), LOOK_BOLD);
  for (const LookCase& l : c.looks) {
    SCOPED_TRACE("look " + std::to_string(l.look));
    graphics.setColorLook(2, l.look);
    EXPECT_EQ(graphics.getColorLook(2), l.look);
    graphics.drawString(Position(10, 6), "ab", ALIGN_LEFT, 2);
    graphics.drawCh(Position(12, 6), 'c', 5);
    for (int x : {10, 11}) {
      const harness::Cell cell = harness::cellAt(x, 6);
      EXPECT_EQ(cell.pair, graphics.usesColor() ? 2 : 0) << x;
      EXPECT_EQ(cell.bold, l.shown.bold) << x;
      EXPECT_EQ(cell.underline, l.shown.underline) << x;
      EXPECT_EQ(cell.reverse, l.shown.reverse) << x;
      EXPECT_EQ(cell.dim, l.shown.dim) << x;
    }
    // The next cell is drawn as if the look had never been there.
    const harness::Cell next = harness::cellAt(12, 6);
    EXPECT_EQ(next.bold, c.bold.bold);
    EXPECT_FALSE(next.underline || next.reverse || next.dim);
    graphics.swapBuffers();
  }
  // Colour numbers that name no pair have no look to set.
  graphics.setColorLook(-1, LOOK_REVERSE);
  graphics.setColorLook(COLOR_COUNT + 1, LOOK_REVERSE);
  EXPECT_EQ(graphics.getColorLook(-1), LOOK_BOLD);
  EXPECT_EQ(graphics.getColorLook(COLOR_COUNT + 1), LOOK_BOLD);
  graphics.drawCh(Position(0, 0), 'n', COLOR_COUNT + 1);
  EXPECT_FALSE(harness::cellAt(0, 0).reverse);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, ColourLooks,
    testing::Values(
        // Where colours are on, every cell is bold whatever its look.
        TerminalLooks{"ColourTerminal",
                      "xterm-256color",
                      nullptr,
                      kBold,
                      {{LOOK_BOLD | LOOK_UNDERLINE, kBold}, {LOOK_REVERSE, kBold}, {LOOK_DIM, kBold}}},
        TerminalLooks{"NoColor",
                      "xterm-256color",
                      "1",
                      kBold,
                      {{LOOK_BOLD, kBold},
                       {LOOK_PLAIN, kPlain},
                       {LOOK_BOLD | LOOK_UNDERLINE, {true, true, false, false}},
                       {LOOK_BOLD | LOOK_REVERSE, {true, false, true, false}},
                       {LOOK_DIM, {false, false, false, true}},
                       {LOOK_UNDERLINE | LOOK_REVERSE | LOOK_DIM, {false, true, true, true}}}},
        // A vt100 has bold, underline and reverse, but no dim.
        TerminalLooks{"Vt100",
                      "vt100",
                      nullptr,
                      kBold,
                      {{LOOK_BOLD | LOOK_UNDERLINE, {true, true, false, false}},
                       {LOOK_BOLD | LOOK_REVERSE, {true, false, true, false}},
                       {LOOK_DIM, kPlain},
                       {LOOK_BOLD | LOOK_DIM, kBold}}},
        // This one has only reverse video.
        TerminalLooks{"Sun",
                      "sun",
                      nullptr,
                      kPlain,
                      {{LOOK_BOLD, kPlain},
                       {LOOK_BOLD | LOOK_UNDERLINE, kPlain},
                       {LOOK_BOLD | LOOK_REVERSE, {false, false, true, false}}}}),
    [](const testing::TestParamInfo<TerminalLooks>& info) { return std::string(info.param.name); });

}  // namespace

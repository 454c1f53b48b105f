// The whole game as a player meets it: the real quazor binary in a tmux pane of a
// fixed size, driven with key presses and read back from the pane and the log.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/ScreenLayout.h"
#include "GameFixture.h"
#include "Tmux.h"

namespace {

constexpr int kWait = 30000;  // generous: sanitizer builds on a busy machine step slowly

using screen::kBlue;
using screen::kCyan;
using screen::kGreen;
using screen::kRed;
using screen::kWhite;
using screen::kYellow;

const std::string kTitlePrompt = "Press SPACE to start, CTRL + C to exit";
const std::string kMenuPrompt = "press SPACE to play";

using Rows = std::vector<std::string>;

// The text of a screen region; rows shorter than the region read as blanks.
std::string textAt(const Rows& rows, int x, int y, int length) {
  if (y < 0 || y >= static_cast<int>(rows.size())) {
    return std::string();
  }
  std::string row = rows[static_cast<size_t>(y)];
  row.resize(std::max(row.size(), static_cast<size_t>(x + length)), ' ');
  return row.substr(static_cast<size_t>(x), static_cast<size_t>(length));
}

Rows textOf(const e2e::Grid& grid) {
  Rows rows;
  for (const std::vector<e2e::Cell>& row : grid) {
    std::string text;
    for (const e2e::Cell& cell : row) {
      text += cell.ch;
    }
    rows.push_back(text);
  }
  return rows;
}

// Player 1's bike has left its start cell (2, 4) and its whole trail is still there,
// unbroken: a new bike's first step covers two cells, and both get their walls.
bool player1Rides(const Rows& rows) {
  const size_t head = rows.size() > 4 ? rows[4].find('>') : std::string::npos;
  return head != std::string::npos && head >= 6 && rows[4].substr(2, head - 2) == std::string(head - 2, '=');
}

// The title picture as the game ships it, one vector of rows per frame.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rows> frames;
};

Picture readTitlePicture() {
  Picture picture;
  std::ifstream in(e2e::sourceDir() + "/sprites/spr-quazor.txt", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line);
  }
  if (lines.size() < 4) {
    return picture;
  }
  const int count = std::atoi(lines[0].c_str() + 7);
  picture.width = std::atoi(lines[1].c_str() + 6);
  picture.height = std::atoi(lines[2].c_str() + 7);
  size_t next = 4;
  for (int f = 0; f < count && next + static_cast<size_t>(picture.height) <= lines.size(); ++f) {
    Rows frame(lines.begin() + static_cast<long>(next), lines.begin() + static_cast<long>(next) + picture.height);
    picture.frames.push_back(frame);
    next += static_cast<size_t>(picture.height) + 1;
  }
  return picture;
}

// The index of the first frame that the screen shows with its top left corner at
// (left, top), or -1.
int frameShown(const Picture& picture, const Rows& rows, int left, int top) {
  for (size_t f = 0; f < picture.frames.size(); ++f) {
    bool same = true;
    for (int r = 0; r < picture.height && same; ++r) {
      same = textAt(rows, left, top + r, picture.width) == picture.frames[f][static_cast<size_t>(r)];
    }
    if (same) {
      return static_cast<int>(f);
    }
  }
  return -1;
}

// A row of the 80 x 24 title screen below its picture: the prompt, the keys, or blank.
std::string titleRow(int y) {
  if (y == 17) {
    return std::string(21, ' ') + kTitlePrompt + std::string(21, ' ');
  }
  if (y == screen::kTitleKeys.y) {
    const std::string keys = screen::kTitleKeys.text;
    return std::string(static_cast<size_t>(screen::kTitleKeys.x), ' ') + keys +
           std::string(80 - keys.size() - static_cast<size_t>(screen::kTitleKeys.x), ' ');
  }
  return std::string(80, ' ');
}

using e2e::countOf;

class Game : public e2e::GameFixture<> {
 protected:

  void launch(int columns = 80, int rows = 24, bool withSprites = true) {
    columns_ = columns;
    rows_ = rows;
    launchGame(columns, rows, withSprites);
  }

  void press(const std::vector<std::string>& keys) {
    tmux().keys(keys);
    keysSent_ += static_cast<int>(keys.size());
  }
  // Waits until the game has taken every key sent so far and shown two more steps.
  void settle() {
    const auto counted = [this](const char* message) { return countOf(log(), message); };
    const auto deadline = [](int ms) { return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); };
    auto end = deadline(kWait);
    while (counted("Got Keyboard Event") < keysSent_ && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GE(counted("Got Keyboard Event"), keysSent_) << "the game did not take the keys";
    const int steps = counted("Step complete");
    end = deadline(kWait);
    while (counted("Step complete") < steps + 2 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GE(counted("Step complete"), steps + 2) << "the game stopped stepping";
  }

  // Waits until the log holds the text at least count times.
  bool waitForLog(const std::string& text, int count) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
    while (countOf(log(), text) < count && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return countOf(log(), text) >= count;
  }

  // Waits until the game has completed this many more steps.
  bool waitForSteps(int steps) {
    const int start = countOf(log(), "Step complete");
    return tmux().waitUntil([&](const std::string&) { return countOf(log(), "Step complete") >= start + steps; },
                            kWait);
  }

  bool waitForTextAt(const std::string& text, int x, int y, int ms = kWait) {
    return tmux().waitUntil(
        [&](const std::string&) { return textAt(tmux().rows(), x, y, static_cast<int>(text.size())) == text; }, ms);
  }
  // The text stands at (x, y) in the colour, in bold.
  void expectText(const e2e::Grid& grid, const std::string& text, int x, int y, int color) {
    SCOPED_TRACE("\"" + text + "\" at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    for (size_t i = 0; i < text.size(); ++i) {
      const e2e::Cell& cell = grid.at(static_cast<size_t>(y)).at(static_cast<size_t>(x) + i);
      EXPECT_EQ(cell.ch, text[i]) << "column " << x + static_cast<int>(i) << "\n" << tmux().screen();
      if (text[i] != ' ') {
        EXPECT_EQ(cell.foreground, color) << "column " << x + static_cast<int>(i);
        EXPECT_TRUE(cell.bold) << "column " << x + static_cast<int>(i);
      }
    }
  }

  void toTitle() { ASSERT_TRUE(waitForTextAt(kTitlePrompt, columns_ / 2 - 19, rows_ / 2 + 5)) << tmux().screen(); }
  void toMenu() {
    toTitle();
    press({"Space"});
    ASSERT_TRUE(waitForTextAt(kMenuPrompt, columns_ / 2 - 9, rows_ / 2 + 7)) << tmux().screen();
  }
  // Starts a match from the menu and waits until player 1 has left its start cell.
  void toMatch() {
    press({"Space"});
    ASSERT_TRUE(tmux().waitUntil([&](const std::string&) { return player1Rides(tmux().rows()); }, kWait))
        << tmux().screen();
  }

  int columns_ = 0;
  int rows_ = 0;
  int keysSent_ = 0;
};

// --- title and menu --------------------------------------------------------------------

TEST_F(Game, TitleShowsTheAnimatedPictureAboveThePrompt) {
  launch();
  toTitle();
  const Picture picture = readTitlePicture();
  ASSERT_FALSE(picture.frames.empty());
  ASSERT_LE(picture.width, 76);
  ASSERT_LE(picture.height, 9);
  const int left = 40 - picture.width / 2 + 1;
  const int top = 7 - picture.height / 2;

  int first = -1;
  ASSERT_TRUE(tmux().waitUntil(
      [&](const std::string&) { return (first = frameShown(picture, tmux().rows(), left, top)) >= 0; }, kWait))
      << tmux().screen();
  const Rows firstRows = picture.frames[static_cast<size_t>(first)];
  EXPECT_TRUE(tmux().waitUntil(
      [&](const std::string&) {
        const int now = frameShown(picture, tmux().rows(), left, top);
        return now >= 0 && picture.frames[static_cast<size_t>(now)] != firstRows;
      },
      kWait))
      << "the picture does not move";

  const Rows rows = tmux().rows();
  for (int y = 0; y < 24; ++y) {
    if (y < top || y >= top + picture.height) {
      EXPECT_EQ(textAt(rows, 0, y, 80), titleRow(y)) << "row " << y;
    }
  }
  const e2e::Grid grid = tmux().cells();
  int letters = 0;
  for (int y = top; y < top + picture.height; ++y) {
    for (int x = left; x < left + picture.width; ++x) {
      const e2e::Cell& cell = grid[static_cast<size_t>(y)][static_cast<size_t>(x)];
      if (cell.ch == '#') {
        ++letters;
        EXPECT_EQ(cell.foreground, kCyan) << x << ", " << y;
        EXPECT_TRUE(cell.bold) << x << ", " << y;
      }
    }
  }
  EXPECT_GT(letters, 100) << "the letters are drawn";
  expectText(grid, kTitlePrompt, 21, 17, kWhite);
  expectText(grid, screen::kTitleKeys.text, screen::kTitleKeys.x, screen::kTitleKeys.y, kWhite);
}

TEST_F(Game, MenuShowsEveryLabelAndPromptAtItsCellInItsColour) {
  launch();
  toMenu();
  press({"3", "4"});
  ASSERT_TRUE(waitForTextAt("ENABLED", 65, 5)) << tmux().screen();
  settle();
  const e2e::Grid grid = tmux().cells();
  size_t letters = 0;
  for (const screen::PlacedText& t : screen::kMenuAllEnabled) {
    expectText(grid, t.text, t.x, t.y, t.color);
    const std::string text = t.text;
    letters += static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return c != ' '; }));
  }
  size_t shown = 0;
  for (const std::string& row : tmux().rows()) {
    shown += static_cast<size_t>(std::count_if(row.begin(), row.end(), [](char c) { return c != ' '; }));
  }
  EXPECT_EQ(shown, letters) << "nothing else is on the menu:\n" << tmux().screen();
}

TEST_F(Game, DigitsToggleTheParticipantsAndTheirPromptsBlink) {
  launch();
  toMenu();
  const struct {
    const char* key;
    int x;
    int y;
    bool enabledAtStart;
  } participants[] = {{"1", 2, 5, true}, {"2", 65, 20, true}, {"3", 2, 20, false}, {"4", 65, 5, false}};
  for (const auto& p : participants) {
    SCOPED_TRACE(std::string("key ") + p.key);
    const std::string prompt = std::string("Press '") + p.key + "'";
    const std::string blank(9, ' ');
    if (p.enabledAtStart) {
      EXPECT_TRUE(waitForTextAt("ENABLED", p.x, p.y));
      press({p.key});
    }
    // Disabled: the prompt comes and goes.
    EXPECT_TRUE(waitForTextAt(prompt, p.x, p.y)) << tmux().screen();
    EXPECT_TRUE(waitForTextAt(blank, p.x, p.y)) << tmux().screen();
    EXPECT_TRUE(waitForTextAt(prompt, p.x, p.y)) << tmux().screen();
    press({p.key});
    EXPECT_TRUE(waitForTextAt("ENABLED", p.x, p.y)) << tmux().screen();
    if (!p.enabledAtStart) {
      press({p.key});
      EXPECT_TRUE(waitForTextAt(prompt, p.x, p.y)) << tmux().screen();
    }
  }
}

TEST_F(Game, ArrowsMoveTheWallLengthAndStopAtEightyAndZero) {
  launch();
  toMenu();
  press({"Up", "Up", "Up"});
  EXPECT_TRUE(waitForTextAt("53", 39, 12)) << tmux().screen();
  press(std::vector<std::string>(30, "Up"));
  settle();
  EXPECT_EQ(textAt(tmux().rows(), 36, 12, 8), "   80   ") << tmux().screen();

  press({"Down"});
  EXPECT_TRUE(waitForTextAt("79", 39, 12)) << tmux().screen();
  press(std::vector<std::string>(82, "Down"));
  settle();
  EXPECT_EQ(textAt(tmux().rows(), 36, 12, 8), "    0   ") << tmux().screen();
  press({"Up"});
  EXPECT_TRUE(waitForTextAt("1", 40, 12)) << tmux().screen();
}

// --- a match -----------------------------------------------------------------------------

struct MatchCase {
  const char* name;
  std::vector<std::string> steering;  // sent right after the match starts
  std::string banner;
  int color;
};

void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }

class Match : public Game, public testing::WithParamInterface<MatchCase> {};

// Player 1 steering up reaches the top border within a few steps, and so does player 2
// steering down the bottom one.
TEST_P(Match, EndsWithTheWinnerBannerAndSpaceGoesBackToTheTitle) {
  const MatchCase& c = GetParam();
  launch();
  toMenu();
  press({"Space"});
  press(c.steering);
  // The border closes the arena: its top and bottom rows in one capture (the first frame
  // is written from the top, so a capture may catch it half written).
  ASSERT_TRUE(tmux().waitUntil(
      [&](const std::string&) {
        const Rows arena = tmux().rows();
        return arena.size() == 24 && arena[0] == std::string(80, '#') && arena[23] == std::string(80, '#');
      },
      kWait))
      << tmux().screen();

  ASSERT_TRUE(waitForTextAt("GAME OVER", 36, 12)) << tmux().screen();
  ASSERT_TRUE(waitForTextAt(c.banner, 33, 14)) << tmux().screen();
  const e2e::Grid grid = tmux().cells();
  expectText(grid, "GAME OVER", 36, 12, kWhite);
  expectText(grid, c.banner, 33, 14, c.color);
  expectText(grid, "press SPACE to continue", 29, 16, kWhite);
  const std::string screen = tmux().screen();
  EXPECT_EQ(screen.find('#'), std::string::npos) << "the arena is gone:\n" << screen;
  EXPECT_EQ(screen.find('='), std::string::npos) << screen;

  press({"Space"});
  toTitle();
}

const MatchCase kMatches[] = {
    {"Player1SteersIntoTheTop", {"Up"}, "Player 2 WINS!", kRed},
    {"Player2SteersIntoTheBottom", {"s"}, "Player 1 WINS!", kGreen},
};

INSTANTIATE_TEST_SUITE_P(Banners, Match, testing::ValuesIn(kMatches),
                         [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

TEST_F(Game, MatchShowsTheBorderAndBothBikesWithWholeTrailsInTheirColours) {
  launch();
  toMenu();
  toMatch();
  e2e::Grid grid;
  ASSERT_TRUE(tmux().waitUntil(
      [&](const std::string&) {
        grid = tmux().cells();
        return player1Rides(textOf(grid));
      },
      kWait));
  const Rows rows = textOf(grid);
  for (int y : {0, 23}) {
    EXPECT_EQ(rows[static_cast<size_t>(y)], std::string(80, '#')) << "row " << y;
    for (int x = 0; x < 80; ++x) {
      EXPECT_EQ(grid[static_cast<size_t>(y)][static_cast<size_t>(x)].foreground, kWhite) << x << ", " << y;
    }
  }
  for (int y = 0; y < 24; ++y) {
    EXPECT_EQ(rows[static_cast<size_t>(y)][0], '#') << y;
    EXPECT_EQ(rows[static_cast<size_t>(y)][79], '#') << y;
  }
  // Both trails are whole from the start cell on, the cell beside it included, which
  // the first step passes over.
  const size_t head1 = rows[4].find('>');
  const size_t head2 = rows[19].find('<');
  ASSERT_NE(head2, std::string::npos) << tmux().screen();
  EXPECT_EQ(rows[4].substr(2, head1 - 2), std::string(head1 - 2, '=')) << "player 1's trail";
  for (size_t x = 2; x <= head1; ++x) {
    EXPECT_EQ(grid[4][x].foreground, kGreen) << "player 1's trail and bike, column " << x;
  }
  ASSERT_LT(head2, 75U);
  EXPECT_EQ(rows[19].substr(head2 + 1, 77 - head2), std::string(77 - head2, '=')) << "player 2's trail";
  for (size_t x = head2; x <= 77; ++x) {
    EXPECT_EQ(grid[19][x].foreground, kRed) << "player 2's trail and bike, column " << x;
  }
  EXPECT_EQ(rows[4][3], '=') << "beside player 1's start cell";
  EXPECT_EQ(rows[19][76], '=') << "beside player 2's start cell";
}

TEST_F(Game, SpaceDuringAMatchReturnsToTheMenuWithoutBikesOrWalls) {
  launch();
  toMenu();
  toMatch();
  press({"Space"});
  ASSERT_TRUE(waitForTextAt(kMenuPrompt, 31, 19)) << tmux().screen();
  settle();
  const std::string menu = tmux().screen();
  for (char piece : {'#', '=', '|', '+', '<', '>'}) {
    EXPECT_EQ(menu.find(piece), std::string::npos) << "'" << piece << "' left on the menu:\n" << menu;
  }
  EXPECT_EQ(textAt(tmux().rows(), 2, 4, 7), "Player1");

  // The bikes removed with the arena decide nothing: no game-over screen follows.
  const int steps = countOf(log(), "Step complete");
  ASSERT_TRUE(tmux().waitUntil([&](const std::string&) { return countOf(log(), "Step complete") >= steps + 40; },
                               kWait));
  EXPECT_EQ(tmux().screen().find("GAME OVER"), std::string::npos) << tmux().screen();
  EXPECT_EQ(textAt(tmux().rows(), 31, 19, 19), kMenuPrompt);
}

// On 40 x 9 the players start on the same row, player 1 in column 2 heading right and
// player 2 in column 37 heading left. Nobody steering, they meet in the middle: both
// bikes are destroyed in the same update, and the game-over screen names nobody. The
// texts move up to make room for the whole score below the prompt, in two columns.
TEST_F(Game, PlayersWhoMeetHeadOnAreBothGoneAndTheGameOverScreenNamesNobody) {
  launch(40, 9);
  // The log tells when each screen is up.
  ASSERT_TRUE(waitForLog("State is now UNKNOWN", 1)) << log();
  press({"Space"});
  ASSERT_TRUE(waitForLog("State is now MENU", 2)) << log();
  press({"Space"});
  ASSERT_TRUE(waitForLog("State is now GAME", 2)) << log();
  EXPECT_EQ(countOf(log(), "BikePlayer::cons"), 2);
  ASSERT_TRUE(waitForTextAt("GAME OVER", 16, 1)) << tmux().screen();
  const std::string text = log();
  ASSERT_EQ(countOf(text, "Got EVENT_BIKE_DESTROY"), 2) << "both bikes are destroyed";
  const size_t firstDeath = text.find("Got EVENT_BIKE_DESTROY");
  const size_t secondDeath = text.find("Got EVENT_BIKE_DESTROY", firstDeath + 1);
  EXPECT_EQ(text.substr(firstDeath, secondDeath - firstDeath).find("Run step"), std::string::npos)
      << "the two bikes go in the same step";
  ASSERT_TRUE(waitForTextAt("Bot1      0", 8, 8)) << tmux().screen();
  const e2e::Grid grid = tmux().cells();
  expectText(grid, "GAME OVER", 16, 1, kWhite);
  expectText(grid, "press SPACE to continue", 9, 5, kWhite);
  expectText(grid, "Draws", 22, 7, kWhite);
  expectText(grid, "1", 32, 7, kWhite);
  const Rows expected = {
      "",
      "                GAME OVER",
      "",
      "",
      "",
      "         press SPACE to continue",
      "        Player1   0   Bot2      0",
      "        Player2   0   Draws     1",
      "        Bot1      0",
  };
  const Rows rows = textOf(grid);
  for (int y = 0; y < 9; ++y) {
    EXPECT_EQ(textAt(rows, 0, y, 40), textAt(expected, 0, y, 40)) << "row " << y << ": nobody is named\n"
                                                                   << tmux().screen();
  }
}

// Shrunk from 80 x 24 to 60 x 20 in the menu, the terminal gets a menu laid out anew and
// a four-bike match inside it: the border along its edges, every bike inside the border
// in its own corner.
TEST_F(Game, AMatchStartedAfterAResizeIsPlayedInsideTheTerminalAsItIsThen) {
  launch();
  toMenu();
  press({"3", "4"});
  ASSERT_TRUE(waitForTextAt("ENABLED", 65, 5)) << tmux().screen();
  tmux().resize(60, 20);
  columns_ = 60;
  rows_ = 20;
  ASSERT_TRUE(waitForTextAt("Player2", 45, 15)) << "the menu follows the terminal:\n" << tmux().screen();
  ASSERT_TRUE(waitForTextAt("Bot2", 45, 4)) << tmux().screen();
  settle();

  press({"Space"});
  // Each bike's start cell holds the first wall of its trail, in the bike's colour.
  const struct {
    int color;
    int x;
    int y;
  } starts[] = {{kGreen, 2, 4}, {kRed, 57, 15}, {kBlue, 2, 15}, {kYellow, 57, 4}};
  // The match's first frame redraws the whole screen from the top, so a capture may catch
  // it half written: the frame is whole once its last row, the border's bottom, stands.
  e2e::Grid grid;
  const bool lined = tmux().waitUntil(
      [&](const std::string&) {
        grid = tmux().cells();
        if (grid.size() != 20 || textOf(grid)[19] != std::string(60, '#')) {
          return false;
        }
        for (const auto& s : starts) {
          const e2e::Cell& cell = grid[static_cast<size_t>(s.y)][static_cast<size_t>(s.x)];
          if (cell.ch == ' ' || cell.ch == '#' || cell.foreground != s.color) {
            return false;
          }
        }
        return true;
      },
      kWait);
  ASSERT_TRUE(lined) << "no whole frame with every bike in its corner and the border's bottom:\n"
                     << tmux().screen();
  const Rows rows = textOf(grid);
  EXPECT_EQ(rows[0], std::string(60, '#')) << "row 0";
  for (int y = 0; y < 20; ++y) {
    EXPECT_EQ(rows[static_cast<size_t>(y)][0], '#') << y;
    EXPECT_EQ(rows[static_cast<size_t>(y)][59], '#') << y;
    EXPECT_EQ(grid[static_cast<size_t>(y)][59].foreground, kWhite) << y;
  }
  EXPECT_EQ(countOf(log(), "Bike::cons"), 4);
}

// A terminal of more than 4999 cells plays on the largest arena of its shape that the
// world holds, centred, with every cell around it blank.
struct ArenaCase {
  int columns;
  int rows;
  int left;
  int top;
  int width;
  int height;
};

void PrintTo(const ArenaCase& c, std::ostream* out) { *out << c.columns << " x " << c.rows; }

class LargeTerminal : public Game, public testing::WithParamInterface<ArenaCase> {};

// Title and menu come as on any terminal; the match's border closes the arena, both
// bikes ride on from their corners of it, mirrored through its centre, and nothing is
// drawn outside it.
TEST_P(LargeTerminal, PlaysAMatchOnTheLargestArenaOfItsShapeCentred) {
  const ArenaCase& c = GetParam();
  launch(c.columns, c.rows);
  toMenu();
  EXPECT_EQ(tmux().screen().find("ERROR"), std::string::npos);
  press({"Space"});
  const int right = c.left + c.width - 1;
  const int bottom = c.top + c.height - 1;
  const int row1 = c.top + 4;
  const int row2 = bottom - 4;
  // Both bikes have come at least five cells along their rows, trails whole behind them.
  const auto riding = [&](const Rows& rows) {
    const std::string one = textAt(rows, c.left + 2, row1, 6);
    const std::string two = textAt(rows, right - 7, row2, 6);
    return one == "======" && two == "======";
  };
  ASSERT_TRUE(tmux().waitUntil([&](const std::string&) { return riding(tmux().rows()); }, kWait))
      << tmux().screen();
  const e2e::Grid grid = tmux().cells();
  const Rows rows = textOf(grid);
  ASSERT_EQ(rows.size(), static_cast<size_t>(c.rows));
  for (int y = 0; y < c.rows; ++y) {
    const std::string& row = rows[static_cast<size_t>(y)];
    ASSERT_EQ(row.size(), static_cast<size_t>(c.columns));
    EXPECT_EQ(row.substr(0, static_cast<size_t>(c.left)), std::string(static_cast<size_t>(c.left), ' '))
        << "left of the arena, row " << y;
    EXPECT_EQ(row.substr(static_cast<size_t>(right + 1)), std::string(static_cast<size_t>(c.columns - right - 1), ' '))
        << "right of the arena, row " << y;
    if (y < c.top || y > bottom) {
      EXPECT_EQ(row, std::string(static_cast<size_t>(c.columns), ' ')) << "above or below the arena, row " << y;
    } else if (y == c.top || y == bottom) {
      EXPECT_EQ(row.substr(static_cast<size_t>(c.left), static_cast<size_t>(c.width)),
                std::string(static_cast<size_t>(c.width), '#'))
          << "the border, row " << y;
    } else {
      EXPECT_EQ(row[static_cast<size_t>(c.left)], '#') << "the left border, row " << y;
      EXPECT_EQ(row[static_cast<size_t>(right)], '#') << "the right border, row " << y;
    }
  }
  for (int x = c.left + 2; x < c.left + 8; ++x) {
    EXPECT_EQ(grid[static_cast<size_t>(row1)][static_cast<size_t>(x)].foreground, kGreen) << "column " << x;
  }
  for (int x = right - 7; x <= right - 2; ++x) {
    EXPECT_EQ(grid[static_cast<size_t>(row2)][static_cast<size_t>(x)].foreground, kRed) << "column " << x;
  }
  // The match goes on: player 1 rides further along its row.
  const size_t head = rows[static_cast<size_t>(row1)].find('>');
  ASSERT_NE(head, std::string::npos) << tmux().screen();
  EXPECT_TRUE(tmux().waitUntil(
      [&](const std::string&) {
        const size_t now = tmux().rows()[static_cast<size_t>(row1)].find('>');
        return now != std::string::npos && now > head + 3;
      },
      kWait))
      << tmux().screen();
  EXPECT_EQ(countOf(log(), "Got EVENT_BIKE_DESTROY"), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeTerminal,
                         testing::Values(ArenaCase{200, 50, 30, 7, 140, 35}, ArenaCase{80, 63, 1, 0, 78, 62}),
                         [](const testing::TestParamInfo<ArenaCase>& info) {
                           return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
                         });

// --- pause, quit and the score ---------------------------------------------------------

// The column of player 1's bike on its start row, or npos.
size_t player1Head(const Rows& rows) { return rows.size() > 4 ? rows[4].find('>') : std::string::npos; }

// Player 1, heading right on row 4, has moved on more than three cells from the column.
bool player1RidesOnFrom(e2e::Tmux& tmux, size_t head) {
  return tmux.waitUntil(
      [&](const std::string&) {
        const size_t now = player1Head(tmux.rows());
        return now != std::string::npos && now > head + 3;
      },
      kWait);
}

TEST_F(Game, PPausesTheMatchUnderItsMessageAndASecondPGoesOnWhereItStopped) {
  launch();
  toMenu();
  toMatch();
  press({"p"});
  ASSERT_TRUE(waitForTextAt(" PAUSED ", 36, 11)) << tmux().screen();
  ASSERT_TRUE(waitForTextAt(" press p to go on ", 31, 13)) << tmux().screen();
  settle();
  const e2e::Grid grid = tmux().cells();
  expectText(grid, "PAUSED", 37, 11, kWhite);
  expectText(grid, "press p to go on", 32, 13, kWhite);
  const Rows paused = textOf(grid);
  EXPECT_EQ(paused[0], std::string(80, '#')) << "the arena stays on screen";
  const size_t head = player1Head(paused);
  ASSERT_NE(head, std::string::npos) << tmux().screen();

  // Nothing moves, and the bikes do not hear their keys.
  press({"Down", "w"});
  settle();
  ASSERT_TRUE(waitForSteps(30));
  EXPECT_EQ(tmux().rows(), paused) << tmux().screen();

  press({"p"});
  ASSERT_TRUE(tmux().waitForGone("PAUSED", kWait)) << tmux().screen();
  ASSERT_TRUE(player1RidesOnFrom(tmux(), head))
      << "player 1 rides on along its row:\n"
      << tmux().screen();
  EXPECT_NE(tmux().rows()[19].find('<'), std::string::npos) << "player 2 rides on along its row";
  EXPECT_EQ(countOf(log(), "Match paused"), 1);
  EXPECT_EQ(countOf(log(), "Match resumed"), 1);
}

// Shrunk from 80 x 24 to 60 x 18, the match is paused at once with the reason; p does
// not resume it then. Back at 80 x 24 the whole arena is there again and p goes on.
TEST_F(Game, AMatchPausesWhenTheWindowShrinksUnderItAndPGoesOnOnceItFitsAgain) {
  launch();
  toMenu();
  toMatch();
  tmux().resize(60, 18);
  ASSERT_TRUE(waitForTextAt(" the window is too small for this match ", 10, 10)) << tmux().screen();
  settle();
  const e2e::Grid grid = tmux().cells();
  expectText(grid, "PAUSED", 27, 8, kWhite);
  expectText(grid, "the window is too small for this match", 11, 10, kWhite);
  expectText(grid, "make it at least 80 x 24", 18, 11, kWhite);
  const Rows small = textOf(grid);
  press({"p"});
  settle();
  ASSERT_TRUE(waitForSteps(20));
  EXPECT_EQ(textOf(tmux().cells()), small) << "still paused:\n" << tmux().screen();

  tmux().resize(80, 24);
  ASSERT_TRUE(waitForTextAt(" press p to go on ", 31, 13)) << tmux().screen();
  const Rows whole = tmux().rows();
  EXPECT_EQ(whole[0], std::string(80, '#'));
  EXPECT_EQ(whole[23], std::string(80, '#'));
  EXPECT_NE(whole[19].find('<'), std::string::npos) << "player 2's corner is back:\n" << tmux().screen();
  const size_t head = player1Head(whole);
  ASSERT_NE(head, std::string::npos);
  press({"p"});
  ASSERT_TRUE(tmux().waitForGone("PAUSED", kWait)) << tmux().screen();
  EXPECT_TRUE(player1RidesOnFrom(tmux(), head))
      << tmux().screen();
  EXPECT_EQ(countOf(log(), "Match paused: the terminal is smaller than the match"), 1);
}

TEST_F(Game, QOnTheTitleEndsTheGameWithStatusZeroAndGivesTheTerminalBack) {
  columns_ = 80;
  rows_ = 24;
  open(80, 24);
  tmux().start("env PS1='e2e-shell$ ' sh -i", dir_);
  ASSERT_TRUE(tmux().waitFor("e2e-shell$")) << tmux().screen();
  tmux().type(e2e::shellQuote(e2e::quazorBinary()) + "; echo exit-status=$?");
  tmux().keys({"Enter"});
  toTitle();
  press({"q"});
  ASSERT_TRUE(tmux().waitFor("exit-status=0", kWait)) << tmux().screen();
  EXPECT_EQ(tmux().format("#{alternate_on}"), "0");
  EXPECT_EQ(tmux().format("#{cursor_flag}"), "1");
  const std::vector<std::string> lines = e2e::linesOf(log());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Message: \t LogManager::shutDown() \t\t\t\t\t\tLog Closed") << "the log was closed";
  EXPECT_EQ(countOf(log(), "MenuControl::eventHandler \t\t\t\t\t\tQuit"), 1);
}

// q sits beside w and a: in a match it does nothing, paused or not.
TEST_F(Game, QInAMatchIsIgnored) {
  launch();
  toMenu();
  toMatch();
  const size_t head = player1Head(tmux().rows());
  press({"q", "Q"});
  settle();
  EXPECT_TRUE(player1RidesOnFrom(tmux(), head))
      << tmux().screen();
  press({"p", "q"});
  ASSERT_TRUE(waitForTextAt(" PAUSED ", 36, 11)) << tmux().screen();
  settle();
  ASSERT_TRUE(waitForSteps(10));
  EXPECT_FALSE(tmux().dead());
  EXPECT_EQ(countOf(log(), "Quit"), 0);
  press({"p"});
  ASSERT_TRUE(tmux().waitForGone("PAUSED", kWait)) << tmux().screen();
  EXPECT_FALSE(tmux().dead());
}

// Player 1 steers into the top border and player 2 wins the first match; in the second,
// player 2 steers into the bottom border and player 1 wins.
TEST_F(Game, TheGameOverScreenCountsTheWinsOfTheRun) {
  launch();
  toMenu();
  press({"Space", "Up"});
  ASSERT_TRUE(waitForTextAt("Player 2 WINS!", 33, 14)) << tmux().screen();
  ASSERT_TRUE(waitForTextAt("Player2   1", screen::kScoreColumn, screen::kScoreRow + 1)) << tmux().screen();
  press({"Space"});
  toMenu();
  press({"Space", "s"});
  ASSERT_TRUE(waitForTextAt("Player 1 WINS!", 33, 14)) << tmux().screen();
  ASSERT_TRUE(waitForTextAt("Player1   1", screen::kScoreColumn, screen::kScoreRow)) << tmux().screen();
  const e2e::Grid grid = tmux().cells();
  const char* const rows[] = {"Player1   1", "Player2   1", "Bot1      0", "Bot2      0", "Draws     0"};
  const Rows shown = textOf(grid);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(textAt(shown, screen::kScoreColumn, screen::kScoreRow + i, 11), rows[i]);
    expectText(grid, screen::kScoreNames[i], screen::kScoreColumn, screen::kScoreRow + i, screen::kScoreColors[i]);
    expectText(grid, std::string(1, rows[i][10]), screen::kScoreColumn + 10, screen::kScoreRow + i, kWhite);
  }
  EXPECT_EQ(shown[17], std::string(80, ' '));
  EXPECT_EQ(shown[23], std::string(80, ' '));
}

// Nobody steering on 80 x 24, the players have as many cells ahead of them to the
// border and crash in the same step: a draw, with no banner, counted as one.
TEST_F(Game, AnUntouchedTwoPlayerMatchEndsInADraw) {
  launch();
  toMenu();
  press({"Space"});
  ASSERT_TRUE(waitForTextAt("GAME OVER", 36, 12)) << tmux().screen();
  ASSERT_TRUE(waitForTextAt("Draws     1", screen::kScoreColumn, screen::kScoreRow + 4)) << tmux().screen();
  const std::string text = log();
  ASSERT_EQ(countOf(text, "Got EVENT_BIKE_DESTROY"), 2);
  const size_t firstDeath = text.find("Got EVENT_BIKE_DESTROY");
  const size_t secondDeath = text.find("Got EVENT_BIKE_DESTROY", firstDeath + 1);
  EXPECT_EQ(text.substr(firstDeath, secondDeath - firstDeath).find("Run step"), std::string::npos)
      << "the two bikes go in the same step";
  const e2e::Grid grid = tmux().cells();
  const Rows shown = textOf(grid);
  EXPECT_EQ(shown[14], std::string(80, ' ')) << "no banner:\n" << tmux().screen();
  const char* const rows[] = {"Player1   0", "Player2   0", "Bot1      0", "Bot2      0", "Draws     1"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(textAt(shown, screen::kScoreColumn, screen::kScoreRow + i, 11), rows[i]);
  }
  expectText(grid, "1", screen::kScoreColumn + 10, screen::kScoreRow + 4, kWhite);
}

// Two Spaces in one write during a match: the game reads both in one step, leaves the
// match for the menu and starts the next one. The first match's bikes, removed in that
// step, decide nothing about the new match, which plays on: no game-over screen, no draw.
TEST_F(Game, TwoSpacesInOneWriteDuringAMatchStartANewMatchThatPlaysOn) {
  launch();
  toMenu();
  toMatch();
  ASSERT_TRUE(waitForSteps(5));
  tmux().type("  ");
  keysSent_ += 2;
  // Each change of state logs its line twice.
  ASSERT_TRUE(waitForLog("State is now MENU", 4)) << log();
  ASSERT_TRUE(waitForLog("State is now GAME", 4)) << log();
  settle();
  const std::string space = "key pressed --------- 32";
  const std::string text = log();
  const size_t firstSpace = text.rfind(space, text.rfind(space) - 1);
  const size_t secondSpace = text.rfind(space);
  ASSERT_NE(firstSpace, std::string::npos);
  ASSERT_EQ(text.substr(firstSpace, secondSpace - firstSpace).find("Run step"), std::string::npos)
      << "both Spaces are read in the same step";

  // Longer than the end countdown of a match decided at the start, and well short of
  // the new match's own end, some 110 steps in.
  const int gameOvers = countOf(log(), "State is now UNKNOWN");
  ASSERT_TRUE(waitForSteps(45));
  EXPECT_EQ(countOf(log(), "State is now UNKNOWN"), gameOvers) << "a game-over screen came";
  const Rows rows = tmux().rows();
  EXPECT_EQ(tmux().screen().find("GAME OVER"), std::string::npos) << tmux().screen();
  EXPECT_EQ(rows[0], std::string(80, '#')) << "the new match is on:\n" << tmux().screen();
  const size_t head = player1Head(rows);
  EXPECT_TRUE(head != std::string::npos && head >= 2 + 45) << "player 1 rides on:\n" << tmux().screen();
  EXPECT_NE(rows[19].find('<'), std::string::npos) << "player 2 rides too:\n" << tmux().screen();
  EXPECT_EQ(countOf(log(), "Got EVENT_BIKE_DESTROY"), 2) << "only the first match's bikes are gone";
}

// On 40 x 12 the game-over screen shows the whole score, all five counts, in two
// columns below the prompt, with the texts above it moved up to make room.
TEST_F(Game, TheScoreOnFortyByTwelveShowsAllFiveCounts) {
  launch(40, 12);
  ASSERT_TRUE(waitForTextAt(kTitlePrompt, 1, 11)) << tmux().screen();
  press({"Space"});
  ASSERT_TRUE(waitForTextAt(kMenuPrompt, 11, 11)) << tmux().screen();
  // Player 2 steers into the bottom border: player 1 wins.
  press({"Space", "s"});
  ASSERT_TRUE(waitForTextAt("Player 1 WINS!", 13, 6)) << tmux().screen();
  ASSERT_TRUE(waitForTextAt("Bot1      0", 8, 11)) << tmux().screen();
  const Rows expected = {
      "",
      "",
      "",
      "",
      "                GAME OVER",
      "",
      "             Player 1 WINS!",
      "",
      "         press SPACE to continue",
      "        Player1   1   Bot2      0",
      "        Player2   0   Draws     0",
      "        Bot1      0",
  };
  const e2e::Grid grid = tmux().cells();
  const Rows rows = textOf(grid);
  for (int y = 0; y < 12; ++y) {
    EXPECT_EQ(textAt(rows, 0, y, 40), textAt(expected, 0, y, 40)) << "row " << y << "\n" << tmux().screen();
  }
  const struct {
    int name;
    int x;
    int y;
  } placed[] = {{0, 8, 9}, {1, 8, 10}, {2, 8, 11}, {3, 22, 9}, {4, 22, 10}};
  for (const auto& p : placed) {
    expectText(grid, screen::kScoreNames[p.name], p.x, p.y, screen::kScoreColors[p.name]);
    expectText(grid, textAt(rows, p.x + 10, p.y, 1), p.x + 10, p.y, kWhite);
  }
  expectText(grid, "Player 1 WINS!", 13, 6, kGreen);
}

// --- screens that fit -------------------------------------------------------------------

// 6000 x 9 is so long and low that no arena of its shape within 4999 cells has a cell
// inside its border: the size error, where keys other than q do nothing. Shrunk to
// 80 x 24, the window shows the title as a start on 80 x 24 would, picture and all.
TEST_F(Game, TheSizeErrorGivesWayToTheTitleWhenTheWindowShrinksTo80x24) {
  launch(6000, 9);
  const std::string error = "ERROR: Screen Size is too big. Please reduce the terminal window size and try again";
  ASSERT_TRUE(waitForTextAt(error, 2959, 4)) << tmux().screen();
  press({"1", "Space"});
  settle();
  EXPECT_EQ(textAt(tmux().rows(), 2959, 4, 83), error);

  tmux().resize(80, 24);
  columns_ = 80;
  rows_ = 24;
  toTitle();
  const Picture picture = readTitlePicture();
  const int left = 40 - picture.width / 2 + 1;
  const int top = 7 - picture.height / 2;
  EXPECT_TRUE(tmux().waitUntil(
      [&](const std::string&) { return frameShown(picture, tmux().rows(), left, top) >= 0; }, kWait))
      << "the title picture:\n"
      << tmux().screen();
  EXPECT_TRUE(waitForTextAt(screen::kTitleKeys.text, screen::kTitleKeys.x, screen::kTitleKeys.y)) << tmux().screen();
  const Rows rows = tmux().rows();
  for (int y = top + picture.height; y < 24; ++y) {
    EXPECT_EQ(textAt(rows, 0, y, 80), titleRow(y)) << "row " << y;
  }
  EXPECT_EQ(countOf(log(), "State is now UNKNOWN"), 2);
  toMenu();
  EXPECT_TRUE(waitForTextAt("ENABLED", 2, 5)) << "the '1' on the size error did nothing:\n" << tmux().screen();
}

// On 40 x 12 the prompt for space takes the last row, the corner pairs move a row apart
// from the middle, and every text stands whole.
TEST_F(Game, TheMenuOnFortyByTwelveShowsEveryTextWholeWithItsPromptOnTheLastRow) {
  launch(40, 12);
  ASSERT_TRUE(waitForTextAt(kTitlePrompt, 1, 11)) << tmux().screen();
  press({"Space"});
  ASSERT_TRUE(waitForTextAt(kMenuPrompt, 11, 11)) << tmux().screen();
  press({"3", "4"});
  ASSERT_TRUE(waitForTextAt("ENABLED", 25, 4)) << tmux().screen();
  settle();
  const Rows expected = {
      "",
      "",
      "",
      "  Player1                Bot2",
      "  ENABLED                ENABLED",
      "               Wall Length",
      "                   50",
      "  Bot1                   Player2",
      "  ENABLED                ENABLED",
      "    Use Arrow Keys to set Wall Length",
      " Set Wall Length to 0 for endless walls",
      "           press SPACE to play",
  };
  const Rows rows = tmux().rows();
  for (int y = 0; y < 12; ++y) {
    EXPECT_EQ(textAt(rows, 0, y, 40), textAt(expected, 0, y, 40)) << "row " << y << "\n" << tmux().screen();
  }
  const e2e::Grid grid = tmux().cells();
  expectText(grid, kMenuPrompt, 11, 11, kWhite);
  expectText(grid, "Player2", 25, 7, kRed);
  expectText(grid, "Bot2", 25, 3, kYellow);
}

// --- the terminal -------------------------------------------------------------------------

struct SizeCase {
  int columns;
  int rows;
  bool tooLarge;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.columns << " x " << c.rows; }

class TerminalSize : public Game, public testing::WithParamInterface<SizeCase> {};

// 100 x 50 and 200 x 50 have more than 4999 cells and play on an arena of their shape;
// 6000 x 9 has none with a cell inside its border.
TEST_P(TerminalSize, OnlyATerminalWithoutAnArenaOfItsShapeGetsTheErrorScreen) {
  const SizeCase& c = GetParam();
  launch(c.columns, c.rows);
  const int w = c.columns;
  const int h = c.rows;
  if (c.tooLarge) {
    const std::string error =
        "ERROR: Screen Size is too big. Please reduce the terminal window size and try again";
    ASSERT_TRUE(waitForTextAt(error, w / 2 - 41, h / 2)) << tmux().screen();
    EXPECT_EQ(textAt(tmux().rows(), w / 2 - 10, h / 2 + 4, 20), "use ctrl + c to exit");
    press({"Space"});
    settle();
    EXPECT_EQ(textAt(tmux().rows(), w / 2 - 41, h / 2, 83), error) << "space changes nothing";
    EXPECT_EQ(tmux().screen().find(kMenuPrompt), std::string::npos);
  } else {
    const Picture picture = readTitlePicture();
    const int left = w / 2 - picture.width / 2 + 1;
    const int top = h / 2 - 5 - picture.height / 2;
    toTitle();
    EXPECT_EQ(tmux().screen().find("ERROR"), std::string::npos);
    EXPECT_TRUE(tmux().waitUntil(
        [&](const std::string&) { return frameShown(picture, tmux().rows(), left, top) >= 0; }, kWait))
        << tmux().screen();
    toMenu();
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerminalSize,
                         testing::Values(SizeCase{100, 50, false}, SizeCase{99, 50, false},
                                         SizeCase{200, 50, false}, SizeCase{6000, 9, true}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                           return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
                         });

TEST_F(Game, StartsWithoutSpritesAndShowsOnlyThePrompt) {
  launch(80, 24, false);
  toTitle();
  const int steps = countOf(log(), "Step complete");
  ASSERT_TRUE(
      tmux().waitUntil([&](const std::string&) { return countOf(log(), "Step complete") >= steps + 5; }, kWait));
  const Rows rows = tmux().rows();
  for (int y = 0; y < 24; ++y) {
    EXPECT_EQ(textAt(rows, 0, y, 80), titleRow(y)) << "row " << y;
  }
  EXPECT_EQ(countOf(log(), "ResourcceManager::loadSprite() \t\t\t\t\t\tfile cannot be opened"), 6);
  toMenu();
}

TEST_F(Game, CtrlCEndsTheGameAndLeavesTheShellUsable) {
  columns_ = 80;
  rows_ = 24;
  open(80, 24);
  // A plain POSIX shell: unlike bash it does not put back terminal modes that a
  // program left changed, so what stty shows afterwards is what the game left.
  tmux().start("env PS1='e2e-shell$ ' sh -i", dir_);
  ASSERT_TRUE(tmux().waitFor("e2e-shell$")) << tmux().screen();
  tmux().type("echo before-the-game");
  tmux().keys({"Enter"});
  ASSERT_TRUE(tmux().waitUntil([](const std::string& s) { return countOf(s, "before-the-game") == 2; }))
      << tmux().screen();

  tmux().type(e2e::quazorBinary());
  tmux().keys({"Enter"});
  toTitle();
  EXPECT_EQ(tmux().format("#{alternate_on}"), "1") << "the game draws on the alternate screen";
  tmux().keys({"C-c"});

  ASSERT_TRUE(tmux().waitUntil([](const std::string& s) { return countOf(s, "e2e-shell$") == 3; }, kWait))
      << tmux().screen();
  const std::string back = tmux().screen();
  EXPECT_EQ(countOf(back, "before-the-game"), 2) << "the shell's screen is back:\n" << back;
  EXPECT_EQ(back.find(kTitlePrompt), std::string::npos) << back;
  EXPECT_EQ(tmux().format("#{alternate_on}"), "0");
  EXPECT_EQ(tmux().format("#{cursor_flag}"), "1");

  tmux().type("stty -a; echo stty-done");
  tmux().keys({"Enter"});
  ASSERT_TRUE(tmux().waitUntil([](const std::string& s) { return countOf(s, "stty-done") == 2; })) << tmux().screen();
  std::set<std::string> modes;
  std::istringstream words(tmux().screen());
  for (std::string word; words >> word;) {
    if (!word.empty() && word.back() == ';') {
      word.pop_back();
    }
    modes.insert(word);
  }
  for (const char* mode : {"echo", "icanon", "isig", "icrnl", "onlcr"}) {
    EXPECT_EQ(modes.count(mode), 1U) << mode << " is off:\n" << tmux().screen();
    EXPECT_EQ(modes.count(std::string("-") + mode), 0U) << mode << " is off:\n" << tmux().screen();
  }
  // Typed text is echoed again.
  tmux().type("echo typed-after");
  EXPECT_TRUE(tmux().waitFor("echo typed-after")) << tmux().screen();
}

}  // namespace

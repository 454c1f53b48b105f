// Gemfield, the example game on the engine, played in tmux as a player meets it: keys
// and clicks walk the miner across a field larger than the pane, the view follows it, and
// the heads-up display shows where it stands and the gems it found.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "GameFixture.h"
#include "Tmux.h"

namespace {

constexpr int kWait = 30000;  // generous: sanitizer builds on a busy machine step slowly

using Rows = std::vector<std::string>;

const std::string kBinary = GEMFIELD_BINARY;
const std::string kSourceDir = GEMFIELD_SOURCE_DIR;

// The heads-up display shows the gems found, then the miner's column and row, on the
// second row of the screen.
constexpr int kHudRow = 1;
struct Hud {
  int gems;
  int x;
  int y;
};

// The number after " <label> " in the row, if a whole number stands there.
std::optional<int> hudValue(const std::string& row, const std::string& label) {
  const std::string padded = " " + row + " ";
  const size_t at = padded.find(" " + label + " ");
  if (at == std::string::npos) {
    return std::nullopt;
  }
  const size_t start = at + label.size() + 2;
  const size_t end = padded.find(' ', start);
  const std::string number = padded.substr(start, end - start);
  if (number.empty() || number.find_first_not_of("-0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::atoi(number.c_str());
}

std::optional<Hud> hudOf(const Rows& rows) {
  const std::optional<int> gems = hudValue(rows.at(kHudRow), "Gems");
  const std::optional<int> x = hudValue(rows.at(kHudRow), "X");
  const std::optional<int> y = hudValue(rows.at(kHudRow), "Y");
  if (!gems || !x || !y) {
    return std::nullopt;
  }
  return Hud{*gems, *x, *y};
}

char cellOf(const Rows& rows, int x, int y) {
  if (y < 0 || y >= static_cast<int>(rows.size()) || x < 0 || x >= static_cast<int>(rows[y].size())) {
    return ' ';
  }
  return rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
}

std::string textAt(const Rows& rows, int x, int y, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    text += cellOf(rows, x + i, y);
  }
  return text;
}

using e2e::countOf;

// The frames of the miner's sprite file, one row each (the miner is one row high).
std::vector<std::string> minerFrames() {
  std::ifstream in(kSourceDir + "/sprites/spr-miner.txt", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line);
  }
  std::vector<std::string> frames;
  for (size_t i = 4; i + 1 < lines.size(); i += 2) {
    frames.push_back(lines[i]);
  }
  return frames;
}

// The rocks ('%') and the fence ('#') never change, so after the view has moved by
// (dx, dy) each of them that is still in sight shows (dx, dy) cells the other way. The
// rows of the display, which stay on the screen, are left out. Counts the cells checked;
// mismatches are reported as failures.
int expectShifted(const Rows& before, const Rows& after, int width, int dx, int dy) {
  int checked = 0;
  const int height = static_cast<int>(before.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const char c = cellOf(before, x, y);
      const int nx = x - dx;
      const int ny = y - dy;
      const bool fixedRow = y == kHudRow || y == height - 1 || ny == kHudRow || ny == height - 1;
      if ((c != '%' && c != '#') || fixedRow || nx < 0 || nx >= width || ny < 0 || ny >= height) {
        continue;
      }
      ++checked;
      EXPECT_EQ(cellOf(after, nx, ny), c) << "the cell seen at (" << x << ", " << y << ") before the move";
    }
  }
  return checked;
}

class Gemfield : public e2e::GameFixture<> {
 protected:

  // A game folder with the example's sprites (or without any), as the game expects to
  // be run in.
  void prepare(bool withSprites = true) {
    dir_ = e2e::makeTempDir("gemfield-e2e");
    if (withSprites) {
      std::filesystem::copy(kSourceDir + "/sprites", dir_ + "/sprites", std::filesystem::copy_options::recursive);
    }
  }
  // The shell notes the game's exit status in a file: tmux can mark a pane dead before it
  // knows the status, and under load it may not learn it at all.
  void launch(int columns, int rows, const std::string& term = "screen-256color", const std::string& redirect = "") {
    if (dir_.empty()) {
      prepare();
    }
    columns_ = columns;
    rows_ = rows;
    openWindow(columns, rows);
    const std::string command = e2e::shellQuote(kBinary) + redirect + "; echo $? > " + e2e::shellQuote(statusFile());
    tmux().start("/bin/sh -c " + e2e::shellQuote(command), dir_, term);
  }
  std::string statusFile() const { return dir_ + "/exit-status"; }
  // Waits for the game to end; its exit status, or -1 when it did not end.
  int ended() {
    std::string status;
    tmux().waitUntil(
        [&](const std::string&) {
          std::ifstream in(statusFile());
          return static_cast<bool>(std::getline(in, status));
        },
        kWait);
    return status.empty() ? -1 : std::atoi(status.c_str());
  }

  // Waits until the game shows its display, and returns it.
  Hud started() {
    std::optional<Hud> hud;
    tmux().waitUntil(
        [&](const std::string&) {
          hud = hudOf(tmux().rows());
          return hud.has_value();
        },
        kWait);
    EXPECT_TRUE(hud.has_value()) << tmux().screen();
    return hud.value_or(Hud{-1, -1, -1});
  }
  bool waitForLog(const std::string& text, int count) {
    return tmux().waitUntil([&](const std::string&) { return countOf(log(), text) >= count; }, kWait);
  }
  // Waits until the game has read every key sent so far and shown two more steps, so
  // that what the screen shows is where the keys have led.
  void settle() {
    ASSERT_TRUE(waitForLog("key pressed", keysSent_)) << "the game did not read the keys";
    ASSERT_TRUE(waitForLog("Step complete", countOf(log(), "Step complete") + 2)) << "the game stopped stepping";
  }
  void press(const std::vector<std::string>& keys) {
    tmux().keys(keys);
    keysSent_ += static_cast<int>(keys.size());
  }
  bool waitForHud(const Hud& expected) {
    return tmux().waitUntil(
        [&](const std::string&) {
          const std::optional<Hud> hud = hudOf(tmux().rows());
          return hud && hud->gems == expected.gems && hud->x == expected.x && hud->y == expected.y;
        },
        kWait);
  }
  // The miner stands in the middle of the screen, drawn as one of its sprite's frames.
  void expectMinerInTheMiddle(const Rows& rows) {
    const std::string shown = textAt(rows, columns_ / 2 - 1, rows_ / 2, 3);
    const std::vector<std::string> frames = minerFrames();
    ASSERT_FALSE(frames.empty());
    EXPECT_NE(std::find(frames.begin(), frames.end(), shown), frames.end()) << "shown: \"" << shown << "\"";
  }
  // The pane ends with status 0, the terminal given back and the log closed.
  void expectCleanQuit() {
    press({"q"});
    EXPECT_EQ(ended(), 0) << tmux().screen();
    EXPECT_EQ(tmux().format("#{alternate_on}"), "0");
    const std::vector<std::string> lines = e2e::linesOf(log());
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Log Closed"), std::string::npos) << lines.back();
  }

  int columns_ = 0;
  int rows_ = 0;
  int keysSent_ = 0;
};

TEST_F(Gemfield, KeysWalkTheMinerAndTheViewFollowsIt) {
  const struct {
    const char* name;
    std::vector<std::string> keys;
    int dx;
    int dy;
    int gems;
  } cases[] = {
      {"a step right", {"Right"}, 1, 0, 0},
      {"the letters walk as the arrows do", {"w", "a", "a", "s", "s", "d"}, -1, 1, 0},
      {"up to the gem in reach on the right", {"Right", "Right"}, 2, 0, 0},
      {"onto the gem", {"Right", "Right", "Right"}, 3, 0, 1},
      {"into the rock above, which stops the miner", {"Up", "Up", "Up", "Up", "Up"}, 0, -2, 0},
      {"down past the rock just beside the way", {"Down", "Down", "Down"}, 0, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.clear();
    keysSent_ = 0;
    launch(80, 24);
    const Hud start = started();
    const Rows before = tmux().rows();
    expectMinerInTheMiddle(before);
    // What the first screen holds near the miner, whose cells are the middle one and
    // its neighbours: a gem three cells past its right end, a rock three rows above its
    // middle, and a rock a row down, just right of its right end.
    EXPECT_EQ(cellOf(before, columns_ / 2 + 4, rows_ / 2), '*') << tmux().screen();
    EXPECT_EQ(cellOf(before, columns_ / 2, rows_ / 2 - 3), '%') << tmux().screen();
    EXPECT_EQ(cellOf(before, columns_ / 2 + 2, rows_ / 2 + 1), '%') << tmux().screen();

    press(c.keys);
    settle();
    EXPECT_TRUE(waitForHud(Hud{c.gems, start.x + c.dx, start.y + c.dy})) << tmux().screen();
    const Rows after = tmux().rows();
    expectMinerInTheMiddle(after);
    EXPECT_GT(expectShifted(before, after, columns_, c.dx, c.dy), 10) << "too few rocks in sight to see the view move";
    expectCleanQuit();
  }
}

// The click's cell is a screen cell; the miner's middle walks to the cell of the field
// that the screen showed there, and the view follows it on the way.
TEST_F(Gemfield, AClickSendsTheMinerToTheClickedCell) {
  const struct {
    const char* term;
    e2e::MouseReport report;
  } cases[] = {
      {"screen-256color", e2e::MouseReport::X10},
      {"xterm-256color", e2e::MouseReport::SGR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    dir_.clear();
    launch(80, 24, c.term);
    const Hud start = started();
    const Rows before = tmux().rows();
    tmux().click(columns_ / 2 - 6, rows_ / 2 + 2, c.report);
    ASSERT_TRUE(waitForLog("Miner::onClick()", 1)) << "no click arrived\n" << tmux().screen();
    ASSERT_TRUE(waitForHud(Hud{0, start.x - 6, start.y + 2})) << tmux().screen();
    // Arrived, the miner stays.
    ASSERT_TRUE(waitForLog("Step complete", countOf(log(), "Step complete") + 2));
    const Rows after = tmux().rows();
    EXPECT_EQ(hudOf(after).value_or(Hud{}).x, start.x - 6) << tmux().screen();
    EXPECT_EQ(hudOf(after).value_or(Hud{}).y, start.y + 2) << tmux().screen();
    expectMinerInTheMiddle(after);
    EXPECT_GT(expectShifted(before, after, columns_, -6, 2), 10);
    expectCleanQuit();
  }
}

TEST_F(Gemfield, TheMinerIsAnimatedFromItsOwnSpriteFile) {
  const std::vector<std::string> frames = minerFrames();
  ASSERT_EQ(frames.size(), 2U);
  ASSERT_NE(frames[0], frames[1]);
  launch(80, 24);
  started();
  // Every frame comes round, in the miner's cells, and the first comes back.
  for (const std::string& frame : {frames[1], frames[0]}) {
    EXPECT_TRUE(tmux().waitUntil(
        [&](const std::string&) { return textAt(tmux().rows(), columns_ / 2 - 1, rows_ / 2, 3) == frame; }, kWait))
        << "waiting for \"" << frame << "\"\n"
        << tmux().screen();
  }
  expectCleanQuit();
}

// A pane larger than the field shows all of it, centred; the fence runs round it.
TEST_F(Gemfield, APaneLargerThanTheFieldShowsAllOfItCentred) {
  constexpr int kFieldWidth = 200;
  constexpr int kFieldHeight = 60;
  launch(250, 70);
  started();
  ASSERT_TRUE(waitForLog("Step complete", countOf(log(), "Step complete") + 2));
  const Rows rows = tmux().rows();
  const int left = (250 - kFieldWidth) / 2;
  const int top = (70 - kFieldHeight) / 2;
  EXPECT_EQ(textAt(rows, left - 1, top, kFieldWidth + 2), " " + std::string(kFieldWidth, '#') + " ") << tmux().screen();
  EXPECT_EQ(textAt(rows, left - 1, top + kFieldHeight - 1, kFieldWidth + 2), " " + std::string(kFieldWidth, '#') + " ");
  for (int y = top; y < top + kFieldHeight; ++y) {
    EXPECT_EQ(cellOf(rows, left, y), '#') << "row " << y;
    EXPECT_EQ(cellOf(rows, left + kFieldWidth - 1, y), '#') << "row " << y;
  }
  EXPECT_EQ(textAt(rows, 0, top - 1, 250), std::string(250, ' ')) << "above the fence";
  expectCleanQuit();
}

// On a resize the display keeps its places in the new size (top left, middle and
// right) and the miner stays in the middle of the screen.
TEST_F(Gemfield, AfterAResizeTheDisplayAndTheMinerTakeTheirPlacesAnew) {
  launch(80, 24);
  const Hud start = started();
  tmux().resize(100, 30);
  columns_ = 100;
  rows_ = 30;
  const std::string xText = " X " + std::to_string(start.x) + " ";
  ASSERT_TRUE(tmux().waitUntil(
      [&](const std::string&) {
        return textAt(tmux().rows(), 50 - static_cast<int>(xText.size()) / 2, kHudRow, static_cast<int>(xText.size())) ==
               xText;
      },
      kWait))
      << tmux().screen();
  ASSERT_TRUE(waitForLog("Step complete", countOf(log(), "Step complete") + 2));
  const Rows rows = tmux().rows();
  EXPECT_EQ(textAt(rows, 100 / 6 - 4, kHudRow, 8), " Gems 0 ") << tmux().screen();
  expectMinerInTheMiddle(rows);
  expectCleanQuit();
}

// Sizes down to a single cell: the game runs, takes keys and clicks, and quits cleanly.
TEST_F(Gemfield, OddSizesRunAndQuitCleanly) {
  const struct {
    int columns;
    int rows;
  } sizes[] = {{1, 1}, {2, 2}, {3, 1}, {1, 5}, {7, 3}, {13, 4}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    dir_.clear();
    keysSent_ = 0;
    launch(size.columns, size.rows);
    ASSERT_TRUE(waitForLog("Step complete", 3)) << "the game did not start";
    press({"Left", "Up", "d", "s"});
    tmux().click(size.columns - 1, size.rows - 1, e2e::MouseReport::X10);
    settle();
    EXPECT_FALSE(std::filesystem::exists(statusFile())) << "the game ended before q";
    expectCleanQuit();
  }
}

// Without its sprite the game says where to run it, in one line on standard error,
// before it touches the terminal.
TEST_F(Gemfield, WithoutAUsableSpriteTheGameSaysWhereToRunIt) {
  const struct {
    const char* name;
    const char* sprite;  // the file's content; null: no sprites folder at all
  } cases[] = {
      {"no sprites folder", nullptr},
      {"an empty sprite file", ""},
      {"a sprite of another size", "frames 1\r\nwidth 5\r\nheight 1\r\ncolor green\r\n\\_o_/\r\nend\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.clear();
    prepare(false);
    if (c.sprite != nullptr) {
      std::filesystem::create_directory(dir_ + "/sprites");
      std::ofstream(dir_ + "/sprites/spr-miner.txt", std::ios::binary) << c.sprite;
    }
    launch(80, 24, "screen-256color", " 2> err.txt");
    EXPECT_EQ(ended(), 1) << tmux().screen();
    EXPECT_EQ(tmux().format("#{alternate_on}"), "0");
    std::ifstream in(dir_ + "/err.txt");
    const std::vector<std::string> lines = e2e::linesOf(std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NE(lines[0].find("sprites/spr-miner.txt"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("run gemfield in the folder that holds its sprites/"), std::string::npos) << lines[0];
  }
}

}  // namespace

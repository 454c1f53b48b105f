// The game without colours, in tmux: on a vt100, and on a colour terminal with NO_COLOR
// set. Every byte the game sends is recorded and must hold no colour; the four bikes,
// their trails and their menu labels must still look different from one another, and
// the winner's banner must look like its bike.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "GameFixture.h"
#include "Tmux.h"

namespace {

constexpr int kWait = 30000;  // generous: sanitizer builds on a busy machine step slowly

// What a player sees of a cell besides its character.
struct Look {
  int foreground = -1;
  bool bold = false;
  bool dim = false;
  bool underline = false;
  bool reverse = false;

  bool operator<(const Look& other) const {
    return std::tie(foreground, bold, dim, underline, reverse) <
           std::tie(other.foreground, other.bold, other.dim, other.underline, other.reverse);
  }
  bool operator==(const Look& other) const { return !(*this < other) && !(other < *this); }
};

std::ostream& operator<<(std::ostream& out, const Look& look) {
  return out << "colour " << look.foreground << (look.bold ? " bold" : "") << (look.dim ? " dim" : "")
             << (look.underline ? " underline" : "") << (look.reverse ? " reverse" : "");
}

Look lookOf(const e2e::Cell& cell) { return Look{cell.foreground, cell.bold, cell.dim, cell.underline, cell.reverse}; }

using e2e::countOf;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Every "ESC [ ... m" sequence in the bytes that sets a colour: a foreground or
// background (30 to 49, 90 to 107), or an extended one (38 and 48 with their values).
std::vector<std::string> colourSequences(const std::string& bytes) {
  std::vector<std::string> found;
  for (size_t i = bytes.find("\033["); i != std::string::npos; i = bytes.find("\033[", i + 1)) {
    size_t end = i + 2;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';' || bytes[end] == ':')) {
      ++end;
    }
    if (end >= bytes.size() || bytes[end] != 'm') {
      continue;
    }
    std::istringstream parameters(bytes.substr(i + 2, end - i - 2));
    for (std::string value; std::getline(parameters, value, ';');) {
      const int v = value.empty() ? 0 : std::atoi(value.c_str());
      if ((v >= 30 && v <= 49) || (v >= 90 && v <= 107)) {
        found.push_back(bytes.substr(i + 1, end - i));
        break;
      }
    }
  }
  return found;
}

struct Participant {
  const char* label;
  int labelX;
  int labelY;
  int startX;  // the start cell, which holds the first wall of the bike's trail
  int startY;
};

// On 80 x 24, in the order of the menu's keys.
constexpr Participant kParticipants[] = {
    {"Player1", 2, 4, 2, 4},
    {"Player2", 65, 19, 77, 19},
    {"Bot1", 2, 19, 2, 19},
    {"Bot2", 65, 4, 77, 4},
};

struct MonochromeCase {
  const char* name;
  const char* term;
  const char* environment;  // put before the game's command by env
};

void PrintTo(const MonochromeCase& c, std::ostream* out) { *out << c.name; }

// A failed test keeps its game directory, log and recorded output included.
class Monochrome : public e2e::GameFixture<testing::TestWithParam<MonochromeCase>> {
 protected:

  // The game waits for a line on its terminal before it starts, so that the recording
  // holds everything it sends.
  void launch() {
    open(80, 24);
    const std::string game = std::string("env ") + GetParam().environment + " " + e2e::shellQuote(e2e::quazorBinary());
    tmux().start("/bin/sh -c " + e2e::shellQuote("read go; exec " + game), dir_, GetParam().term);
    tmux().recordOutput(recording());
    tmux().type("go");
    tmux().keys({"Enter"});
  }
  std::string recording() const { return dir_ + "/terminal-output"; }

  void press(const std::vector<std::string>& keys) {
    tmux().keys(keys);
    keysSent_ += static_cast<int>(keys.size());
  }
  bool waitForLog(const std::string& text, int count) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
    while (countOf(log(), text) < count && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return countOf(log(), text) >= count;
  }
  // Waits until the game has taken every key sent so far and then shown more steps.
  void settle(int steps = 2) {
    ASSERT_TRUE(waitForLog("Got Keyboard Event", keysSent_)) << "the game did not take the keys";
    ASSERT_TRUE(waitForLog("Step complete", countOf(log(), "Step complete") + steps)) << "the game stopped stepping";
  }
  bool waitForTextAt(const std::string& text, int x, int y) {
    return tmux().waitUntil(
        [&](const std::string&) {
          const std::vector<std::string> rows = tmux().rows();
          return static_cast<size_t>(y) < rows.size() && rows[static_cast<size_t>(y)].size() >= x + text.size() &&
                 rows[static_cast<size_t>(y)].compare(static_cast<size_t>(x), text.size(), text) == 0;
        },
        kWait);
  }

  // The one look of all the text's cells.
  static Look lookOfText(const e2e::Grid& grid, const std::string& text, int x, int y) {
    SCOPED_TRACE(text);
    const Look look = lookOf(grid.at(static_cast<size_t>(y)).at(static_cast<size_t>(x)));
    for (size_t i = 0; i < text.size(); ++i) {
      const e2e::Cell& cell = grid.at(static_cast<size_t>(y)).at(static_cast<size_t>(x) + i);
      EXPECT_EQ(cell.ch, text[i]);
      if (text[i] != ' ') {
        EXPECT_EQ(lookOf(cell), look) << "column " << x + static_cast<int>(i);
      }
    }
    return look;
  }
  static void expectNoColour(const e2e::Grid& grid) {
    for (size_t y = 0; y < grid.size(); ++y) {
      for (size_t x = 0; x < grid[y].size(); ++x) {
        ASSERT_EQ(grid[y][x].foreground, -1) << "a colour at " << x << ", " << y;
      }
    }
  }

  int keysSent_ = 0;
};

TEST_P(Monochrome, FourBikesTheirTrailsLabelsAndTheBannerLookApartWithoutAnyColourSent) {
  launch();
  ASSERT_TRUE(tmux().waitFor("Press SPACE to start", kWait)) << tmux().screen();
  press({"Space"});
  ASSERT_TRUE(waitForTextAt("press SPACE to play", 31, 19)) << tmux().screen();
  press({"3", "4"});
  ASSERT_TRUE(waitForTextAt("ENABLED", 65, 5)) << tmux().screen();
  settle();

  e2e::Grid grid = tmux().cells();
  expectNoColour(grid);
  std::vector<Look> labels;
  for (const Participant& p : kParticipants) {
    labels.push_back(lookOfText(grid, p.label, p.labelX, p.labelY));
  }
  EXPECT_EQ(std::set<Look>(labels.begin(), labels.end()).size(), 4U)
      << labels[0] << " / " << labels[1] << " / " << labels[2] << " / " << labels[3];

  // Four bikes, a dozen steps in: every bike has left its start cell and no bike can
  // have reached a wall yet.
  press({"Space"});
  ASSERT_TRUE(waitForLog("State is now GAME", 2)) << log();
  settle(12);
  grid = tmux().cells();
  expectNoColour(grid);
  const std::string heads = "^v<>";
  std::set<Look> headLooks;
  std::set<Look> trailLooks;
  for (size_t y = 1; y + 1 < grid.size(); ++y) {
    for (size_t x = 1; x + 1 < grid[y].size(); ++x) {
      const e2e::Cell& cell = grid[y][x];
      if (heads.find(cell.ch) != std::string::npos) {
        headLooks.insert(lookOf(cell));
      } else if (cell.ch != ' ') {
        EXPECT_NE(std::string("=|+").find(cell.ch), std::string::npos) << "'" << cell.ch << "' at " << x << ", " << y;
        trailLooks.insert(lookOf(cell));
      }
    }
  }
  EXPECT_EQ(headLooks.size(), 4U) << "four bikes, each in a look of its own:\n" << tmux().screen();
  EXPECT_EQ(trailLooks, headLooks) << "every trail in its bike's look";
  for (size_t i = 0; i < std::size(kParticipants); ++i) {
    const Participant& p = kParticipants[i];
    SCOPED_TRACE(p.label);
    const e2e::Cell& start = grid[static_cast<size_t>(p.startY)][static_cast<size_t>(p.startX)];
    EXPECT_NE(std::string("=|+").find(start.ch), std::string::npos) << "'" << start.ch << "'\n" << tmux().screen();
    EXPECT_EQ(lookOf(start), labels[i]) << "the trail looks like the bike's label";
  }

  // Back to the menu, the computer bikes off: player 1 steers into the top border, and
  // player 2 wins.
  press({"Space"});
  ASSERT_TRUE(waitForTextAt("press SPACE to play", 31, 19)) << tmux().screen();
  press({"3", "4"});
  settle();
  press({"Space", "Up"});
  ASSERT_TRUE(waitForTextAt("Player 2 WINS!", 33, 14)) << tmux().screen();
  grid = tmux().cells();
  expectNoColour(grid);
  EXPECT_EQ(lookOfText(grid, "Player 2 WINS!", 33, 14), labels[1]);
  EXPECT_FALSE(lookOfText(grid, "GAME OVER", 36, 12) == labels[1]) << "the rest is plain text";

  tmux().keys({"C-c"});
  ASSERT_TRUE(tmux().waitUntil([&](const std::string&) { return tmux().dead(); }, kWait)) << tmux().screen();
  const std::string sent = readAll(recording());
  ASSERT_NE(sent.find("GAME OVER"), std::string::npos) << "the recording misses the end of the game";
  const std::vector<std::string> colours = colourSequences(sent);
  EXPECT_TRUE(colours.empty()) << colours.size() << " colour sequences, the first: " << colours.front();
}

INSTANTIATE_TEST_SUITE_P(Terminals, Monochrome,
                         testing::Values(MonochromeCase{"Vt100", "vt100", "-u NO_COLOR"},
                                         MonochromeCase{"NoColorOnXterm", "xterm-256color", "NO_COLOR=1"}),
                         [](const testing::TestParamInfo<MonochromeCase>& info) {
                           return std::string(info.param.name);
                         });

// The control: the same recording on a colour terminal holds the colours.
TEST(MonochromeControl, AColourTerminalWithoutNoColorSendsColours) {
  const std::string dir = e2e::makeGameDir();
  e2e::Tmux tmux(80, 24);
  tmux.start("/bin/sh -c " + e2e::shellQuote("read go; exec env -u NO_COLOR " + e2e::shellQuote(e2e::quazorBinary())),
             dir, "xterm-256color");
  tmux.recordOutput(dir + "/terminal-output");
  tmux.type("go");
  tmux.keys({"Enter"});
  ASSERT_TRUE(tmux.waitFor("Press SPACE to start", kWait)) << tmux.screen();
  tmux.keys({"C-c"});
  ASSERT_TRUE(tmux.waitUntil([&](const std::string&) { return tmux.dead(); }, kWait)) << tmux.screen();
  EXPECT_FALSE(colourSequences(readAll(dir + "/terminal-output")).empty());
}

}  // namespace

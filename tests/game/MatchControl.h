#ifndef QUAZOR_TESTS_MATCHCONTROL_H
#define QUAZOR_TESTS_MATCHCONTROL_H

// The match controller on a real screen and in the real world, for the tests of the
// controller, its screens, the match set-up and the match result: the fixture that
// drives it one game-loop step at a time, and the check that a screen's texts stand
// whole and apart on a terminal of any size.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Bike.h"
#include <brimstack/Box.h>
#include <brimstack/EventKeyboard.h>
#include <brimstack/EventStep.h>
#include <brimstack/GameManager.h>
#include <brimstack/GraphicsManager.h>
#include "Harness.h"
#include <brimstack/InputManager.h>
#include "MenuControl.h"
#include <brimstack/ObjectList.h>
#include <brimstack/ObjectListIterator.h>
#include "ScreenLayout.h"
#include "Wall.h"
#include <brimstack/WorldManager.h>

using namespace brimstack;


constexpr int kSpace = ' ';
constexpr int kUp = 259;
constexpr int kDown = 258;
// The code by which curses reports that the terminal has a new size.
constexpr int kResize = 410;
// A terminal of more than 4999 cells so long and low that the largest arena of its shape
// within 4999 cells (1111 x 2) has no cell inside its border: the game refuses it.
constexpr int kThinColumns = 5001;
constexpr int kThinRows = 9;

using screen::kBlue;
using screen::kGreen;
using screen::kRed;
using screen::kWhite;
using screen::kYellow;

inline const char* stateName(State state) {
  switch (state) {
    case GAME:
      return "GAME";
    case MENU:
      return "MENU";
    case TITLE:
      return "TITLE";
    case GAME_OVER:
      return "GAME_OVER";
    case SCREEN_ERROR:
      return "SCREEN_ERROR";
    case OPTIONS:
      return "OPTIONS";
  }
  return "?";
}

// For a test that runs the real game loop, keys read by the real input manager: ends the
// loop itself at its given step, so that a loop the keys do not end still comes back to
// the test.
class StepLimit : public Object {
 public:
  explicit StepLimit(int limit) : limit_(limit) { registerInterest(STEP_EVENT); }
  int eventHandler(Event* event) override {
    if (event->getType() == STEP_EVENT && ++steps >= limit_) {
      GameManager::getInstance().setGameOver();
    }
    return 0;
  }
  int steps = 0;

 private:
  int limit_;
};

// The loop's clock and sleep for such a test: no step waits for the next.
inline timespec standingClock() { return timespec{1000, 0}; }
inline int noSleep(unsigned int) { return 0; }

// The match controller on a real screen and in the real world, driven one game-loop
// step at a time. Keys go through the input manager's registry, as the loop delivers
// them, so the player bikes see them too.
class MatchControl : public testing::Test {
 protected:
  void start(int columns = 80, int rows = 24) {
    harness::setTerminalSize(columns, rows);
    GraphicsManager& graphics = GraphicsManager::getInstance();
    const Box screen(Position(0, 0), graphics.getHorizontal(), graphics.getVertical());
    world().setBoundry(screen);
    world().setView(screen);
    control_ = new MenuControl;
  }

  // The terminal window changes size, as curses takes it in when it reports the resize.
  static void resize(int columns, int rows) {
    ASSERT_TRUE(harness::resizeTerminal(columns, rows));
    ASSERT_EQ(GraphicsManager::getInstance().getHorizontal(), columns);
    ASSERT_EQ(GraphicsManager::getInstance().getVertical(), rows);
  }

  static WorldManager& world() { return WorldManager::getInstance(); }
  MenuControl& control() { return *control_; }
  State state() const { return control_->getState(); }

  void press(int key) {
    EventKeyboard event;
    event.setKey(key);
    InputManager::getInstance().onEvent(&event);
  }
  void press(const std::vector<int>& keys) {
    for (int key : keys) {
      press(key);
    }
  }
  // One key per loop step, as a player types them.
  void play(const std::vector<int>& keys) {
    for (int key : keys) {
      press(key);
      step();
    }
  }
  // The controller's own answer to a key, without the bikes.
  int handle(int key) {
    EventKeyboard event;
    event.setKey(key);
    return control_->eventHandler(&event);
  }

  // One loop step: the back buffer is blanked, then step event, world update and
  // drawing, so that the buffer afterwards holds what the step showed.
  void step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      GraphicsManager::getInstance().swapBuffers();
      EventStep event;
      GameManager::getInstance().onEvent(&event);
      world().update();
      world().draw();
    }
  }
  // Draws the world as it stands, without moving anything.
  void redraw() {
    GraphicsManager::getInstance().swapBuffers();
    world().draw();
  }

  // Brings the controller into the state through the keys and crashes a player would
  // cause; a match reached this way has both players and no computer bike.
  void reach(State target) {
    ASSERT_EQ(state(), target == SCREEN_ERROR ? SCREEN_ERROR : TITLE);
    if (target == MENU || target == GAME || target == GAME_OVER) {
      press(kSpace);
    }
    if (target == GAME || target == GAME_OVER) {
      press(kSpace);
    }
    if (target == GAME_OVER) {
      crash({kRed});
      step(33);
    }
    ASSERT_EQ(state(), target);
  }

  template <class T = Object>
  std::vector<T*> objectsOfType(const char* type) const {
    std::vector<T*> found;
    const ObjectList all = world().getAllObjects();
    for (ObjectListIterator it(&all); !it.isDone(); it.next()) {
      if (it.currentItem()->isType(type)) {
        found.push_back(dynamic_cast<T*>(it.currentItem()));
      }
    }
    return found;
  }
  std::vector<Bike*> bikes() const {
    std::vector<Bike*> all = objectsOfType<Bike>("bikeplayer");
    for (Bike* bike : objectsOfType<Bike>("bikeai")) {
      all.push_back(bike);
    }
    return all;
  }
  Bike* bikeOfColor(int color) const {
    for (Bike* bike : bikes()) {
      if (bike->getColor() == color) {
        return bike;
      }
    }
    return nullptr;
  }
  int countOf(const char* type) const { return static_cast<int>(objectsOfType(type).size()); }

  // Destroys the bikes of these colours in one world update, in this order, as
  // collisions in one step would.
  void crash(const std::vector<int>& colors) {
    for (int color : colors) {
      Bike* bike = bikeOfColor(color);
      ASSERT_NE(bike, nullptr) << "no bike of colour " << color;
      world().markForDelete(bike);
    }
    step();
  }

  static std::string textAt(int x, int y, std::size_t length) {
    const std::vector<std::string> rows = harness::bufferRows();
    return rows.at(static_cast<std::size_t>(y)).substr(static_cast<std::size_t>(x), length);
  }
  // The text stands at (x, y), every cell bold in the colour.
  static void expectText(const std::string& text, int x, int y, int color) {
    SCOPED_TRACE("\"" + text + "\" at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    EXPECT_EQ(textAt(x, y, text.size()), text);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const harness::Cell cell = harness::cellAt(x + static_cast<int>(i), y);
      EXPECT_EQ(cell.pair, color) << "column " << x + static_cast<int>(i);
      EXPECT_TRUE(cell.bold) << "column " << x + static_cast<int>(i);
    }
  }
  static int nonBlankCells() {
    int count = 0;
    for (const std::string& row : harness::bufferRows()) {
      count += static_cast<int>(std::count_if(row.begin(), row.end(), [](char c) { return c != ' '; }));
    }
    return count;
  }
  static int nonBlank(const std::string& text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return c != ' '; }));
  }

  // The score of the run on an 80 x 24 game-over screen, rows Player1, Player2, Bot1,
  // Bot2 and draws: each name in its colour, then its count in white, the counts right
  // aligned below each other, the rows centred together. Returns their non-blank cells.
  static int expectScore(const std::vector<int>& counts) {
    std::size_t digits = 1;
    for (int count : counts) {
      digits = std::max(digits, std::to_string(count).size());
    }
    const int width = 10 + static_cast<int>(digits);
    const int column = 40 - width / 2;
    int cells = 0;
    for (int i = 0; i < 5; ++i) {
      const std::string count = std::to_string(counts.at(static_cast<std::size_t>(i)));
      std::string row = screen::kScoreNames[i];
      row.resize(static_cast<std::size_t>(width) - count.size(), ' ');
      row += count;
      SCOPED_TRACE(row);
      EXPECT_EQ(textAt(column, screen::kScoreRow + i, row.size()), row);
      expectText(screen::kScoreNames[i], column, screen::kScoreRow + i, screen::kScoreColors[i]);
      expectText(count, column + width - static_cast<int>(count.size()), screen::kScoreRow + i, kWhite);
      cells += nonBlank(row);
    }
    return cells;
  }

  // What can be seen of a match, piece by piece: each bike with its cell, heading and
  // colour, each wall with its cell, look, owner and the steps it has left; then the
  // controller's state and whether the end countdown runs.
  std::vector<std::string> matchPicture() const {
    std::vector<std::string> pieces;
    for (const Bike* bike : bikes()) {
      pieces.push_back("bike " + std::to_string(bike->getColor()) + " at " + cellName(bike->getPosition()) +
                       " heading " + std::to_string(bike->getDirection()) + " after " +
                       std::to_string(bike->getLastDirection()));
    }
    for (const Wall* wall : objectsOfType<Wall>("wall")) {
      const int owner = wall->getOwner() == nullptr ? 0 : wall->getOwner()->getColor();
      pieces.push_back("wall " + std::string(1, wall->getImageChar()) + " of " + std::to_string(owner) + " at " +
                       cellName(wall->getPosition()) + " for " + std::to_string(wall->getLifetime()));
    }
    std::sort(pieces.begin(), pieces.end());
    pieces.push_back(std::string(stateName(state())) + (control_->isMatchEnding() ? ", ending" : ""));
    return pieces;
  }
  static std::string cellName(Position p) {
    return "(" + std::to_string(p.getX()) + ", " + std::to_string(p.getY()) + ")";
  }

  MenuControl* control_ = nullptr;
};

// --- layouts on every size -----------------------------------------------------------------

// Where a text of the screen stands alone on a row: with a blank or the edge on either side.
struct Found {
  std::string text;
  int x;
  int y;
};

// Takes every text of the list off the rows wherever it stands alone, the longest texts
// first, so that a short one is not read out of a longer one. Whatever is left on the
// rows is no text of the screen, or a text that another covers in part.
inline std::vector<Found> takeTexts(std::vector<std::string>& rows, std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::vector<Found> found;
  for (const std::string& text : texts) {
    for (std::size_t y = 0; y < rows.size(); ++y) {
      std::string& row = rows[y];
      for (std::size_t at = row.find(text); at != std::string::npos; at = row.find(text, at + 1)) {
        const bool alone = (at == 0 || row[at - 1] == ' ') &&
                           (at + text.size() == row.size() || row[at + text.size()] == ' ');
        if (alone) {
          found.push_back({text, static_cast<int>(at), static_cast<int>(y)});
          row.replace(at, text.size(), std::string(text.size(), ' '));
        }
      }
    }
  }
  return found;
}

inline int occurrences(const std::vector<Found>& found, const std::string& text) {
  return static_cast<int>(std::count_if(found.begin(), found.end(), [&](const Found& f) { return f.text == text; }));
}

inline const std::vector<std::string> kMenuTexts = {
    "Player1", "Player2", "Bot1", "Bot2", "ENABLED", "Press '1'", "Press '4'", "press SPACE to play",
    "Use Arrow Keys to set Wall Length", "Set Wall Length to 0 for endless walls", "Wall Length", "50"};
inline const std::vector<std::string> kTitleTexts = {"Press SPACE to start, CTRL + C to exit", screen::kTitleKeys.text,
                                              "Player 1: arrow keys   Player 2: w a s d", "p: pause   q: quit",
                                              "QUAZOR"};
inline const std::vector<std::string> kGameOverTexts = {"GAME OVER",   "Player 1 WINS!", "press SPACE to continue",
                                                 "Player1   1", "Player2   0",    "Bot1      0",
                                                 "Bot2      0", "Draws     0"};

struct LayoutCase {
  State screen;
  int columns;
  int rows;
  // Texts that this size has room for, each as often as it is listed.
  std::vector<std::string> shown;
};

inline void PrintTo(const LayoutCase& c, std::ostream* out) {
  *out << stateName(c.screen) << " on " << c.columns << " x " << c.rows;
}

inline std::string layoutCaseName(const testing::TestParamInfo<LayoutCase>& info) {
  return std::string(stateName(info.param.screen)) + "_" + std::to_string(info.param.columns) + "x" +
         std::to_string(info.param.rows);
}

// The menu with player 1 and computer bike 2 waiting for their keys and both prompts
// showing, the game-over screen of player 1's win, the title: each on the size of the
// case. Every text stands whole and alone, nothing is left over from a text that another
// covers, and the prompt for space stands whole on its row, or on the last row where its
// own lies below the screen, wherever the terminal is wide enough for it; the game-over
// prompt may stand higher, where it makes room for the score below it.
class ScreenLayoutCheck : public MatchControl, public testing::WithParamInterface<LayoutCase> {
 protected:
  void checkLayout() {

    const LayoutCase& c = GetParam();
    start();
    std::vector<std::string> texts;
    std::string prompt;
    int promptRow = 0;
    const int w = c.columns;
    const int h = c.rows;
    if (c.screen == MENU) {
      reach(MENU);
      press({'1', '3'});
      texts = kMenuTexts;
      prompt = "press SPACE to play";
      promptRow = h / 2 + 7;
    } else if (c.screen == GAME_OVER) {
      reach(GAME_OVER);
      texts = kGameOverTexts;
      prompt = "press SPACE to continue";
      promptRow = h / 2 + 4;
    } else {
      texts = kTitleTexts;
      prompt = "Press SPACE to start, CTRL + C to exit";
      promptRow = h / 2 + 5;
    }
    resize(w, h);
    step();
    // The prompts of the menu show on 17 steps of every 33.
    const auto promptsShow = [] {
      for (const std::string& row : harness::bufferRows()) {
        if (row.find("Press '") != std::string::npos) {
          return true;
        }
      }
      return false;
    };
    for (int i = 0; i < 33 && c.screen == MENU && !promptsShow(); ++i) {
      step();
    }

    std::vector<std::string> rows = harness::bufferRows();
    const std::vector<std::string> before = rows;
    const int promptLength = static_cast<int>(prompt.size());
    if (promptLength > w && h > 0) {
      // Too wide for the terminal, the prompt shows as much of its middle as fits.
      const int row = std::min(promptRow, h - 1);
      const std::string shown = prompt.substr(static_cast<std::size_t>(promptLength / 2 - w / 2),
                                              static_cast<std::size_t>(w));
      EXPECT_EQ(rows[static_cast<std::size_t>(row)], shown);
      rows[static_cast<std::size_t>(row)] = std::string(static_cast<std::size_t>(w), ' ');
    }
    const std::vector<Found> found = takeTexts(rows, texts);
    for (std::size_t y = 0; y < rows.size(); ++y) {
      EXPECT_EQ(rows[y], std::string(rows[y].size(), ' '))
          << "row " << y << " holds a piece of text: \"" << before[y] << "\"";
    }
    if (promptLength <= w && h > 0) {
      EXPECT_EQ(occurrences(found, prompt), 1);
      int row = std::min(promptRow, h - 1);
      for (const Found& f : found) {
        if (c.screen == GAME_OVER && f.text == prompt) {
          EXPECT_LE(f.y, row) << "the prompt moves up, never down";
          row = f.y;
        }
      }
      expectText(prompt, w / 2 - static_cast<int>(prompt.size()) / 2, row, kWhite);
    }
    for (const std::string& text : c.shown) {
      const int wanted = static_cast<int>(std::count(c.shown.begin(), c.shown.end(), text));
      EXPECT_EQ(occurrences(found, text), wanted) << "\"" << text << "\"";
    }
    if (c.screen == MENU) {
      // A participant's prompt or mark stands right under its name.
      for (const Found& label : found) {
        if (label.text == "Player1" || label.text == "Bot2") {
          EXPECT_EQ(textAt(label.x, label.y + 1, 9), label.text == "Player1" ? "Press '1'" : "Press '4'");
        } else if (label.text == "Player2" || label.text == "Bot1") {
          EXPECT_EQ(textAt(label.x, label.y + 1, 7), "ENABLED");
        }
      }
    }
  }
};

#endif

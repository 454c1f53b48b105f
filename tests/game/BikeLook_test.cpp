// The four bikes told apart without colours: on a terminal without them, or with
// NO_COLOR set, no cell carries a colour pair, and the bikes, their trails, their menu
// labels and the winner's banner still look different from one another. A colour
// terminal keeps its colours and the trail characters '=', '|' and '+'.

#include "BikeLook.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ostream>
#include <set>
#include <string>
#include <tuple>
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

namespace {

constexpr int kSpace = ' ';

// A cell as the player sees it, colour pair included.
struct CellLook {
  int pair = 0;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool dim = false;

  bool operator<(const CellLook& other) const {
    return std::tie(pair, bold, underline, reverse, dim) <
           std::tie(other.pair, other.bold, other.underline, other.reverse, other.dim);
  }
  bool operator==(const CellLook& other) const { return !(*this < other) && !(other < *this); }
  bool operator!=(const CellLook& other) const { return !(*this == other); }
};

std::ostream& operator<<(std::ostream& out, const CellLook& look) {
  return out << "pair " << look.pair << (look.bold ? " bold" : "") << (look.underline ? " underline" : "")
             << (look.reverse ? " reverse" : "") << (look.dim ? " dim" : "");
}

CellLook lookAt(int x, int y) {
  const harness::Cell cell = harness::cellAt(x, y);
  return CellLook{cell.pair, cell.bold, cell.underline, cell.reverse, cell.dim};
}

// The bikes in the order of the menu's keys, with their labels as the menu places them
// on 80 x 24.
struct Participant {
  const char* label;
  int x;
  int y;
  int color;
};

constexpr Participant kParticipants[] = {
    {"Player1", 2, 4, screen::kGreen},
    {"Player2", 65, 19, screen::kRed},
    {"Bot1", 2, 19, screen::kBlue},
    {"Bot2", 65, 4, screen::kYellow},
};

struct TerminalCase {
  const char* name;
  const char* term;
  const char* noColor;  // null: unset
  bool colours;
  // Whether the terminal's attributes alone tell the four looks apart.
  bool looksApart;
  // Per bike, in menu order, the character its whole trail is laid in; '=' for the
  // usual '=', '|' and '+'.
  const char* trails;
};

void PrintTo(const TerminalCase& c, std::ostream* out) { *out << c.name; }

class Looks : public testing::TestWithParam<TerminalCase> {
 protected:
  void SetUp() override {
    const TerminalCase& c = GetParam();
    setenv("TERM", c.term, 1);
    if (c.noColor == nullptr) {
      unsetenv(NO_COLOR_VARIABLE);
    } else {
      setenv(NO_COLOR_VARIABLE, c.noColor, 1);
    }
    harness::setTerminalSize(80, 24);
    GraphicsManager& graphics = GraphicsManager::getInstance();
    ASSERT_EQ(graphics.usesColor(), c.colours);
    const Box screen(Position(0, 0), graphics.getHorizontal(), graphics.getVertical());
    world().setBoundry(screen);
    world().setView(screen);
    control_ = new MenuControl;
  }

  static WorldManager& world() { return WorldManager::getInstance(); }

  void press(int key) {
    EventKeyboard event;
    event.setKey(key);
    InputManager::getInstance().onEvent(&event);
  }
  void step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      GraphicsManager::getInstance().swapBuffers();
      EventStep event;
      GameManager::getInstance().onEvent(&event);
      world().update();
      world().draw();
    }
  }

  // The menu with all four enabled; the look of each label, which is one look for all
  // its letters.
  std::vector<CellLook> menuLabelLooks() {
    EXPECT_EQ(control_->getState(), TITLE);
    press(kSpace);
    press('3');
    press('4');
    step();
    std::vector<CellLook> looks;
    for (const Participant& p : kParticipants) {
      SCOPED_TRACE(p.label);
      const CellLook look = lookAt(p.x, p.y);
      const std::string label = p.label;
      for (std::size_t i = 0; i < label.size(); ++i) {
        const int x = p.x + static_cast<int>(i);
        EXPECT_EQ(harness::cellAt(x, p.y).ch, label[i]);
        EXPECT_EQ(lookAt(x, p.y), look) << "column " << x;
      }
      EXPECT_EQ(look.pair, GetParam().colours ? p.color : 0);
      looks.push_back(look);
    }
    return looks;
  }

  Bike* bikeOfColor(int color) const {
    const ObjectList all = world().getAllObjects();
    for (ObjectListIterator it(&all); !it.isDone(); it.next()) {
      Object* const object = it.currentItem();
      if ((object->isType("bikeplayer") || object->isType("bikeai")) &&
          static_cast<Bike*>(object)->getColor() == color) {
        return static_cast<Bike*>(object);
      }
    }
    return nullptr;
  }
  // Every cell of the bike's trail as drawn: its character and look.
  std::set<std::pair<char, CellLook>> trailOf(const Bike* bike) const {
    std::set<std::pair<char, CellLook>> cells;
    const ObjectList all = world().getAllObjects();
    for (ObjectListIterator it(&all); !it.isDone(); it.next()) {
      const Object* const object = it.currentItem();
      if (object->isType("wall") && static_cast<const Wall*>(object)->getOwner() == bike) {
        const Position at = object->getPosition();
        cells.insert({harness::cellAt(at.getX(), at.getY()).ch, lookAt(at.getX(), at.getY())});
      }
    }
    return cells;
  }

  static bool allDifferent(const std::vector<CellLook>& looks) {
    return std::set<CellLook>(looks.begin(), looks.end()).size() == looks.size();
  }

  MenuControl* control_ = nullptr;
};

TEST_P(Looks, FourBikesTheirTrailsAndTheirLabelsLookApart) {
  const TerminalCase& c = GetParam();
  const std::vector<CellLook> labels = menuLabelLooks();
  if (c.looksApart) {
    EXPECT_TRUE(allDifferent(labels)) << labels[0] << " / " << labels[1] << " / " << labels[2] << " / " << labels[3];
  }
  // The menu's other texts keep the look of plain text.
  const CellLook text = lookAt(2, 5);
  EXPECT_EQ(harness::cellAt(2, 5).ch, 'E');
  EXPECT_EQ(text, (CellLook{c.colours ? screen::kWhite : 0, text.bold, false, false, false}));

  press(kSpace);
  ASSERT_EQ(control_->getState(), GAME);
  // Enough for each bike to leave a trail of several cells, and for the computer bikes
  // to turn, but too few for any bike to reach a wall.
  step(16);
  std::vector<CellLook> heads;
  std::vector<std::set<std::pair<char, CellLook>>> trails;
  for (std::size_t i = 0; i < std::size(kParticipants); ++i) {
    const Participant& p = kParticipants[i];
    SCOPED_TRACE(p.label);
    const Bike* bike = bikeOfColor(p.color);
    ASSERT_NE(bike, nullptr);
    const Position at = bike->getPosition();
    const CellLook head = lookAt(at.getX(), at.getY());
    EXPECT_EQ(head, labels[i]) << "the bike takes its label's look";
    heads.push_back(head);

    const std::set<std::pair<char, CellLook>> trail = trailOf(bike);
    ASSERT_GE(trail.size(), 1U);
    const std::string allowed = c.trails[i] == '=' ? "=|+" : std::string(1, c.trails[i]);
    for (const auto& cell : trail) {
      EXPECT_NE(allowed.find(cell.first), std::string::npos) << "'" << cell.first << "'";
      EXPECT_EQ(cell.second, head) << "'" << cell.first << "'";
    }
    trails.push_back(trail);
  }
  if (c.looksApart) {
    EXPECT_TRUE(allDifferent(heads));
  }
  // No cell of one trail could be taken for a cell of another, or of the border.
  const std::pair<char, CellLook> border{'#', lookAt(0, 0)};
  EXPECT_EQ(harness::cellAt(0, 0).ch, '#');
  for (std::size_t i = 0; i < trails.size(); ++i) {
    EXPECT_EQ(trails[i].count(border), 0U) << kParticipants[i].label;
    for (std::size_t j = i + 1; j < trails.size(); ++j) {
      for (const auto& cell : trails[i]) {
        EXPECT_EQ(trails[j].count(cell), 0U) << kParticipants[i].label << " and " << kParticipants[j].label
                                             << " share '" << cell.first << "', " << cell.second;
      }
    }
  }
}

// The winner's banner takes its bike's look, a computer bike's too; with colours, "AI
// WINS" stays white. The rest of the game-over screen has the look of plain text.
TEST_P(Looks, TheWinnersBannerTakesItsBikesLook) {
  const TerminalCase& c = GetParam();
  const std::vector<CellLook> labels = menuLabelLooks();
  const struct {
    std::vector<int> losers;  // crashed in one update
    std::size_t winner;       // in menu order
    const char* banner;
  } matches[] = {
      {{screen::kGreen, screen::kBlue, screen::kYellow}, 1, "Player 2 WINS!"},
      {{screen::kRed, screen::kBlue, screen::kYellow}, 0, "Player 1 WINS!"},
      {{screen::kGreen, screen::kRed, screen::kYellow}, 2, "AI WINS"},
      {{screen::kGreen, screen::kRed, screen::kBlue}, 3, "AI WINS"},
  };
  for (const auto& m : matches) {
    SCOPED_TRACE(std::string(m.banner) + " for " + kParticipants[m.winner].label);
    ASSERT_EQ(control_->getState(), MENU);
    press(kSpace);
    ASSERT_EQ(control_->getState(), GAME);
    for (int color : m.losers) {
      Bike* const loser = bikeOfColor(color);
      ASSERT_NE(loser, nullptr);
      world().markForDelete(loser);
    }
    step(34);
    ASSERT_EQ(control_->getState(), GAME_OVER);
    const std::string banner = m.banner;
    const int start = 40 - static_cast<int>(banner.size()) / 2;
    const CellLook gameOver = lookAt(36, 12);
    EXPECT_EQ(harness::cellAt(36, 12).ch, 'G');
    EXPECT_EQ(gameOver, (CellLook{c.colours ? screen::kWhite : 0, gameOver.bold, false, false, false}));
    const bool whiteInColour = c.colours && m.winner >= 2;
    for (std::size_t i = 0; i < banner.size(); ++i) {
      const int x = start + static_cast<int>(i);
      EXPECT_EQ(harness::cellAt(x, 14).ch, banner[i]);
      if (banner[i] != ' ') {
        EXPECT_EQ(lookAt(x, 14), whiteInColour ? gameOver : labels[m.winner]) << "column " << x;
      }
    }
    if (c.looksApart && !c.colours && m.winner != 0) {
      EXPECT_NE(lookAt(start, 14), gameOver);
    }
    press(kSpace);
    press(kSpace);
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, Looks,
                         testing::Values(TerminalCase{"Vt100", "vt100", nullptr, false, true, "===="},
                                         TerminalCase{"XtermMono", "xterm-mono", nullptr, false, true, "===="},
                                         TerminalCase{"NoColor", "xterm-256color", "1", false, true, "===="},
                                         // Reverse video only: computer bike 1 is told apart by it, the others
                                         // by their trails.
                                         TerminalCase{"Sun", "sun", nullptr, false, false, "=x=*"},
                                         // No attributes at all.
                                         TerminalCase{"Vt52", "vt52", nullptr, false, false, "=xo*"},
                                         TerminalCase{"ColourTerminal", "xterm-256color", nullptr, true, true, "===="}),
                         [](const testing::TestParamInfo<TerminalCase>& info) { return std::string(info.param.name); });

}  // namespace

#include "TooSmallScreen.h"

#include <algorithm>

#include <brimstack/GraphicsManager.h>
#include <brimstack/Utility.h>
#include "Colors.h"
#include "MenuControl.h"
#include "Seats.h"
#include "TextLayout.h"

using namespace brimstack;

namespace {

// Where no window is smaller than the size a match needs, the windows' shape leaves the
// arena too low: the world holds only so many cells.
constexpr const char* kNoRoom = "the windows are too wide for their height to give this match room";

}  // namespace

std::string TooSmallScreen::whose(const Seats& seats, const std::vector<int>& terminals) {
  std::vector<std::string> names;
  for (const int terminal : terminals) {
    names.push_back(seats.terminalName(terminal));
  }
  if (names.size() == 1) {
    return names.front() + "'s window is too small for this match";
  }
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      list += i + 1 == names.size() ? " and " : ", ";
    }
    list += names[i];
  }
  return "the windows of " + list + " are too small for this match";
}

std::string TooSmallScreen::makeAtLeast(std::size_t windows, int width, int height) {
  const Utility& utility = Utility::getInstance();
  return std::string(windows == 1 ? "make it" : "make them") + " at least " + utility.intToString(width) + " x " +
         utility.intToString(height);
}

// Each row with a blank cell on either side, so that it reads over the menu, and
// centred on the terminal's own middle rows.
void TooSmallScreen::draw(const MenuControl& control) const {
  const Seats* const seats = control.getSeats();
  if (seats == nullptr) {
    return;
  }
  const std::pair<int, int> needed = control.getSizeNeeded();
  const std::vector<int> small = control.getPlayersSmallerThan(needed.first, needed.second);
  std::vector<std::string> texts;
  if (small.empty()) {
    texts.emplace_back(kNoRoom);
  } else {
    texts.push_back(whose(*seats, small));
    texts.push_back(makeAtLeast(small.size(), needed.first, needed.second));
  }
  GraphicsManager& graphics = GraphicsManager::getInstance();
  std::vector<int> terminals = graphics.getTerminals();
  if (graphics.hasTerminal(0)) {
    terminals.insert(terminals.begin(), 0);
  }
  for (const int terminal : terminals) {
    const int w = graphics.getHorizontal(terminal);
    const int h = graphics.getVertical(terminal);
    std::vector<std::string> lines;
    for (const std::string& text : texts) {
      for (const std::string& line : TextLayout::breakAtSpaces(text, w - 2)) {
        lines.push_back(line);
      }
    }
    int row = std::max(0, h / 2 - static_cast<int>(lines.size()) / 2);
    for (const std::string& line : lines) {
      graphics.drawStringOn(terminal, graphics.screenToWorld(terminal, Position(w / 2, row++)), " " + line + " ",
                            ALIGN_CENTRE, colors::WHITE);
    }
  }
}

#include "PauseScreen.h"

#include <algorithm>
#include <string>
#include <vector>

#include <brimstack/GraphicsManager.h>
#include <brimstack/Utility.h>
#include "Colors.h"
#include "MenuControl.h"
#include "TextLayout.h"

using namespace brimstack;

namespace {

constexpr const char* kPaused = "PAUSED";
constexpr const char* kPausedGoOn = "press p to go on";
constexpr const char* kPausedTooSmall = "the window is too small for this match";

}  // namespace

// Centred over the part of the arena that the terminal shows, each line with a blank
// cell on either side so that it reads clearly over the trails: "PAUSED" above the
// middle row, the rest below it past a blank row, all moved up, and then closed up,
// where fewer rows show.
void PauseScreen::draw(const MenuControl& control) const {
  if (!control.isPaused()) {
    return;
  }
  const int w = std::min(control.getScreenWidth(), control.getMatchWidth());
  const int h = std::min(control.getScreenHeight(), control.getMatchHeight());
  std::vector<std::string> lines{kPaused};
  if (control.matchFits()) {
    lines.emplace_back(kPausedGoOn);
  } else {
    const Utility& utility = Utility::getInstance();
    const std::string needed = "make it at least " + utility.intToString(control.getMatchWidth()) + " x " +
                               utility.intToString(control.getMatchHeight());
    for (const std::string& text : {std::string(kPausedTooSmall), needed}) {
      for (const std::string& line : TextLayout::breakAtSpaces(text, w - 2)) {
        lines.push_back(line);
      }
    }
  }
  const int count = static_cast<int>(lines.size());
  const int gap = count + 1 <= h ? 1 : 0;
  const int top = std::max(0, std::min(h / 2 - 1, h - count - gap));
  GraphicsManager& graphics = GraphicsManager::getInstance();
  for (int i = 0; i < count; ++i) {
    const int row = top + i + (i > 0 ? gap : 0);
    if (row >= h) {
      break;
    }
    graphics.drawString(Position(w / 2, row), " " + lines[static_cast<std::size_t>(i)] + " ", ALIGN_CENTRE,
                        colors::WHITE);
  }
}

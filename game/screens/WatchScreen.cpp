#include "WatchScreen.h"

#include <algorithm>
#include <string>

#include <brimstack/GraphicsManager.h>
#include <brimstack/Utility.h>
#include "Colors.h"
#include "MenuControl.h"
#include "TextLayout.h"

using namespace brimstack;

void WatchScreen::draw(const MenuControl& control) const { drawSizeNotices(control, true); }

void WatchScreen::drawSizeNotices(const MenuControl& control, bool spectatorsOnly) {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const Utility& utility = Utility::getInstance();
  const int matchWidth = control.getMatchWidth();
  const int matchHeight = control.getMatchHeight();
  const std::string needed =
      "make it at least " + utility.intToString(matchWidth) + " x " + utility.intToString(matchHeight);
  for (const int terminal : graphics.getTerminals()) {
    if (spectatorsOnly && !graphics.isSpectator(terminal)) {
      continue;
    }
    const int w = graphics.getHorizontal(terminal);
    const int h = graphics.getVertical(terminal);
    if (w >= matchWidth && h >= matchHeight) {
      continue;
    }
    // Centred on the terminal's own middle row, broken where it is narrow, each row
    // with a blank cell on either side so that it reads over the trails.
    int row = std::max(0, h / 2 - 1);
    for (const std::string& line : TextLayout::breakAtSpaces(needed, w - 2)) {
      graphics.drawStringOn(terminal, graphics.screenToWorld(terminal, Position(w / 2, row++)), " " + line + " ",
                            ALIGN_CENTRE, colors::WHITE);
    }
  }
}

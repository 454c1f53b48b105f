#include "RoomMatchScreen.h"

#include <algorithm>
#include <string>

#include <brimstack/Box.h>
#include <brimstack/GraphicsManager.h>
#include <brimstack/Utility.h>
#include "Colors.h"
#include "MenuControl.h"
#include "RoomLines.h"
#include "TextLayout.h"

using namespace brimstack;

// The labels stand on the border, where no bike ever is, each with a blank cell on
// either side; a label without room there is left out.
void RoomMatchScreen::draw(const MenuControl& control) const {
  const Box& arena = control.getArena();
  const int left = arena.getCorner().getX();
  const int top = arena.getCorner().getY();
  const int right = left + arena.getHorizontal();
  const int bottom = top + arena.getVertical() - 1;
  TextLayout layout(right, bottom + 1);
  RoomLines::drawHeader(layout, control, left + 2, right - 2, top, 0, true);
  if (bottom > top) {
    RoomLines::drawSeats(layout, control, left + arena.getHorizontal() / 2, bottom, true, true);
  }

  GraphicsManager& graphics = GraphicsManager::getInstance();
  const Utility& utility = Utility::getInstance();
  const int matchWidth = control.getMatchWidth();
  const int matchHeight = control.getMatchHeight();
  const std::string needed =
      "make it at least " + utility.intToString(matchWidth) + " x " + utility.intToString(matchHeight);
  for (const int terminal : graphics.getTerminals()) {
    const int w = graphics.getHorizontal(terminal);
    const int h = graphics.getVertical(terminal);
    if (w >= matchWidth && h >= matchHeight) {
      continue;
    }
    // Centred on the terminal's own middle row, broken where it is narrow.
    int row = std::max(0, h / 2 - 1);
    for (const std::string& line : TextLayout::breakAtSpaces(needed, w - 2)) {
      graphics.drawStringOn(terminal, graphics.screenToWorld(terminal, Position(w / 2, row++)), " " + line + " ",
                            ALIGN_CENTRE, colors::WHITE);
    }
  }
}

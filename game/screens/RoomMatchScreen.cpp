#include "RoomMatchScreen.h"

#include <brimstack/Box.h>
#include "MenuControl.h"
#include "RoomLines.h"
#include "TextLayout.h"
#include "WatchScreen.h"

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
  WatchScreen::drawSizeNotices(control, false);
}

#ifndef QUAZOR_ROOMMATCHSCREEN_H
#define QUAZOR_ROOMMATCHSCREEN_H

#include "Screen.h"

// Over an arcade room's match: the room's number and each terminal's own seat on the
// arena's top border, the seats on its bottom border, and, on a terminal too small for
// the match (a watcher's, or a player's that shrank under it), the size it needs. A
// room never pauses, so that one small window holds up nobody else.
class RoomMatchScreen : public Screen {
 public:
  void draw(const MenuControl& control) const override;
};

#endif

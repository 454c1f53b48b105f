#ifndef QUAZOR_ROOMSCREEN_H
#define QUAZOR_ROOMSCREEN_H

#include "Screen.h"

// An arcade room between matches: waiting for its first player, the countdown to the
// first match, or the game over of the last one (its result and the room's score, the
// wins of each seat and the draws) with the countdown to the next. Above them the
// room's lines (see RoomLines), and the key line at the bottom.
class RoomScreen : public Screen {
 public:
  void draw(const MenuControl& control) const override;
};

#endif

#ifndef QUAZOR_WATCHSCREEN_H
#define QUAZOR_WATCHSCREEN_H

#include "Screen.h"

// What a spectator's terminal shows over a match it is too small for: the size it needs.
// Spectators never shrink the arena, so their terminals may be smaller than the match;
// the players' terminals are not drawn on.
class WatchScreen : public Screen {
 public:
  void draw(const MenuControl& control) const override;
  // The size notice on each terminal too small for the match: on the spectators' only,
  // or on every terminal (an arcade room, where a seated terminal may be smaller too).
  static void drawSizeNotices(const MenuControl& control, bool spectatorsOnly);
};

#endif

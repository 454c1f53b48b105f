#ifndef QUAZOR_PAUSESCREEN_H
#define QUAZOR_PAUSESCREEN_H

#include "Screen.h"

// The message over a paused match: "PAUSED" and how to go on, or, where the terminal
// has become smaller than the match, the size it needs. Nothing while the match runs.
class PauseScreen : public Screen {
 public:
  void draw(const MenuControl& control) const override;
};

#endif

#ifndef QUAZOR_SIZEERRORSCREEN_H
#define QUAZOR_SIZEERRORSCREEN_H

#include "Screen.h"

// The error screen of a terminal too large for the game, and how to leave it.
class SizeErrorScreen : public Screen {
 public:
  void draw(const MenuControl& control) const override;
};

#endif

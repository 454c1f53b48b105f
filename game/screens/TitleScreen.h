#ifndef QUAZOR_TITLESCREEN_H
#define QUAZOR_TITLESCREEN_H

#include "Screen.h"

// The texts below the title art: the prompt for Space and the line naming the keys.
class TitleScreen : public Screen {
 public:
  void draw(const MenuControl& control) const override;
};

#endif

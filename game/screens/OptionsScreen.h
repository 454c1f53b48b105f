#ifndef QUAZOR_OPTIONSSCREEN_H
#define QUAZOR_OPTIONSSCREEN_H

#include "Screen.h"

// The options: every setting on a row of its own with its value, the chosen one marked,
// the keys that work here, what the last key was refused for, and the lines of the
// settings file that changed nothing. A low terminal shows the rows around the chosen
// one and leaves the rest out.
class OptionsScreen : public Screen {
 public:
  void draw(const MenuControl& control) const override;
};

#endif

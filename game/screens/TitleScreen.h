#ifndef QUAZOR_TITLESCREEN_H
#define QUAZOR_TITLESCREEN_H

#include "Screen.h"

// The texts of the title: the prompt for Space, the line naming the keys, and the
// game's name in plain letters where the title art would not stand whole.
class TitleScreen : public Screen {
 public:
  void draw(const MenuControl& control) const override;

 private:
  static void drawKeyLine(TextLayout& layout, int w, int promptRow);
};

#endif

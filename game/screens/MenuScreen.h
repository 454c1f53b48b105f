#ifndef QUAZOR_MENUSCREEN_H
#define QUAZOR_MENUSCREEN_H

#include "Screen.h"

class TextLayout;

// The settings of the next match: the four participants in the corners where their
// bikes start, "ENABLED" under those that take part and a blinking "Press '1'" to
// "Press '4'" under the others, the wall length in the middle, the hints and the prompt.
class MenuScreen : public Screen {
 public:
  void draw(const MenuControl& control) const override;

 private:
  static void drawCorners(const MenuControl& control, TextLayout& layout);
  static void drawParticipant(const char* label, const char* prompt, int column, int row, int color, bool enabled,
                              bool blinkOn);
};

#endif

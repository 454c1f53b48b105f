#ifndef QUAZOR_MENUSCREEN_H
#define QUAZOR_MENUSCREEN_H

#include <brimstack/Position.h>
#include "Score.h"
#include "Screen.h"

class Seats;
class TextLayout;

// The settings of the next match: the four participants in the corners where their
// bikes start, "ENABLED" under those that take part and a blinking "Press '1'" to
// "Press '4'" under the others, the wall length in the middle, the hints and the prompt.
// Once terminals have joined, the seats they hold are marked, and each terminal's own.
class MenuScreen : public Screen {
 public:
  void draw(const MenuControl& control) const override;

 private:
  static void drawCorners(const MenuControl& control, TextLayout& layout);
  static void drawParticipant(const char* label, const char* prompt, int column, int row, int color, bool enabled,
                              bool blinkOn);
  // Under a seat: whether a joined terminal holds it, and, on the screen of the terminal
  // that steers it, that it is that terminal's own.
  static void drawMarks(const Seats& seats, Participant participant, brimstack::Position at);
};

#endif

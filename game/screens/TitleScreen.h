#ifndef QUAZOR_TITLESCREEN_H
#define QUAZOR_TITLESCREEN_H

#include <string>

#include "Screen.h"

class Seats;
class Settings;

// The texts of the title: the prompt for Space, the line naming the keys, and the
// game's name in plain letters where the title art would not stand whole. In a game
// that others join, each terminal's key line names its own keys: the seat it steers
// and how, or that it watches; and that q leaves on a joined terminal. Every key is
// named as it is set.
class TitleScreen : public Screen {
 public:
  void draw(const MenuControl& control) const override;

  // A terminal's key line, whole and in its two-row form.
  struct KeyLine {
    std::string whole;
    std::string steering;
    std::string game;
  };
  // The key line of the terminal (0 for the own one) in a game with those seats, with
  // that terminal's keys (the defaults where none are given).
  static KeyLine keyLineOf(const Seats& seats, int terminal, const Settings& keys);
  static KeyLine keyLineOf(const Seats& seats, int terminal);

 private:
  static void drawKeyLine(TextLayout& layout, const Settings& keys, int w, int promptRow);
  static void drawOwnKeyLines(TextLayout& layout, const MenuControl& control, const Seats& seats, int w,
                              int promptRow);
};

#endif

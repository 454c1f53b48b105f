#ifndef QUAZOR_GAMEOVERSCREEN_H
#define QUAZOR_GAMEOVERSCREEN_H

#include "Screen.h"

class TextLayout;

// "GAME OVER", the banner naming the winner, the prompt for Space and, below it, the
// score of the run: the wins of each participant and the draws.
class GameOverScreen : public Screen {
 public:
  void draw(const MenuControl& control) const override;

 private:
  static void drawScore(const MenuControl& control, TextLayout& layout, int promptRow);
};

#endif

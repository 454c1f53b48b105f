#ifndef QUAZOR_GAMEOVERSCREEN_H
#define QUAZOR_GAMEOVERSCREEN_H

#include <optional>
#include <vector>

#include "Screen.h"
#include "TextLayout.h"

// "GAME OVER", the banner naming the winner, the prompt for Space and, below it, the
// score of the run: the wins of each participant and the draws.
class GameOverScreen : public Screen {
 public:
  void draw(const MenuControl& control) const override;

 private:
  // Where the texts stand when the prompt is moved up by a number of rows; a text
  // without room is left out.
  struct Plan {
    int promptRow = 0;
    std::optional<int> bannerRow;
    std::optional<int> titleRow;
    // The top left cells of the score's rows, Player1 to draws, as many as have room.
    std::vector<TextSpan> score;
  };
  static Plan plan(const MenuControl& control, int raised);
};

#endif

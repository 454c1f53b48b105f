#ifndef QUAZOR_TOOSMALLSCREEN_H
#define QUAZOR_TOOSMALLSCREEN_H

#include <string>
#include <vector>

#include "Screen.h"

class Seats;

// What every terminal of a game that others join shows over the menu after Space found
// no room for the match's bikes: whose windows are too small, and the size that gives
// the match room. Each terminal has it in the middle of its own screen, broken to its
// own width, so that a terminal of any size reads as much of it as fits. Also the words
// that name the windows too small for a match, for the pause over a match.
class TooSmallScreen : public Screen {
 public:
  void draw(const MenuControl& control) const override;

  // "the host's window is too small for this match", "Player3's window is too small
  // for this match", or "the windows of the host and Player3 are too small for this
  // match", for the players' terminals given by number.
  static std::string whose(const Seats& seats, const std::vector<int>& terminals);
  // "make it at least W x H", or "make them ..." for more than one window.
  static std::string makeAtLeast(std::size_t windows, int width, int height);
};

#endif

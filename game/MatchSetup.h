#ifndef QUAZOR_MATCHSETUP_H
#define QUAZOR_MATCHSETUP_H

#include <array>
#include <optional>
#include <vector>

#include <brimstack/Position.h>
#include "Score.h"

enum Direction : int;
class Seats;

// Lays a match out on an arena of the given size: a bike for each participant that takes
// part, in its corner, and the closed border of walls around the arena. A bike whose
// corner has no room inside the border stays out of the match. No bike starts on, or
// moves first into, a cell another bike takes at the start: a bike that would starts on
// a row nearer its own border, or stays out.
class MatchSetup {
 public:
  MatchSetup(int width, int height);

  // Creates the bikes of the enabled participants (indexed by Participant) with walls of
  // that length, in the order of their keys, and returns those that got a start. With
  // seats, the players' bikes follow them, and a joined terminal's seat of bike 3 or 4
  // makes that a player's bike in place of the computer's.
  std::vector<Participant> placeBikes(const std::array<bool, PARTICIPANT_COUNT>& enabled, int wallLength,
                                      const Seats* seats = nullptr);
  // The border walls on the arena's outermost rows and columns, walls that never fade.
  void layBorder() const;

 private:
  // Whether a bike starting on the cell in the heading starts, and makes its first move,
  // inside the border.
  bool hasRoom(brimstack::Position start, Direction heading) const;
  // The start cell for a bike that wants the cell, or nothing; rowStep is the way
  // toward its own border.
  std::optional<brimstack::Position> place(brimstack::Position wanted, Direction heading, int rowStep);

  int width;
  int height;
  // The cells the bikes placed so far take at the start.
  std::vector<brimstack::Position> taken;
};

#endif

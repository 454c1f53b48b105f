#ifndef QUAZOR_MATCHSETUP_H
#define QUAZOR_MATCHSETUP_H

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <brimstack/Box.h>
#include <brimstack/Position.h>
#include "ComputerSkill.h"
#include "Score.h"

enum Direction : int;
class Seats;
class Settings;

// Lays a match out on an arena, a rectangle of the terminal: a bike for each participant
// that takes part, in its corner, and the closed border of walls around the arena. The
// start cells mirror each other through the arena's centre (player 1 and player 2, the
// two computer bikes), so that no bike starts nearer its wall than another. A bike whose
// corner has no room inside the border stays out of the match. No bike starts on, or
// moves first into, a cell another bike takes at the start: a bike that would starts on
// a row nearer its own border, or stays out.
class MatchSetup {
 public:
  // The largest arena that the world can hold on a terminal of that size: the whole
  // terminal up to MAX_ARENA_CELLS cells; on a larger one, the tallest arena of the
  // terminal's width-to-height ratio (its width rounded down) within that many cells,
  // centred. Nothing where that arena has fewer than three rows or columns, so no cell
  // inside its border: a terminal of more cells, so long and thin that this happens.
  static std::optional<brimstack::Box> arenaFor(int terminalWidth, int terminalHeight);

  // The border and the trails are objects of the world, which holds at most 5000.
  static constexpr int MAX_ARENA_CELLS = 4999;

  // The arena's top left cell and its extents in cells.
  explicit MatchSetup(const brimstack::Box& arena);

  // A bike placed in the match: whose it is and which object it is.
  struct Started {
    Participant participant;
    std::int64_t bike;
  };
  // Creates the bikes of the enabled participants (indexed by Participant) with walls of
  // that length, in the order of their keys, and returns those that got a start. With
  // seats, the players' bikes follow them, and a joined terminal's seat of bike 3 or 4
  // makes that a player's bike in place of the computer's; in a room of the arcade, a
  // seat nobody holds is a computer bike's, whichever it is. The settings, where given,
  // give players 1 and 2 their keys.
  std::vector<Started> placeBikes(const std::array<bool, PARTICIPANT_COUNT>& enabled, int wallLength,
                                  const Seats* seats = nullptr, const Settings* settings = nullptr);
  // How the participant's computer bike steers, for the bikes placed from now on;
  // STANDARD until set.
  void setComputerSkill(Participant participant, ComputerSkill skill) {
    skills[static_cast<std::size_t>(participant)] = skill;
  }
  // The border walls on the arena's outermost rows and columns, walls that never fade.
  void layBorder() const;

  // Whether every enabled participant gets a start on the arena that a terminal of that
  // size has (see arenaFor); false where it has none.
  static bool roomFor(const std::array<bool, PARTICIPANT_COUNT>& enabled, int terminalWidth, int terminalHeight);
  // The smallest terminal size, in columns and rows, on which every enabled participant
  // gets a start: no terminal narrower or lower has room for them all.
  static std::pair<int, int> sizeFor(const std::array<bool, PARTICIPANT_COUNT>& enabled);

 private:
  // Where a participant's bike starts and which way it heads.
  struct Start {
    Participant participant;
    brimstack::Position cell;
    Direction heading;
  };
  // The starts of the enabled participants that get one, in the order of their keys,
  // in the arena's own cells; nothing is made.
  std::vector<Start> plan(const std::array<bool, PARTICIPANT_COUNT>& enabled);

  // Whether a bike starting on the cell in the heading starts, and makes its first move,
  // inside the border.
  bool hasRoom(brimstack::Position start, Direction heading) const;
  // The start cell for a bike that wants the cell, or nothing; rowStep is the way
  // toward its own border. A bike that mirrors another first tries the mirror of that
  // one's start.
  std::optional<brimstack::Position> place(brimstack::Position wanted, Direction heading, int rowStep,
                                           std::optional<brimstack::Position> mirrorOf);
  // The cell that mirrors the cell through the arena's centre.
  brimstack::Position mirrored(brimstack::Position cell) const;

  int left;
  int top;
  int width;
  int height;
  // The cells the bikes placed so far take at the start.
  std::vector<brimstack::Position> taken;
  std::array<ComputerSkill, PARTICIPANT_COUNT> skills = {ComputerSkill::STANDARD, ComputerSkill::STANDARD,
                                                         ComputerSkill::STANDARD, ComputerSkill::STANDARD};
};

#endif

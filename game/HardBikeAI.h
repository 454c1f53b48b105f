#ifndef QUAZOR_HARDBIKEAI_H
#define QUAZOR_HARDBIKEAI_H

#include <vector>

#include "BikeAI.h"

// A computer bike that plays to win. Once per cell entered it weighs going on, left and
// right: the room each move leaves it (the cells it can still reach, flooded on a grid
// of the world read once per decision, up to ROOM_BOUND cells), and among moves of
// nearly the same room, the one that leaves its nearest rival the fewest cells that the
// rival would reach first. A move onto a cell the rival could enter in the same step
// counts at half its room, for the crash that would take both. It never reverses, never
// draws a random number and does not see that trails fade.
class HardBikeAI : public BikeAI {
 public:
  HardBikeAI(Direction direction, int color, brimstack::Position start, int wallLength, float speed);

  // The most cells a move's room is counted to: more room than this is as good.
  static constexpr int ROOM_BOUND = 1000;

  // What a move is worth, as the decision weighs it.
  struct Weighed {
    Direction direction;
    // Cells reachable after the move; 0 where the move crashes at once.
    int room;
    // The move's cell is one that the rival could enter in the same step.
    bool nearRival;
    // The free cells that the rival would reach first after the move; -1 without a
    // rival.
    int rivalShare;
  };
  // The moves of the bike where it stands, in the order ahead, left, right: reads the
  // world, changes nothing and logs nothing.
  std::vector<Weighed> weighMoves() const;
  // The move the bike takes among weighed ones.
  static Direction choose(const std::vector<Weighed>& moves);

 protected:
  Direction decide() override;

 private:
  // The nearest other bike, by squared distance; null when there is none.
  const Bike* nearestRival() const;
};

#endif

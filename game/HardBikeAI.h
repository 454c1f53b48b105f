#ifndef QUAZOR_HARDBIKEAI_H
#define QUAZOR_HARDBIKEAI_H

#include <vector>

#include "BikeAI.h"

class RoomGrid;

// A computer bike that plays to win. Once per cell entered it weighs going on, left and
// right: the room each move leaves it (the cells it can still reach, flooded on a grid
// of the world read once per decision, up to ROOM_BOUND cells), and among moves of
// nearly the same room, the one that leaves its nearest rival the smallest lead in the
// race for the free cells (those each bike would reach first). Bikes that meet both
// crash, so it keeps clear of the rival's reach where a move that does has half the room
// or more. It never reverses, never draws a random number and does not see that trails
// fade.
class HardBikeAI : public BikeAI {
 public:
  HardBikeAI(Direction direction, int color, brimstack::Position start, int wallLength, float speed);

  // The most cells a move's room is counted to: more room than this is as good.
  static constexpr int ROOM_BOUND = 1000;

  // What a move is worth, as the decision weighs it.
  struct Weighed {
    Direction direction;
    // Cells reachable after the move, up to ROOM_BOUND; 0 where it crashes at once.
    int room;
    // The steps to spare before the rival could come onto the bike's cell before the
    // move leaves it, or onto the move's cell before the bike is through it (bikes that
    // meet both crash), with the order the world moves the two bikes in: clear of the
    // rival above 0.
    int spare;
    // The same for the move's cell alone.
    int spareOnCell;
    // How many more of the free cells the rival would reach first after the move than
    // the bike would: the fewer, the more the move cuts the rival off; 0 without a rival.
    int rivalLead;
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
  // Sets the move's spare steps.
  void spareSteps(const RoomGrid& grid, brimstack::Position rival, bool rivalMovesFirst, Weighed& move) const;
};

#endif

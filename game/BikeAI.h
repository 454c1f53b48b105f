#ifndef QUAZOR_BIKEAI_H
#define QUAZOR_BIKEAI_H

#include "Bike.h"

// A bike that steers itself, deciding once per cell entered: with a wall close ahead it
// turns toward the side with more room; on an open road it may cut into the path of the
// nearest other bike. It never reverses. Its chances come from the unseeded random(),
// so the same situation plays out the same way in every run.
class BikeAI : public Bike {
 public:
  BikeAI(Direction direction, int color, brimstack::Position start, int wallLength, float speed);

  int eventHandler(brimstack::Event* event) override;
  void setPosition(brimstack::Position position) override;
  // 0: no interception; 1: cut in to the left; 2: cut in to the right.
  int turnIntoEnemy();

 protected:
  // The heading for the cell just entered, chosen at the step event that follows the
  // move.
  virtual Direction decide();

 private:
  int freeSpaces(Direction direction) const;

  bool hasMoved = true;
};

#endif

#ifndef QUAZOR_WALL_H
#define QUAZOR_WALL_H

#include <brimstack/Object.h>

class Bike;

inline constexpr int MAX_WALL_LIFETIME = 80;

// One cell of wall: a piece of a bike's trail, or of the arena's border (no owner). A
// trail wall counts its lifetime down once per step and marks itself for deletion when
// it runs out; a wall that lives forever stays until it is removed from outside. The
// owner's destructor removes its walls in the same deletion pass, so a wall never
// outlives its owner.
class Wall : public brimstack::Object {
 public:
  // A lifetime of 0 or less lives forever; one above MAX_WALL_LIFETIME is cut to it.
  Wall(Bike* wallOwner, brimstack::Position cell, int steps);

  Bike* getOwner() const { return owner; }
  void setLiveForever(bool forever) { liveForever = forever; }
  void setImageChar(char image) { imageChar = image; }
  char getImageChar() const { return imageChar; }
  int getLifetime() const { return lifetime; }

  int eventHandler(brimstack::Event* event) override;
  void draw() override;

 private:
  Bike* owner;
  int lifetime;
  bool liveForever;
  char imageChar = '#';
};

#endif

#ifndef GEMFIELD_GEM_H
#define GEMFIELD_GEM_H

#include "Engine.h"

namespace gemfield {

// A gem on one cell. It is passable, so the miner walks onto it and both receive the
// collision; the gem then counts itself on the display and leaves the world.
class Gem : public Object {
 public:
  explicit Gem(Position cell);

  int eventHandler(Event* event) override;
  void draw() override;

 private:
  // Set by the first collision: the gem stays in the world until the next update, and
  // a second move in the same step must not count it again.
  bool taken_ = false;
};

}  // namespace gemfield

#endif

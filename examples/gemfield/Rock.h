#ifndef GEMFIELD_ROCK_H
#define GEMFIELD_ROCK_H

#include "Engine.h"

namespace gemfield {

// A rock on one cell. Rock and miner are both blocking, so the world refuses every move
// of the miner onto it.
class Rock : public Object {
 public:
  explicit Rock(Position cell);

  void draw() override;
};

}  // namespace gemfield

#endif

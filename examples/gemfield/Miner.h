#ifndef GEMFIELD_MINER_H
#define GEMFIELD_MINER_H

#include "Engine.h"

namespace gemfield {

// The sprite of the miner and the file it is read from, relative to the working folder.
inline constexpr const char* MINER_SPRITE = "miner";
inline constexpr const char* MINER_SPRITE_FILE = "sprites/spr-miner.txt";
inline constexpr int MINER_WIDTH = 3;
inline constexpr int MINER_HEIGHT = 1;

// The player: an animated sprite three cells wide that walks a cell per key press, or
// walks to a clicked cell a cell per step, and that the view follows. Its position is its
// left cell, as for every object: the world places its box there.
class Miner : public Object {
 public:
  explicit Miner(Position start);

  int eventHandler(Event* event) override;
  void draw() override;

 private:
  // One cell in each direction given; false when the fence or a rock is in the way.
  bool walk(int dx, int dy);
  void walkToTarget();
  void onKey(int key);
  void onClick(int column, int row);
  // Centres the view on the miner's middle, within the field.
  void follow() const;
  // Sends the position to the display.
  void announce() const;
  int middleColumn() const;

  bool walking_ = false;
  // Where the miner's left cell is headed.
  Position target_;
};

}  // namespace gemfield

#endif

#ifndef QUAZOR_ROOMGRID_H
#define QUAZOR_ROOMGRID_H

#include <vector>

#include <brimstack/Box.h>
#include <brimstack/Position.h>

// Which cells of an area are taken, for a computer bike that weighs its moves: read from
// the world in one pass over its objects, then asked and flooded cell by cell without
// touching the world again. A cell is taken where a wall or a bike stands; every cell
// outside the area counts as taken. A trail wall counts as taken however soon it fades.
class RoomGrid {
 public:
  // The world's boundary, with the cells its walls and bikes stand on taken.
  static RoomGrid ofWorld();
  // An area with every cell free.
  explicit RoomGrid(const brimstack::Box& area);

  // The cells of the area, taken or free.
  int cellCount() const { return width * height; }
  bool isFree(brimstack::Position cell) const;
  // Cells outside the area stay taken.
  void take(brimstack::Position cell);
  // The fewest steps along rows and columns from one cell to another over free cells
  // (the two ends may be taken: a bike stands on the first, and the second may be one
  // it runs into); -1 when it takes more than limit steps.
  int stepsBetween(brimstack::Position from, brimstack::Position to, int limit) const;

  // The free cells reachable from start by steps along rows and columns, start
  // included, counting at most bound of them; 0 when start is taken.
  int roomFrom(brimstack::Position start, int bound) const;

  // How the free cells divide between two bikes racing for them: each cell goes to the
  // bike that reaches it in fewer moves, none to a tie. A bike's own cell is taken; mine
  // is the free cell the first bike moves into now, at one move, and theirs the cell the
  // second bike stands on, at none. At most bound cells are handed out.
  struct Shares {
    int mine = 0;
    int theirs = 0;
  };
  Shares race(brimstack::Position mine, brimstack::Position theirs, int bound) const;

 private:
  // -1 outside the area.
  int indexOf(brimstack::Position cell) const;

  int left;
  int top;
  int width;
  int height;
  std::vector<bool> taken;
};

#endif

#ifndef QUAZOR_BIKE_H
#define QUAZOR_BIKE_H

#include <vector>

#include <brimstack/Object.h>

enum Direction : int { UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3 };

// A bike moves in one of four directions, a cell per step along a row and every second
// step along a column, and lays a wall on every cell it leaves or passes over. Any
// collision destroys it; its destructor removes its whole trail and reports its colour to
// the match controller. Also the grid look-ahead that the computer bikes decide with.
class Bike : public brimstack::Object {
 public:
  Bike(Direction heading, int bikeColor, brimstack::Position start, float bikeSpeed);
  ~Bike() override;

  Direction getDirection() const { return direction; }
  // The heading of the bike's last move; its starting heading until it has moved.
  Direction getLastDirection() const { return lastDirection; }
  // The new heading and the matching velocity.
  void setDirection(Direction heading);
  int getColor() const { return color; }
  int getWallLength() const { return wallLength; }

  // The rider's left and right, and the reverse.
  static Direction getLeftFrom(Direction direction);
  static Direction getRightFrom(Direction direction);
  static Direction reverseDirection(Direction direction);
  static brimstack::Position getNextSpot(brimstack::Position position, Direction direction);
  static bool isSpotAWall(brimstack::Position position);
  // Consecutive wall-free cells in a straight line from position on, itself included,
  // counting at most limit cells.
  static int getFreeSpacesFrom(brimstack::Position position, Direction direction, int limit);
  // Marks this bike's own walls for deletion.
  void deleteWalls();

  // A collision destroys the bike, unless it was run into by a move that something
  // solid stops on the way.
  int eventHandler(brimstack::Event* event) override;
  // Lays a wall on the cell being left ('=', '|', '+' where the bike turned) and on every
  // cell passed over, then moves; a move with something solid on a cell passed over is
  // refused, with a collision for the bike and for what it met.
  void setPosition(brimstack::Position position) override;
  void draw() override;

 protected:
  void setWallLength(int length) { wallLength = length; }

 private:
  // Tests the cells in order and delivers the collisions met on the first cell that
  // stops the bike; true if one does.
  bool crashesOnTheWay(const std::vector<brimstack::Position>& cells);

  float speed;
  Direction direction;
  int color;
  Direction lastDirection;
  int wallLength = 0;
};

#endif

#ifndef BRIMSTACK_POSITION_H
#define BRIMSTACK_POSITION_H

namespace brimstack {

/// A cell of the character grid: x is the column (growing right), y the row (growing down).
class Position {
 public:
  Position() = default;
  /// The cell at column x, row y.
  Position(int x, int y);

  /// The column and the row.
  ///@{
  int getX() const { return x_; }
  int getY() const { return y_; }
  void setX(int x) { x_ = x; }
  void setY(int y) { y_ = y; }
  ///@}
  /// Sets both coordinates and logs the move.
  void setXY(int x, int y);

 private:
  int x_ = 0;
  int y_ = 0;
};

}  // namespace brimstack

#endif

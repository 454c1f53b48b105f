#ifndef QUAZOR_BIKEPLAYER_H
#define QUAZOR_BIKEPLAYER_H

#include "Bike.h"

namespace brimstack { class EventKeyboard; }

enum Player : int { PLAYER1 = 0, PLAYER2 = 1 };

// A bike steered from the keyboard: player 1 with the arrow keys, player 2 with w, a, s
// and d. Keys name absolute headings; a key for the reverse of the current heading, or of
// the direction of the bike's last move, is ignored.
class BikePlayer : public Bike {
 public:
  BikePlayer(Direction direction, int color, brimstack::Position start, int wallLength, Player player, float speed);
  ~BikePlayer() override;

  int eventHandler(brimstack::Event* event) override;
  void handleInput(brimstack::EventKeyboard* key);

  void setLeftKey(int key) { leftKey = key; }
  void setRightKey(int key) { rightKey = key; }
  void setUpKey(int key) { upKey = key; }
  void setDownKey(int key) { downKey = key; }

 private:
  int leftKey = 0;
  int rightKey = 0;
  int upKey = 0;
  int downKey = 0;
};

#endif

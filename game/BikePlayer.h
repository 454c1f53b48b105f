#ifndef QUAZOR_BIKEPLAYER_H
#define QUAZOR_BIKEPLAYER_H

#include <optional>

#include "Bike.h"

namespace brimstack { class EventKeyboard; }
class Seats;
class Settings;

// Players 3 and 4 ride in the places of the computer bikes, when terminals have joined
// to steer them.
enum Player : int { PLAYER1 = 0, PLAYER2 = 1, PLAYER3 = 2, PLAYER4 = 3 };

// A bike steered from the keyboard: player 1 with the arrow keys, player 2 with w, a, s
// and d, unless the settings give them others. Keys name absolute headings; a key for
// the reverse of the current heading, or of the direction of the bike's last move, is
// ignored. In a game that other terminals join, the seats say whose keys steer it: the
// own terminal's keys as above, or both players' keys of the joined terminal that holds
// its seat (its own settings' keys, when it brought them), and no others.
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
  // The player's four keys as the settings give them.
  void setKeys(const Settings& settings);
  // Lets the seats decide whose keys steer the bike; null, the default, leaves it to the
  // own terminal's keys.
  void setSeats(const Seats* seats) { this->seats = seats; }

 private:
  // The heading a key asks for, if it is one of the keys that steer this bike.
  std::optional<Direction> headingFor(const brimstack::EventKeyboard& key) const;

  Player player;
  const Seats* seats = nullptr;
  int leftKey = 0;
  int rightKey = 0;
  int upKey = 0;
  int downKey = 0;
};

#endif

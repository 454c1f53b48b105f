#include "BikePlayer.h"

#include "EventKeyboard.h"
#include "LogManager.h"

namespace {

struct KeySet {
  int left;
  int right;
  int up;
  int down;
};

// Curses key codes of the arrows, then the letters a, d, w, s.
constexpr KeySet kPlayer1Keys = {260, 261, 259, 258};
constexpr KeySet kPlayer2Keys = {'a', 'd', 'w', 's'};

}  // namespace

BikePlayer::BikePlayer(Direction direction, int color, Position start, int wallLength, Player player, float speed)
    : Bike(direction, color, start, speed) {
  setWallLength(wallLength);
  const KeySet& keys = player == PLAYER2 ? kPlayer2Keys : kPlayer1Keys;
  setLeftKey(keys.left);
  setRightKey(keys.right);
  setUpKey(keys.up);
  setDownKey(keys.down);
  LogManager::getInstance().log("BikePlayer::cons", "inside bikePlayer");
  registerInterest(KEYBOARD_EVENT);
  setType("bikeplayer");
}

BikePlayer::~BikePlayer() { LogManager::getInstance().log("BikePlayer::~BikePlayer", "go away"); }

int BikePlayer::eventHandler(Event* event) {
  if (event->isType(KEYBOARD_EVENT)) {
    handleInput(static_cast<EventKeyboard*>(event));
    return 1;
  }
  Bike::eventHandler(event);
  return 0;
}

void BikePlayer::handleInput(EventKeyboard* key) {
  // Each test reads the heading as it is now, so two keys in a row can turn the bike
  // back onto the trail it has just left.
  const int code = key->getKey();
  if (code == leftKey && getDirection() != RIGHT) {
    setDirection(LEFT);
  }
  if (code == rightKey && getDirection() != LEFT) {
    setDirection(RIGHT);
  }
  if (code == upKey && getDirection() != DOWN) {
    setDirection(UP);
  }
  if (code == downKey && getDirection() != UP) {
    setDirection(DOWN);
  }
}

#include "BikePlayer.h"

#include <brimstack/EventKeyboard.h>
#include <brimstack/LogManager.h>

using namespace brimstack;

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
  // The newest wall lies behind the bike's last move, which after a turn not yet ridden
  // differs from the heading: a key for the reverse of either would run the bike into its
  // own trail.
  const auto turnsBack = [this](Direction wanted) {
    const Direction back = reverseDirection(wanted);
    return getDirection() == back || getLastDirection() == back;
  };
  const int code = key->getKey();
  if (code == leftKey && !turnsBack(LEFT)) {
    setDirection(LEFT);
  }
  if (code == rightKey && !turnsBack(RIGHT)) {
    setDirection(RIGHT);
  }
  if (code == upKey && !turnsBack(UP)) {
    setDirection(UP);
  }
  if (code == downKey && !turnsBack(DOWN)) {
    setDirection(DOWN);
  }
}

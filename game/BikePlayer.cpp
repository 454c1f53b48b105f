/*
 * Turns key presses into headings for a bike. A keyboard event goes to handleInput, which asks
 * headingFor whether the key and its terminal steer this bike, and a heading that does not turn
 * back into the trail goes on to setDirection; other events are left to Bike. The constructor
 * stores four key codes and setKeys can replace them, but they count only for terminal 0: a joined
 * terminal's keys are looked up afresh at every press.
 */
#include "BikePlayer.h"

#include <brimstack/EventKeyboard.h>
#include <brimstack/GraphicsManager.h>
#include <brimstack/LogManager.h>
#include "Seats.h"
#include "Settings.h"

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
    : Bike(direction, color, start, speed), player(player) {
  setWallLength(wallLength);
  // Any player but the second gets the arrows here, players 3 and 4 included, yet headingFor never
  // consults the stored keys for those two.
  const KeySet& keys = player == PLAYER2 ? kPlayer2Keys : kPlayer1Keys;
  setLeftKey(keys.left);
  setRightKey(keys.right);
  setUpKey(keys.up);
  setDownKey(keys.down);
  LogManager::getInstance().log("BikePlayer::cons", "inside bikePlayer");
  registerInterest(KEYBOARD_EVENT);
  setType("bikeplayer");
}

void BikePlayer::setKeys(const Settings& settings) {
  const bool second = player == PLAYER2;
  setUpKey(settings.key(second ? Settings::PLAYER2_UP : Settings::PLAYER1_UP));
  setLeftKey(settings.key(second ? Settings::PLAYER2_LEFT : Settings::PLAYER1_LEFT));
  setDownKey(settings.key(second ? Settings::PLAYER2_DOWN : Settings::PLAYER1_DOWN));
  setRightKey(settings.key(second ? Settings::PLAYER2_RIGHT : Settings::PLAYER1_RIGHT));
}

BikePlayer::~BikePlayer() { LogManager::getInstance().log("BikePlayer::~BikePlayer", "go away"); }

int BikePlayer::eventHandler(Event* event) {
  // A keyboard event counts as handled even when the key is ignored. For other events the answer
  // is 0, whatever Bike returned.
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
    // A bike that last moved LEFT and has since been turned UP refuses RIGHT (back is LEFT, the
    // last move) and DOWN (back is UP, the heading), but may still return to LEFT.
    const Direction back = reverseDirection(wanted);
    return getDirection() == back || getLastDirection() == back;
  };
  const std::optional<Direction> wanted = headingFor(*key);
  if (wanted && !turnsBack(*wanted)) {
    setDirection(*wanted);
  }
}

std::optional<Direction> BikePlayer::headingFor(const EventKeyboard& key) const {
  const int code = key.getKey();
  const auto among = [code](const KeySet& keys) -> std::optional<Direction> {
    if (code == keys.left) {
      return LEFT;
    }
    if (code == keys.right) {
      return RIGHT;
    }
    if (code == keys.up) {
      return UP;
    }
    if (code == keys.down) {
      return DOWN;
    }
    return std::nullopt;
  };
  // Players 3 and 4 have no keys on the own terminal.
  const bool ownKeys = player == PLAYER1 || player == PLAYER2;
  const KeySet own = {leftKey, rightKey, upKey, downKey};
  if (seats == nullptr) {
    return ownKeys && key.getTerminal() == 0 ? among(own) : std::nullopt;
  }
  // The cast relies on Participant numbering the players as Player does.
  const std::optional<int> steerer = seats->steererOf(static_cast<Participant>(player));
  if (!steerer || key.getTerminal() != *steerer) {
    return std::nullopt;
  }
  if (*steerer == 0) {
    return ownKeys ? among(own) : std::nullopt;
  }
  // Without usable key codes from the joined terminal, the default settings apply. Both of its key
  // sets steer this bike, and a code found in both takes its heading from the first.
  const Settings joined = Settings::ofKeyCodes(GraphicsManager::getInstance().getTerminalKeys(*steerer))
                             .value_or(Settings());
  const KeySet first = {joined.key(Settings::PLAYER1_LEFT), joined.key(Settings::PLAYER1_RIGHT),
                        joined.key(Settings::PLAYER1_UP), joined.key(Settings::PLAYER1_DOWN)};
  const KeySet second = {joined.key(Settings::PLAYER2_LEFT), joined.key(Settings::PLAYER2_RIGHT),
                         joined.key(Settings::PLAYER2_UP), joined.key(Settings::PLAYER2_DOWN)};
  if (const std::optional<Direction> heading = among(first)) {
    return heading;
  }
  return among(second);
}

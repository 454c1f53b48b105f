/*
 * Edits a copy of the settings one row at a time and tells the caller, through the outcome of each
 * key press, whether to stay, go back or save. open() must come first: it loads the copy and
 * resets the selection, the wait and the message. After that press() either moves the selection,
 * changes the selected row's value, or starts a wait in which the next key becomes the new
 * binding. Nothing here writes a file; the edits stay in the copy until the caller acts on the
 * outcome.
 */
#include "Options.h"

#include <algorithm>

#include "KeyNames.h"

namespace {

constexpr int kEscape = 27;
constexpr int kOptionsKey = 'o';
// Enter as the terminal sends it without curses' translation of the carriage return,
// with it, and as the keypad's own key.
constexpr int kEnterKeys[] = {'\r', '\n', 343};

bool isEnter(int key) { return std::find(std::begin(kEnterKeys), std::end(kEnterKeys), key) != std::end(kEnterKeys); }

// The seats as a number, seat 1 its lowest bit, so that Left and Right step through
// every choice of them.
int seatsNumber(const std::array<bool, PARTICIPANT_COUNT>& seats) {
  int number = 0;
  for (std::size_t i = 0; i < seats.size(); ++i) {
    // Seats 1 and 3 on give 1 + 4 = 5; no seat on gives 0.
    number |= seats[i] ? 1 << i : 0;
  }
  return number;
}

// The inverse of seatsNumber: 5 switches on seats 1 and 3. Bits above the last seat are ignored.
std::array<bool, PARTICIPANT_COUNT> seatsOf(int number) {
  std::array<bool, PARTICIPANT_COUNT> seats = {};
  for (std::size_t i = 0; i < seats.size(); ++i) {
    seats[i] = (number >> i & 1) != 0;
  }
  return seats;
}

}  // namespace

void Options::open(const Settings& current, std::vector<std::string> fileFaults) {
  settings = current;
  faults = std::move(fileFaults);
  selected = 0;
  waiting = false;
  message.clear();
}

std::string Options::nameOfRow(int row) {
  switch (row) {
    case WALL_LENGTH_ROW:
      return "wall-length";
    case SEATS_ROW:
      return "seats";
    case COMPUTER_ROW:
      return "computer";
    case KEYBOARD_ROW:
      return "keyboard";
    default:
      // Every row without a case of its own is taken as a binding, so the row numbers of the
      // bindings must equal their Settings::Binding values.
      return Settings::nameOf(static_cast<Settings::Binding>(row));
  }
}

std::string Options::valueOfRow(int row) const {
  switch (row) {
    case WALL_LENGTH_ROW:
      return std::to_string(settings.getWallLength());
    case SEATS_ROW: {
      const std::string seats = Settings::seatsText(settings.getSeats());
      return seats.empty() ? "none" : seats;
    }
    case COMPUTER_ROW:
      return Settings::nameOf(settings.getComputer());
    case KEYBOARD_ROW:
      return Settings::nameOf(settings.getKeyboard());
    default:
      return settings.keyName(static_cast<Settings::Binding>(row));
  }
}

Options::Outcome Options::press(int key) {
  // The wait is checked before the switch, so that o or an arrow key can be offered as a binding,
  // and Escape ends just the wait, not the screen.
  if (waiting) {
    takeKey(key);
    return Outcome::STAY;
  }
  switch (key) {
    case kEscape:
      return Outcome::BACK;
    case kOptionsKey:
      return Outcome::SAVE;
    case keyNames::KEY_CODE_UP:
      selected = std::max(selected - 1, 0);
      message.clear();
      return Outcome::STAY;
    case keyNames::KEY_CODE_DOWN:
      selected = std::min(selected + 1, ROW_COUNT - 1);
      message.clear();
      return Outcome::STAY;
    case keyNames::KEY_CODE_LEFT:
      change(-1);
      return Outcome::STAY;
    case keyNames::KEY_CODE_RIGHT:
      change(1);
      return Outcome::STAY;
    default:
      break;
  }
  // Enter does nothing on the rows that Left and Right change, as they hold no key.
  if (isEnter(key) && selected < Settings::BINDING_COUNT) {
    waiting = true;
    message = "press the new key for " + nameOfRow(selected) + " (Escape keeps " + valueOfRow(selected) + ")";
  }
  return Outcome::STAY;
}

// While waiting, every key but Escape is the answer: a refused one leaves the key as it
// was, with the reason, and the screen waits no more.
void Options::takeKey(int key) {
  waiting = false;
  message.clear();
  if (key == kEscape) {
    return;
  }
  const auto binding = static_cast<Settings::Binding>(selected);
  const std::string name = keyNames::nameOf(key);
  // The refusal is checked before the name is used alone: a key without a name gets "that key"
  // here.
  if (const std::string why = Settings::refusal(binding, key); !why.empty()) {
    message = (name.empty() ? std::string("that key") : name) + " cannot be " + nameOfRow(selected) + ": " + why;
    return;
  }
  if (const std::optional<Settings::Binding> holder = settings.holderOf(key, binding)) {
    message = name + " is in use: it is the key of " + Settings::nameOf(*holder);
    return;
  }
  settings.setKey(binding, key);
}

void Options::change(int step) {
  message.clear();
  switch (selected) {
    case WALL_LENGTH_ROW:
      // The length stops at both ends, where the seats and the keyboard wrap around.
      settings.setWallLength(std::clamp(settings.getWallLength() + step, 0, Settings::MAX_WALL_LENGTH));
      break;
    case SEATS_ROW: {
      const int choices = 1 << PARTICIPANT_COUNT;
      // Adding choices before the remainder keeps it from going negative: with 16 choices, Left
      // from 0 gives (0 - 1 + 16) % 16 = 15, all seats on, and Right from 15 gives 0.
      settings.setSeats(seatsOf((seatsNumber(settings.getSeats()) + step + choices) % choices));
      break;
    }
    case COMPUTER_ROW:
      // With two values either direction is the same switch, so step is not used.
      settings.setComputer(settings.getComputer() == Settings::STANDARD ? Settings::HARD : Settings::STANDARD);
      break;
    case KEYBOARD_ROW: {
      constexpr int kLayouts = 3;
      const auto next = static_cast<Settings::Keyboard>((settings.getKeyboard() + step + kLayouts) % kLayouts);
      // The layout is tried on a copy, so a clash between its keys leaves the settings as they
      // were and just sets the message.
      Settings tried = settings;
      tried.setKeyboard(next);
      if (const std::optional<Settings::Binding> clash = tried.firstClash()) {
        message = std::string(Settings::nameOf(next)) + " would give " + tried.keyName(*clash) +
                  " to two settings: set " + Settings::nameOf(*clash) + " first";
        break;
      }
      settings = tried;
      break;
    }
    default:
      break;
  }
}

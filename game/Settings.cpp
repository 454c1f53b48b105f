/*
 * Holds one key code per binding and decides which codes a binding may have and which it answers
 * to. Each key has a flag telling whether it was set alone; setKeyboard fills in the keys without
 * it, so a change of layout leaves the player's own choices standing. The checks come in two
 * parts: refusal judges a key by itself, and holderOf and firstClash compare it with the other
 * bindings. The setters check nothing, so a caller asks refusal before setKey and looks for
 * clashes afterwards, as ofKeyCodes does.
 */
#include "Settings.h"

#include "KeyNames.h"

using keyNames::KEY_CODE_DOWN;
using keyNames::KEY_CODE_LEFT;
using keyNames::KEY_CODE_RIGHT;
using keyNames::KEY_CODE_UP;

namespace {

// In Binding order, as the rows of kLayoutKeys are: a new binding needs its place in both. A name
// left out here would be a null pointer for bindingNamed to compare with.
constexpr const char* kBindingNames[Settings::BINDING_COUNT] = {
    "player1.up",   "player1.left", "player1.down", "player1.right", "player2.up",
    "player2.left", "player2.down", "player2.right", "pause",        "quit"};
constexpr const char* kComputerNames[] = {"standard", "hard"};
constexpr const char* kKeyboardNames[] = {"qwerty", "azerty", "dvorak"};

// Each layout's keys, in Binding order. Player 2 keeps the keys that sit where w a s d
// sit on a QWERTY keyboard; on AZERTY q is one of them, so quitting moves to x. On
// Dvorak the places of w a s d carry , a o e, and q lies away from them.
constexpr int kLayoutKeys[][Settings::BINDING_COUNT] = {
    {KEY_CODE_UP, KEY_CODE_LEFT, KEY_CODE_DOWN, KEY_CODE_RIGHT, 'w', 'a', 's', 'd', 'p', 'q'},
    {KEY_CODE_UP, KEY_CODE_LEFT, KEY_CODE_DOWN, KEY_CODE_RIGHT, 'z', 'q', 's', 'd', 'p', 'x'},
    {KEY_CODE_UP, KEY_CODE_LEFT, KEY_CODE_DOWN, KEY_CODE_RIGHT, ',', 'a', 'o', 'e', 'p', 'q'},
};

bool isLetter(int key) { return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z'); }

int otherCase(int key) {
  if (key >= 'a' && key <= 'z') {
    return key - 'a' + 'A';
  }
  if (key >= 'A' && key <= 'Z') {
    return key - 'A' + 'a';
  }
  return key;
}

// Steering keys match exactly, so with w for player 2 a W does not steer, while q and Q both quit.
bool answersBothCases(Settings::Binding binding) { return binding == Settings::PAUSE || binding == Settings::QUIT; }

}  // namespace

// No key is set alone yet, so this fills every one of them; until then they are 0.
Settings::Settings() { setKeyboard(QWERTY); }

const char* Settings::nameOf(Binding binding) { return kBindingNames[static_cast<std::size_t>(binding)]; }

std::optional<Settings::Binding> Settings::bindingNamed(const std::string& name) {
  for (int i = 0; i < BINDING_COUNT; ++i) {
    if (name == kBindingNames[i]) {
      return static_cast<Binding>(i);
    }
  }
  return std::nullopt;
}

const char* Settings::nameOf(Computer value) { return kComputerNames[static_cast<std::size_t>(value)]; }

const char* Settings::nameOf(Keyboard layout) { return kKeyboardNames[static_cast<std::size_t>(layout)]; }

std::optional<Settings::Computer> Settings::computerNamed(const std::string& name) {
  for (const Computer value : {STANDARD, HARD}) {
    if (name == nameOf(value)) {
      return value;
    }
  }
  return std::nullopt;
}

std::optional<Settings::Keyboard> Settings::keyboardNamed(const std::string& name) {
  for (const Keyboard layout : {QWERTY, AZERTY, DVORAK}) {
    if (name == nameOf(layout)) {
      return layout;
    }
  }
  return std::nullopt;
}

int Settings::layoutKey(Keyboard layout, Binding binding) {
  return kLayoutKeys[static_cast<std::size_t>(layout)][static_cast<std::size_t>(binding)];
}

std::string Settings::refusal(Binding binding, int key) {
  // This test goes first, since the ones below assume a key that can be set: the arrows are told
  // from characters by lying above '~'.
  if (!keyNames::isSettable(key)) {
    return "not a key: one character, or Up, Down, Left or Right";
  }
  if (key >= '1' && key <= '4') {
    return "1 to 4 switch the seats";
  }
  if (answersBothCases(binding) && key > '~') {
    return "the arrows set the wall length in the menu";
  }
  if (binding == QUIT && (key == 'o' || key == 'O')) {
    return "o opens the options on the title";
  }
  return std::string();
}

void Settings::setKey(Binding binding, int key) {
  keys[static_cast<std::size_t>(binding)] = key;
  // Marked even when the key equals the layout's, so that it stays when the layout changes.
  setAlone[static_cast<std::size_t>(binding)] = true;
}

void Settings::clearKey(Binding binding) {
  keys[static_cast<std::size_t>(binding)] = layoutKey(keyboard, binding);
  setAlone[static_cast<std::size_t>(binding)] = false;
}

void Settings::setKeyboard(Keyboard layout) {
  keyboard = layout;
  for (int i = 0; i < BINDING_COUNT; ++i) {
    // With pause set alone to r, a change from QWERTY to AZERTY moves player 2's up to z and quit
    // to x but leaves pause on r. A key set alone may now equal one of the new layout's;
    // firstClash finds that.
    if (!setAlone[static_cast<std::size_t>(i)]) {
      keys[static_cast<std::size_t>(i)] = layoutKey(layout, static_cast<Binding>(i));
    }
  }
}

bool Settings::answers(Binding binding, int code) const {
  const int own = key(binding);
  return code == own || (answersBothCases(binding) && isLetter(own) && code == otherCase(own));
}

// Looks both ways because only pause and quit answer two cases. With QWERTY keys, Q for player 2's
// up clashes as quit answers Q; W for pause clashes as pause would answer w too, which is player
// 2's up.
std::optional<Settings::Binding> Settings::holderOf(int newKey, Binding except) const {
  for (int i = 0; i < BINDING_COUNT; ++i) {
    const auto other = static_cast<Binding>(i);
    if (other == except) {
      continue;
    }
    // Either one answering the other's key is a clash: q for player 2 and Q for quit.
    const bool clash = answers(other, newKey) ||
                       (answersBothCases(except) && isLetter(newKey) && answers(other, otherCase(newKey)));
    if (clash) {
      return other;
    }
  }
  return std::nullopt;
}

std::optional<Settings::Binding> Settings::firstClash() const {
  for (int i = 0; i < BINDING_COUNT; ++i) {
    const auto binding = static_cast<Binding>(i);
    // A clash shows from either side, so the lower binding is returned: with player 1's up set to
    // w on QWERTY that is PLAYER1_UP, not PLAYER2_UP.
    if (holderOf(key(binding), binding)) {
      return binding;
    }
  }
  return std::nullopt;
}

std::string Settings::keyName(Binding binding) const { return keyNames::nameOf(key(binding)); }

std::string Settings::steeringOf(int player) const {
  // The offsets rely on each player's four bindings standing together as up, left, down, right.
  // Arrows in other places are spelled out key by key.
  const int first = player == 0 ? PLAYER1_UP : PLAYER2_UP;
  const auto at = [&](int offset) { return key(static_cast<Binding>(first + offset)); };
  if (at(0) == KEY_CODE_UP && at(1) == KEY_CODE_LEFT && at(2) == KEY_CODE_DOWN && at(3) == KEY_CODE_RIGHT) {
    return "arrow keys";
  }
  std::string text;
  for (int offset = 0; offset < 4; ++offset) {
    text += (offset > 0 ? " " : "") + keyNames::nameOf(at(offset));
  }
  return text;
}

std::string Settings::seatsText(const std::array<bool, PARTICIPANT_COUNT>& on) {
  std::string text;
  for (std::size_t i = 0; i < on.size(); ++i) {
    if (on[i]) {
      text += (text.empty() ? "" : " ") + std::to_string(i + 1);
    }
  }
  return text;
}

std::vector<int> Settings::keyCodes() const { return std::vector<int>(keys.begin(), keys.end()); }

std::optional<Settings> Settings::ofKeyCodes(const std::vector<int>& codes) {
  if (codes.size() != static_cast<std::size_t>(BINDING_COUNT)) {
    return std::nullopt;
  }
  Settings sent;
  for (int i = 0; i < BINDING_COUNT; ++i) {
    const auto binding = static_cast<Binding>(i);
    if (!refusal(binding, codes[static_cast<std::size_t>(i)]).empty()) {
      return std::nullopt;
    }
    sent.setKey(binding, codes[static_cast<std::size_t>(i)]);
  }
  // Clashes are looked for once every code is in. Checked one at a time, w as player 1's up would
  // meet the default w of player 2, even if a later code moves that one.
  if (sent.firstClash()) {
    return std::nullopt;
  }
  return sent;
}

#ifndef QUAZOR_KEYNAMES_H
#define QUAZOR_KEYNAMES_H

// The keys a player may set, by the names the settings file and the screens give them:
// one printable character other than a blank, which is its own name ("w", "#", "X"), or
// one of the four arrows, "Up", "Down", "Left" and "Right". Codes are those of the
// keyboard events: the character's own, or the curses code of the arrow.

#include <optional>
#include <string>

namespace keyNames {

// The curses codes of the arrows.
inline constexpr int KEY_CODE_DOWN = 258;
inline constexpr int KEY_CODE_UP = 259;
inline constexpr int KEY_CODE_LEFT = 260;
inline constexpr int KEY_CODE_RIGHT = 261;

// The key a name stands for; nothing for any other text.
std::optional<int> keyOf(const std::string& name);
// The name of a key that can be set; empty for any other code.
std::string nameOf(int key);
// Whether the code is one of the keys that can be set.
bool isSettable(int key);

}  // namespace keyNames

#endif

#include "KeyNames.h"

namespace keyNames {

namespace {

struct Arrow {
  const char* name;
  int code;
};

constexpr Arrow kArrows[] = {
    {"Up", KEY_CODE_UP}, {"Down", KEY_CODE_DOWN}, {"Left", KEY_CODE_LEFT}, {"Right", KEY_CODE_RIGHT}};

// Printable ASCII without the blank, which the settings file could not tell from the
// blanks around a value.
bool isCharacterKey(int key) { return key > ' ' && key <= '~'; }

}  // namespace

std::optional<int> keyOf(const std::string& name) {
  if (name.size() == 1 && isCharacterKey(static_cast<unsigned char>(name[0]))) {
    return static_cast<unsigned char>(name[0]);
  }
  for (const Arrow& arrow : kArrows) {
    if (name == arrow.name) {
      return arrow.code;
    }
  }
  return std::nullopt;
}

std::string nameOf(int key) {
  if (isCharacterKey(key)) {
    return std::string(1, static_cast<char>(key));
  }
  for (const Arrow& arrow : kArrows) {
    if (key == arrow.code) {
      return arrow.name;
    }
  }
  return std::string();
}

bool isSettable(int key) { return !nameOf(key).empty(); }

}  // namespace keyNames

/*
 * Wraps curses' key codes and its input queue.
 */
#include "Keys.h"

#include <curses.h>

namespace keys {

int up() { return KEY_UP; }
int down() { return KEY_DOWN; }
int left() { return KEY_LEFT; }
int right() { return KEY_RIGHT; }

void queue(const std::vector<int>& keys) {
  // Last key first: ungetch stacks them, so {a, b} is read as a, then b.
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
    ungetch(*key);
  }
}

}  // namespace keys

#ifndef BRIMSTACK_EVENTKEYBOARD_H
#define BRIMSTACK_EVENTKEYBOARD_H

#include "Event.h"

namespace brimstack {

/// The tag of EventKeyboard, sent by the input manager.
inline constexpr const char* KEYBOARD_EVENT = "__keyboard__";

/// One key code exactly as curses reported it.
class EventKeyboard : public Event {
 public:
  EventKeyboard();

  /// The curses key code: a character, or KEY_UP and the like.
  ///@{
  void setKey(int key) { key_ = key; }
  int getKey() const { return key_; }
  ///@}

  /// The terminal it came from: 0 for the process's own, else the number that
  /// GraphicsManager::addTerminal returned.
  ///@{
  void setTerminal(int terminal) { terminal_ = terminal; }
  int getTerminal() const { return terminal_; }
  ///@}

 private:
  int terminal_ = 0;
  int key_ = 0;
};

}  // namespace brimstack

#endif

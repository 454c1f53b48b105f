#ifndef BRIMSTACK_EVENTMOUSE_H
#define BRIMSTACK_EVENTMOUSE_H

#include "Event.h"

namespace brimstack {

/// The tag of EventMouse, sent by the input manager.
inline constexpr const char* MOUSE_EVENT = "__mouse__";

/// What the mouse did: a click, or nothing yet.
enum MouseActionList : int { MOUSE_CLICK = 0, MOUSE_NO_ACTION = 4 };

/// A first-button click at a screen column and row (not a world position).
class EventMouse : public Event {
 public:
  EventMouse();

  /// What the mouse did.
  ///@{
  void setMouseAction(MouseActionList action) { action_ = action; }
  MouseActionList getMouseAction() const { return action_; }
  ///@}
  /// The screen column.
  ///@{
  void setMouseX(int x) { x_ = x; }
  int getMouseX() const { return x_; }
  ///@}
  /// The screen row.
  ///@{
  void setMouseY(int y) { y_ = y; }
  int getMouseY() const { return y_; }
  ///@}

  /// The terminal it came from: 0 for the process's own, else the number that
  /// GraphicsManager::addTerminal returned.
  ///@{
  void setTerminal(int terminal) { terminal_ = terminal; }
  int getTerminal() const { return terminal_; }
  ///@}

 private:
  int terminal_ = 0;
  MouseActionList action_ = MOUSE_NO_ACTION;
  int x_ = 0;
  int y_ = 0;
};

}  // namespace brimstack

#endif

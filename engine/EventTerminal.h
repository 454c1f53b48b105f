#ifndef BRIMSTACK_EVENTTERMINAL_H
#define BRIMSTACK_EVENTTERMINAL_H

#include "Event.h"

namespace brimstack {

/// The tag of EventTerminal, sent by the input manager.
inline constexpr const char* TERMINAL_EVENT = "__terminal__";

/// A joined terminal came or went: delivered at the input manager's next read after
/// GraphicsManager::addTerminal, and after the terminal was removed or dropped (it hung
/// up, its link closed, a write to it failed or it fell too far behind).
class EventTerminal : public Event {
 public:
  EventTerminal();
  /// An event about the terminal's number, saying whether it joined or left.
  EventTerminal(int terminal, bool joined);

  /// The terminal's number, as addTerminal returned it.
  ///@{
  void setTerminal(int terminal) { terminal_ = terminal; }
  int getTerminal() const { return terminal_; }
  ///@}
  /// True when the terminal joined, false when it left.
  ///@{
  void setJoined(bool joined) { joined_ = joined; }
  bool isJoined() const { return joined_; }
  ///@}

 private:
  int terminal_ = 0;
  bool joined_ = false;
};

}  // namespace brimstack

#endif

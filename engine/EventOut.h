#ifndef BRIMSTACK_EVENTOUT_H
#define BRIMSTACK_EVENTOUT_H

#include "Event.h"

namespace brimstack {

/// The tag of EventOut, sent by the world manager.
inline constexpr const char* OUT_EVENT = "__outofbounds__";

/// Which screen edge a moving object reached.
enum OutLocation : int { EDGE_TOP = 0, EDGE_LEFT = 1, EDGE_RIGHT = 2, EDGE_BOTTOM = 3, EDGE_NONE = 4 };

/// Sent by the world manager to an object whose move crossed an edge of the screen.
class EventOut : public Event {
 public:
  EventOut();

  /// The edge that was crossed.
  ///@{
  void setLoc(OutLocation location) { location_ = location; }
  OutLocation getLoc() const { return location_; }
  ///@}

 private:
  OutLocation location_ = EDGE_NONE;
};

}  // namespace brimstack

#endif

#ifndef BRIMSTACK_EVENTSTEP_H
#define BRIMSTACK_EVENTSTEP_H

#include "Event.h"

namespace brimstack {

/// The tag of EventStep, sent by the game manager.
inline constexpr const char* STEP_EVENT = "__step__";

/// Sent by the game loop to every interested object once per step.
class EventStep : public Event {
 public:
  EventStep();
};

}  // namespace brimstack

#endif

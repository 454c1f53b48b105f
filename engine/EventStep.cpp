/*
 * Tags step events, which carry no data besides the tag.
 */
#include "EventStep.h"

namespace brimstack {

EventStep::EventStep() { setType(STEP_EVENT); }

}  // namespace brimstack

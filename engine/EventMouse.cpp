/*
 * Tags mouse events, which start as MOUSE_NO_ACTION at column 0, row 0.
 */
#include "EventMouse.h"

namespace brimstack {

EventMouse::EventMouse() { setType(MOUSE_EVENT); }

}  // namespace brimstack

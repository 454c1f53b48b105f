/*
 * Tags key events, which start with key 0 from terminal 0.
 */
#include "EventKeyboard.h"

namespace brimstack {

EventKeyboard::EventKeyboard() { setType(KEYBOARD_EVENT); }

}  // namespace brimstack

#include "EventMouse.h"

EventMouse::EventMouse() { setType(MOUSE_EVENT); }

#include "EventKeyboard.h"

EventKeyboard::EventKeyboard() { setType(KEYBOARD_EVENT); }

#include "Event.h"

namespace {
constexpr const char* kUndefinedEvent = "__undefined__";
}

Event::Event() : type_(kUndefinedEvent) {}

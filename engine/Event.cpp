/*
 * Gives each new event a placeholder tag until setType replaces it.
 */
#include "Event.h"

namespace brimstack {

namespace {
constexpr const char* kUndefinedEvent = "__undefined__";
}

Event::Event() : type_(kUndefinedEvent) {}

}  // namespace brimstack

/*
 * Tags collision events; built without arguments, one holds null for both objects until they are
 * set.
 */
#include "EventCollision.h"

namespace brimstack {

EventCollision::EventCollision() { setType(COLLISION_EVENT); }

EventCollision::EventCollision(Object* obj1, Object* obj2, Position position)
    : position_(position), obj1_(obj1), obj2_(obj2) {
  setType(COLLISION_EVENT);
}

}  // namespace brimstack

#ifndef BRIMSTACK_EVENTCOLLISION_H
#define BRIMSTACK_EVENTCOLLISION_H

#include "Event.h"
#include "Position.h"

namespace brimstack {

class Object;

inline constexpr const char* COLLISION_EVENT = "__collision__";

/// obj1 was moving into position and met obj2. The event owns neither object.
class EventCollision : public Event {
 public:
  EventCollision();
  EventCollision(Object* obj1, Object* obj2, Position position);

  Object* getObj1() const { return obj1_; }
  void setObj1(Object* obj) { obj1_ = obj; }
  Object* getObj2() const { return obj2_; }
  void setObj2(Object* obj) { obj2_ = obj; }
  Position getPosition() const { return position_; }
  void setPosition(Position position) { position_ = position; }

 private:
  Position position_;
  Object* obj1_ = nullptr;
  Object* obj2_ = nullptr;
};

}  // namespace brimstack

#endif

#ifndef BRIMSTACK_EVENTCOLLISION_H
#define BRIMSTACK_EVENTCOLLISION_H

#include "Event.h"
#include "Position.h"

namespace brimstack {

class Object;

/// The tag of EventCollision, sent to both objects of a collision.
inline constexpr const char* COLLISION_EVENT = "__collision__";

/// obj1 was moving into position and met obj2. The event owns neither object.
class EventCollision : public Event {
 public:
  EventCollision();
  /// obj1 met obj2 on its way into position.
  EventCollision(Object* obj1, Object* obj2, Position position);

  /// The moving object.
  ///@{
  Object* getObj1() const { return obj1_; }
  void setObj1(Object* obj) { obj1_ = obj; }
  ///@}
  /// The object it met.
  ///@{
  Object* getObj2() const { return obj2_; }
  void setObj2(Object* obj) { obj2_ = obj; }
  ///@}
  /// Where the moving object was going.
  ///@{
  Position getPosition() const { return position_; }
  void setPosition(Position position) { position_ = position; }
  ///@}

 private:
  Position position_;
  Object* obj1_ = nullptr;
  Object* obj2_ = nullptr;
};

}  // namespace brimstack

#endif

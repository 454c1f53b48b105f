#ifndef BRIMSTACK_MANAGER_H
#define BRIMSTACK_MANAGER_H

#include <string>

#include "DeferredObjectList.h"

namespace brimstack {

class Event;
class Object;

/// The most event types one manager keeps interests for.
inline constexpr int MAX_EVENTS = 100;

/// Base of the engine's singleton managers: a started flag and an event-interest
/// registry of up to MAX_EVENTS event types, each with the objects that registered for
/// it in registration order. The registry owns no object; objects withdraw themselves
/// before they are destroyed.
class Manager {
 public:
  Manager();
  virtual ~Manager();
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  /// Whether objects may register for the event type here; the base accepts every type.
  virtual bool isValid(std::string eventType) const;
  /// Sets the started flag; 0, or -1 where a manager could not start.
  virtual int startUp();
  /// Clears the started flag; 0.
  virtual int shutDown();
  /// Whether startUp has run and shutDown has not since.
  bool isStarted() const { return started_; }

  /// 0 when registered; -1 for a null object, when isValid refuses the type, or when the
  /// table or the type's list is full.
  int registerInterest(Object* object, std::string eventType);
  /// Withdraws the object from the type's list, and the type once its list is empty;
  /// always 0, also when nothing was registered.
  int unregisterInterest(Object* object, std::string eventType);
  /// Calls eventHandler of every object registered for the event's type, walking the
  /// live list so that objects registered during the delivery receive it too. Frozen
  /// objects are passed over.
  void onEvent(Event* event);

 protected:
  /// For subclasses' startUp and shutDown.
  void setStarted(bool started) { started_ = started; }

 private:
  // The slot holding the type, or -1.
  int slotOf(const std::string& eventType) const;

  int eventCount_ = 0;
  std::string eventTypes_[MAX_EVENTS];
  // Withdrawals wait until the list is read again: a deletion pass withdraws thousands
  // of walls from the step event's list, and one pass over it takes them all out.
  DeferredObjectList interested_[MAX_EVENTS];
  bool started_ = false;
};

}  // namespace brimstack

#endif

#include "Manager.h"

#include "Event.h"
#include "LogManager.h"
#include "Object.h"

namespace brimstack {

Manager::Manager() { Manager::startUp(); }

Manager::~Manager() { Manager::shutDown(); }

bool Manager::isValid(std::string) const { return true; }

int Manager::startUp() {
  started_ = true;
  return 0;
}

int Manager::shutDown() {
  started_ = false;
  return 0;
}

int Manager::registerInterest(Object* object, std::string eventType) {
  LogManager& log = LogManager::getInstance();
  if (object == nullptr) {
    log.log("Manager::registerInterest()", "null object refused");
    return -1;
  }
  log.log("Manager::registerInterest()", "tracking... %s %s", object->getType().c_str(), eventType.c_str());
  if (!isValid(eventType)) {
    return -1;
  }
  for (int slot = 0; slot < eventCount_; ++slot) {
    if (eventTypes_[slot] == eventType) {
      const bool added = interested_[slot].edit().insert(object);
      log.log("Manager::registerInterest()", "equal. eventlistCount = %i", eventCount_);
      return added ? 0 : -1;
    }
  }
  log.log("Manager::registerInterest()", "tracking2...");
  if (eventCount_ >= MAX_EVENTS) {
    return -1;
  }
  eventTypes_[eventCount_] = eventType;
  interested_[eventCount_].edit().insert(object);
  ++eventCount_;
  log.log("Manager::registerInterest()", "added new eventtype eventCount = %i", eventCount_);
  return 0;
}

int Manager::unregisterInterest(Object* object, std::string eventType) {
  LogManager& log = LogManager::getInstance();
  log.log("Manager::unregisterInterest()", "KILLING!!! %i %s", eventCount_, eventType.c_str());
  int matched = -1;
  for (int slot = 0; slot < eventCount_; ++slot) {
    log.log("Manager::unregisterInterset()", "comparing %s", eventTypes_[slot].c_str());
    if (eventTypes_[slot] == eventType) {
      log.log("Manager::unregisterInterest()", "removing obj");
      interested_[slot].removeLater(object);
      matched = slot;
    }
  }
  if (matched < 0 || !interested_[matched].isEmpty()) {
    return 0;
  }
  for (int slot = matched; slot < eventCount_ - 1; ++slot) {
    eventTypes_[slot] = eventTypes_[slot + 1];
    interested_[slot] = interested_[slot + 1];
  }
  --eventCount_;
  eventTypes_[eventCount_].clear();
  interested_[eventCount_].clear();
  return 0;
}

int Manager::slotOf(const std::string& eventType) const {
  for (int slot = 0; slot < eventCount_; ++slot) {
    if (eventTypes_[slot] == eventType) {
      return slot;
    }
  }
  return -1;
}

void Manager::onEvent(Event* event) {
  const std::string type = event->getType();
  int slot = slotOf(type);
  LogManager& log = LogManager::getInstance();
  // The walk reads the live list by index, so that objects registered during the
  // delivery receive it too. A handler may withdraw interests: when that removes a type
  // in a slot before this one, the slots move down under the walk, so after every
  // handler the type's slot is found again and the walk goes on from the same index.
  // When the handler removes this type itself (its last object withdrew), the delivery
  // ends: the list that moved into its slot is another type's.
  for (int index = 0; slot >= 0 && index < interested_[slot].list().getCount(); ++index) {
    Object* const object = interested_[slot].list().at(index);
    if (object == nullptr) {
      log.log("Manager::onEvent()", "OBJECT WAS NULL");
      continue;
    }
    if (object->isFrozen()) {
      continue;
    }
    const int uid = static_cast<int>(object->getUID());
    log.log("Manager::onEvent()", "uid = %i", uid);
    log.log("Manager::onEvent()", "%s calling on event %i", type.c_str(), uid);
    log.log("Manager::onEvent()", "OBJECT TYPE = %s", object->getType().c_str());
    object->eventHandler(event);
    if (slot >= eventCount_ || eventTypes_[slot] != type) {
      slot = slotOf(type);
    }
  }
}

}  // namespace brimstack

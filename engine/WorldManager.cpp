#include "WorldManager.h"

#include "EventCollision.h"
#include "EventOut.h"
#include "GameManager.h"
#include "GraphicsManager.h"
#include "LogManager.h"
#include "Object.h"
#include "Utility.h"

namespace brimstack {

namespace {

// Set while the instance exists, so that other managers' teardown can find it without
// creating it.
WorldManager* liveWorld = nullptr;

void tell(Object* object, Event* event) {
  if (!object->isFrozen()) {
    object->eventHandler(event);
  }
}

}  // namespace

WorldManager& WorldManager::getInstance() {
  static WorldManager instance;
  return instance;
}

void WorldManager::shutDownIfAlive() {
  if (liveWorld != nullptr) {
    liveWorld->shutDown();
  }
}

// The game manager (and with it the log) is created first so that it outlives the
// world: the objects deleted at shutdown log and withdraw their step interests.
WorldManager::WorldManager() {
  GameManager::getInstance();
  startUp();
  liveWorld = this;
}

WorldManager::~WorldManager() {
  WorldManager::shutDown();
  liveWorld = nullptr;
}

int WorldManager::startUp() {
  setStarted(true);
  return 0;
}

int WorldManager::shutDown() {
  if (!isStarted()) {
    return 0;
  }
  setStarted(false);
  LogManager::getInstance().log("LogManager::shutDown()", "World is shutting down...");
  const ObjectList& objects = objects_.list();
  for (ObjectListIterator it(&objects); !it.isDone(); it.next()) {
    markForDelete(it.currentItem());
  }
  objects_.clear();
  executeMarkedForDelete();
  return 0;
}

// A null object is refused by the operations that take one: there is nothing to log
// its uid for, and a null entry in a list would be dereferenced by every walk.
bool WorldManager::insertObject(Object* object) {
  if (object == nullptr) {
    LogManager::getInstance().log("WorldManager::insertObject()", "null object refused");
    return false;
  }
  LogManager::getInstance().log("WorldManager::insertObject()", "inserting object uid = %li",
                                static_cast<long>(object->getUID()));
  return objects_.edit().insert(object);
}

bool WorldManager::removeObject(Object* object) {
  if (object == nullptr) {
    LogManager::getInstance().log("WorldManager::removeObject()", "null object refused");
    return false;
  }
  LogManager::getInstance().log("WorldManager::removeObject()", "removing object uid = %li",
                                static_cast<long>(object->getUID()));
  if (deleting_) {
    objects_.removeLater(object);
  } else {
    objects_.edit().remove(object);
  }
  return true;
}

void WorldManager::markForDelete(Object* object) {
  if (object == nullptr) {
    LogManager::getInstance().log("WorldManager::markForDelete()", "null object refused");
    return;
  }
  LogManager::getInstance().log("WorldManager::markForDelete()", "Marking object uid = %li for delete",
                                static_cast<long>(object->getUID()));
  if (object->markedForDelete_) {
    return;
  }
  object->markedForDelete_ = true;
  if (!marked_.insert(object)) {
    overflow_.push_back(object);
  }
}

void WorldManager::executeMarkedForDelete() {
  // The walk reads the live list: destructors that mark further objects (a bike marks
  // its trail) get those deleted by this same walk. Marks that found the list full are
  // taken in for another walk, until nothing marked is left. The deleted objects'
  // removals from the world's list wait until the list is read again (as the interest
  // lists' do), so that deleting k objects does not shift the list k times.
  const bool outer = !deleting_;
  deleting_ = true;
  while (!marked_.isEmpty()) {
    for (ObjectListIterator it(&marked_); !it.isDone(); it.next()) {
      if (Object* const object = it.currentItem()) {
        delete object;
      }
    }
    marked_.clear();
    std::vector<Object*> waiting;
    waiting.swap(overflow_);
    for (Object* object : waiting) {
      if (!marked_.insert(object)) {
        overflow_.push_back(object);
      }
    }
  }
  if (outer) {
    deleting_ = false;
  }
  LogManager::getInstance().log("WorldManager::executeMarkedForDelete", "Number of update objs : %i",
                                objects_.list().getCount());
}

void WorldManager::update() {
  executeMarkedForDelete();
  // The live list again: objects created while others move (the walls a bike leaves)
  // are reached by the same walk.
  const ObjectList& objects = objects_.list();
  for (ObjectListIterator it(&objects); !it.isDone(); it.next()) {
    Object* const object = it.currentItem();
    // Passed over before its velocity is read, so that its step countdowns stand still.
    if (object->isFrozen()) {
      continue;
    }
    const int dx = object->getVelXStep();
    const int dy = object->getVelYStep();
    if (dx != 0 || dy != 0) {
      // A target beyond the int range stops at the limit.
      const Position at = object->getPosition();
      moveObject(object, Position(saturateToInt(static_cast<long long>(at.getX()) + dx),
                                  saturateToInt(static_cast<long long>(at.getY()) + dy)));
    }
  }
}

void WorldManager::draw() {
  const ObjectList& objects = objects_.list();
  for (int altitude = 0; altitude <= MAX_ALTITUDE; ++altitude) {
    for (ObjectListIterator it(&objects); !it.isDone(); it.next()) {
      Object* const object = it.currentItem();
      if (object->getAltitude() == altitude) {
        object->draw();
      }
    }
  }
}

ObjectList WorldManager::isCollision(Object* mover, Position where) const {
  ObjectList colliders;
  if (mover == nullptr) {
    LogManager::getInstance().log("WorldManager::isCollision()", "null object refused");
    return colliders;
  }
  Box placed = mover->getBox();
  placed.setCorner(where);
  const Utility& utility = Utility::getInstance();
  const ObjectList& objects = objects_.list();
  for (ObjectListIterator it(&objects); !it.isDone(); it.next()) {
    Object* const other = it.currentItem();
    if (other != mover && other->isSolid() && utility.boxIntersectsBox(placed, other->getBox())) {
      colliders.insert(other);
    }
  }
  return colliders;
}

int WorldManager::moveObject(Object* mover, Position where) {
  LogManager& log = LogManager::getInstance();
  if (mover == nullptr) {
    log.log("WorldManager::moveObject()", "null object refused");
    return -1;
  }
  if (mover->isSolid()) {
    const ObjectList colliders = isCollision(mover, where);
    bool refused = false;
    for (ObjectListIterator it(&colliders); !it.isDone(); it.next()) {
      Object* const other = it.currentItem();
      EventCollision collision(mover, other, where);
      tell(mover, &collision);
      tell(other, &collision);
      if (mover->getSolidState() == BLOCKING && other->getSolidState() == BLOCKING) {
        refused = true;
      }
    }
    if (refused) {
      log.log("WorldManager::moveObject()", "do not allow movement");
      return -1;
    }
  }
  const Position old = mover->getPosition();
  const GraphicsManager& graphics = GraphicsManager::getInstance();
  const int maxX = graphics.getHorizontal() - 1;
  const int maxY = graphics.getVertical() - 1;
  log.log("WorldManager:;moveObject()", "moved object %i", static_cast<int>(mover->getUID()));
  mover->setPosition(where);

  const auto sendEdge = [mover](OutLocation location) {
    EventOut out;
    out.setLoc(location);
    tell(mover, &out);
  };
  if (old.getX() > 0 && where.getX() <= 0) {
    sendEdge(EDGE_LEFT);
  }
  if (old.getX() <= maxX && where.getX() > maxX) {
    sendEdge(EDGE_RIGHT);
  }
  if (old.getY() > 0 && where.getY() <= 0) {
    sendEdge(EDGE_TOP);
  }
  if (old.getY() <= maxY && where.getY() > maxY) {
    sendEdge(EDGE_BOTTOM);
  }
  return 0;
}

void WorldManager::centerViewFor(Position position) {
  view_.setCorner(Position(saturateToInt(static_cast<long long>(position.getX()) - view_.getHorizontal() / 2),
                           saturateToInt(static_cast<long long>(position.getY()) - view_.getVertical() / 2)));
}

}  // namespace brimstack

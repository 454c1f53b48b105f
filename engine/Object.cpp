#include "Object.h"

#include <climits>
#include <cmath>

#include "EventKeyboard.h"
#include "EventMouse.h"
#include "EventStep.h"
#include "EventTerminal.h"
#include "GameManager.h"
#include "GraphicsManager.h"
#include "InputManager.h"
#include "LogManager.h"
#include "ResourceManager.h"
#include "Sprite.h"
#include "WorldManager.h"

namespace brimstack {

namespace {

std::int64_t nextUid = 0;

enum class Route { GAME, INPUT, WORLD };

Route routeOf(const std::string& eventType) {
  if (eventType == STEP_EVENT) {
    return Route::GAME;
  }
  if (eventType == KEYBOARD_EVENT || eventType == MOUSE_EVENT || eventType == TERMINAL_EVENT) {
    return Route::INPUT;
  }
  return Route::WORLD;
}

Manager& managerFor(Route route) {
  switch (route) {
    case Route::GAME:
      return GameManager::getInstance();
    case Route::INPUT:
      return InputManager::getInstance();
    case Route::WORLD:
      break;
  }
  return WorldManager::getInstance();
}

// The countdown turns a fractional velocity into whole cells: it loses |velocity| per
// step, and each time it reaches zero or below the object moves by the whole cells
// passed and the countdown is refilled into (0, 1]. A step of 2^31 cells or more
// saturates at the int limit; a NaN velocity moves nothing and leaves the countdown.
int velocityStep(float velocity, float& countdown) {
  if (velocity == 0 || std::isnan(velocity)) {
    return 0;
  }
  countdown -= std::fabs(velocity);
  if (countdown > 0) {
    return 0;
  }
  const double cells = std::floor(1 - countdown);
  countdown = std::fmod(countdown, 1.0F) + 1;
  // An infinite velocity leaves no fraction to carry over.
  if (!std::isfinite(countdown)) {
    countdown = 1;
  }
  const double signedCells = velocity > 0 ? cells : -cells;
  return signedCells >= INT_MAX ? INT_MAX : (signedCells <= INT_MIN ? INT_MIN : static_cast<int>(signedCells));
}

}  // namespace

Object::Object() : type_("undefined"), uid_(nextUid++) {
  WorldManager& world = WorldManager::getInstance();
  setSolidState(BLOCKING);
  LogManager::getInstance().log("Object::Object()", "created new object uid = %li", static_cast<long>(uid_));
  // A full world cannot hold the object: it would never be moved, drawn or deleted, and
  // its memory would be lost. It is deleted at the next update instead.
  if (!world.insertObject(this)) {
    world.markForDelete(this);
  }
}

Object::~Object() {
  LogManager& log = LogManager::getInstance();
  log.log("Object::~Object()", "removing object uid = %li ", static_cast<long>(uid_));
  log.log("Object::~Object()", "interested events %i", eventCount_);
  // Withdrawing removes the tag from the list, so the tags are taken from a copy.
  const std::vector<std::string> held = eventTypes_;
  for (const std::string& tag : held) {
    log.log("Object::~Object()", "removing interst in %s", tag.c_str());
    unregisterInterest(tag);
  }
  WorldManager::getInstance().removeObject(this);
}

void Object::setPosition(Position position) {
  position_ = position;
  box_.setCorner(position);
}

int Object::getVelXStep() { return velocityStep(velX_, velXCountdown_); }

int Object::getVelYStep() { return velocityStep(velY_, velYCountdown_); }

int Object::setSolidState(Solidness solidness) {
  solidness_ = solidness;
  return 0;
}

void Object::setSprite(Sprite* sprite, bool) {
  if (sprite == nullptr) {
    return;
  }
  sprite_ = sprite;
  box_.setHorizontal(sprite->getWidth());
  box_.setVertical(sprite->getHeight());
}

void Object::setUpSprite(std::string label, bool centered) {
  setSprite(ResourceManager::getInstance().getSprite(label), true);
  setCentered(centered);
}

int Object::registerInterest(std::string eventType) {
  if (eventCount_ >= MAX_OBJ_EVENTS) {
    return -1;
  }
  LogManager& log = LogManager::getInstance();
  const int uid = static_cast<int>(uid_);
  log.log("Object::registerInterest()", "registering uid %i in %s", uid, eventType.c_str());
  const Route route = routeOf(eventType);
  if (route == Route::INPUT) {
    log.log("Object::registerInterest()", "\tINPUT EVENT");
  } else if (route == Route::WORLD) {
    log.log("Object::registerInterest()", "\tUNKNOWN EVENT %s", eventType.c_str());
  }
  // A tag the manager refused is not held: the object's tags are what the managers hold.
  if (managerFor(route).registerInterest(this, eventType) != 0) {
    return -1;
  }
  eventTypes_.push_back(eventType);
  log.log("Object::registerInterest()", "\t uid = %i has %i eventCount", uid, eventCount_);
  ++eventCount_;
  return 0;
}

int Object::unregisterInterest(std::string eventType) {
  LogManager& log = LogManager::getInstance();
  log.log("Object::unregisterInterest()", "start %s", eventType.c_str());
  int found = -1;
  for (int i = 0; i < eventCount_; ++i) {
    log.log("Object::unregisterInterest()", "compare %s", eventTypes_[i].c_str());
    if (eventTypes_[i] == eventType) {
      found = i;
    }
  }
  if (found < 0) {
    return -1;
  }
  const Route route = routeOf(eventType);
  switch (route) {
    case Route::INPUT:
      log.log("Object::unregisterInterest()", "sending unreg to inputmanager");
      break;
    case Route::GAME:
      log.log("Object::unregisterInterest()", "sending unreg to gamemanager");
      break;
    case Route::WORLD:
      log.log("Object::unregisterInterest()", "sending unreg to worldmanager");
      break;
  }
  managerFor(route).unregisterInterest(this, eventType);
  eventTypes_.erase(eventTypes_.begin() + found);
  --eventCount_;
  return 0;
}

int Object::eventHandler(Event*) { return 1; }

void Object::draw() {
  if (sprite_ == nullptr) {
    return;
  }
  LogManager& log = LogManager::getInstance();
  log.log("Object::draw()", "drawTime");
  int index = spriteIndex_;
  log.log("Object::draw()", "x = %i y = %i :: index = %i", position_.getX(), position_.getY(), index);
  GraphicsManager::getInstance().drawFrame(position_, sprite_->getFrame(index), centered_, sprite_->getColor());
  if (spriteSlowDown_ == 0 || frozen_) {
    return;
  }
  int count = spriteSlowDownCount_ + 1;
  if (count >= spriteSlowDown_) {
    count = 0;
    ++index;
    if (index >= sprite_->getFrameCount()) {
      index = 0;
    }
  }
  spriteSlowDownCount_ = count;
  spriteIndex_ = index;
}

}  // namespace brimstack

#ifndef BRIMSTACK_OBJECT_H
#define BRIMSTACK_OBJECT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Box.h"
#include "Position.h"

namespace brimstack {

class Event;
class Sprite;

/// The most event tags one object registers for.
inline constexpr int MAX_OBJ_EVENTS = 100;

/// How an object meets others: two BLOCKING objects stop each other, a PASSABLE one
/// collides but lets the mover through, an INTANGIBLE one never collides.
enum Solidness : int { BLOCKING = 0, PASSABLE = 1, INTANGIBLE = 2 };

/// Base of everything in the world. An object enters the world manager when it is
/// constructed and must be created on the heap: only the world deletes objects, at a safe
/// point after they were marked (WorldManager::markForDelete). Its velocities are
/// fractions of a cell per step, turned into whole-cell moves by step countdowns. A
/// frozen object keeps its place in the world and is drawn as it stands, but is not
/// moved, receives no events and does not animate, until it is thawed: it then goes on
/// exactly where it stopped.
class Object {
 public:
  Object();
  /// Withdraws every event interest, then leaves the world.
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// A number no other object of this run has.
  std::int64_t getUID() const { return uid_; }
  /// A name of the game's choosing, such as "Bike".
  ///@{
  void setType(std::string type) { type_ = std::move(type); }
  std::string getType() const { return type_; }
  ///@}
  /// Compares without copying the type, and inline: walks over the world ask it of
  /// thousands of objects.
  bool isType(std::string_view type) const { return std::string_view(type_) == type; }

  /// The world position; setting it moves the box's corner too, without a collision
  /// test (see WorldManager::moveObject).
  ///@{
  virtual void setPosition(Position position);
  Position getPosition() const { return position_; }
  ///@}
  /// The cells it takes up, in world positions.
  ///@{
  void setBox(Box box) { box_ = box; }
  Box getBox() const { return box_; }
  ///@}

  /// The drawing layer, 0 to MAX_ALTITUDE; higher layers are drawn over lower ones.
  ///@{
  void setAltitude(int altitude) { altitude_ = altitude; }
  int getAltitude() const { return altitude_; }
  ///@}
  /// The velocities, in cells per step along x and y.
  ///@{
  void setVelX(float velocity) { velX_ = velocity; }
  float getVelX() const { return velX_; }
  void setVelY(float velocity) { velY_ = velocity; }
  float getVelY() const { return velY_; }
  ///@}
  /// Whole cells to move along the axis in this step, signed, saturated at the int
  /// limits; 0 for a NaN velocity. Called once per step.
  ///@{
  int getVelXStep();
  int getVelYStep();
  ///@}

  /// How it meets other objects; setting returns 0.
  ///@{
  int setSolidState(Solidness solidness);
  Solidness getSolidState() const { return solidness_; }
  ///@}
  /// True for BLOCKING and PASSABLE.
  bool isSolid() const { return solidness_ == BLOCKING || solidness_ == PASSABLE; }

  /// Whether it is frozen (see above).
  ///@{
  void setFrozen(bool frozen) { frozen_ = frozen; }
  bool isFrozen() const { return frozen_; }
  ///@}

  /// The box takes the sprite's size; a null sprite leaves the object without one.
  void setSprite(Sprite* sprite, bool setBox);
  /// The sprite, or null.
  Sprite* getSprite() const { return sprite_; }
  /// Looks the sprite up by label; an unknown label leaves the current sprite.
  void setUpSprite(std::string label, bool centered);
  /// Whether the sprite is drawn centred on the position rather than from it.
  ///@{
  void setCentered(bool centered) { centered_ = centered; }
  bool isCentered() const { return centered_; }
  ///@}
  /// The frame drawn next.
  ///@{
  void setSpriteIndex(int index) { spriteIndex_ = index; }
  int getSpriteIndex() const { return spriteIndex_; }
  ///@}
  /// Steps per animation frame; 0 stops the animation.
  ///@{
  void setSpriteSlowDown(int slowDown) { spriteSlowDown_ = slowDown; }
  int getSpriteSlowDown() const { return spriteSlowDown_; }
  ///@}
  /// Steps shown of the current frame so far.
  ///@{
  void setSpriteSlowDownCount(int count) { spriteSlowDownCount_ = count; }
  int getSpriteSlowDownCount() const { return spriteSlowDownCount_; }
  ///@}

  /// 0, or -1 when the object already holds MAX_OBJ_EVENTS tags or the manager refused
  /// the registration; a refused tag is not held.
  int registerInterest(std::string eventType);
  /// 0, or -1 when the object holds no such tag.
  int unregisterInterest(std::string eventType);
  /// The tags it holds.
  int getEventCount() const { return eventCount_; }

  /// Handles an event it registered for: 1 when handled, 0 when ignored. The base does
  /// nothing and returns 1.
  virtual int eventHandler(Event* event);
  /// Draws the current sprite frame and advances the animation; without a sprite it
  /// draws nothing.
  virtual void draw();

 private:
  // Sets and reads markedForDelete_, so that marking an object costs the same however
  // many are marked.
  friend class WorldManager;

  std::string type_;
  Position position_;
  std::int64_t uid_;
  int altitude_ = 0;
  float velX_ = 0;
  float velY_ = 0;
  float velXCountdown_ = 0;
  float velYCountdown_ = 0;
  Sprite* sprite_ = nullptr;
  bool centered_ = true;
  int spriteIndex_ = 0;
  int spriteSlowDown_ = 1;
  int spriteSlowDownCount_ = 0;
  Box box_;
  Solidness solidness_ = BLOCKING;
  bool frozen_ = false;
  // Set by WorldManager::markForDelete; the object is deleted with the mark on.
  bool markedForDelete_ = false;
  int eventCount_ = 0;
  // At most MAX_OBJ_EVENTS tags. Held in a vector rather than a fixed array of that many
  // strings: objects stay small (a wall holds one tag), so the world's walks over
  // thousands of objects stay in the cache.
  std::vector<std::string> eventTypes_;
};

}  // namespace brimstack

#endif

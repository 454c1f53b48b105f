#ifndef BRIMSTACK_WORLDMANAGER_H
#define BRIMSTACK_WORLDMANAGER_H

#include <vector>

#include "Box.h"
#include "DeferredObjectList.h"
#include "Manager.h"
#include "ObjectList.h"
#include "Position.h"

namespace brimstack {

/// Objects are drawn from altitude 0 up to this one, the highest.
inline constexpr int MAX_ALTITUDE = 4;

/// Owns every game object: keeps them in insertion order, moves them by their velocities,
/// draws them by altitude, and is the only place that deletes them. Deletion is deferred:
/// code that wants an object gone marks it, and the marked objects are deleted at the
/// start of the next update, never while objects are being moved or drawn. It also keeps
/// the registry for every event tag that is not the step or an input tag.
class WorldManager : public Manager {
 public:
  /// The one world manager, created at the first call.
  static WorldManager& getInstance();
  /// Shuts the world down if it exists and has not shut down yet, without creating it.
  static void shutDownIfAlive();

  int startUp() override;
  /// Deletes every object. A second call does nothing.
  int shutDown() override;

  /// False for a null object or a full world.
  bool insertObject(Object* object);
  /// False for a null object; true otherwise, also when the object was not in the world.
  bool removeObject(Object* object);
  /// A snapshot of all objects.
  ObjectList getAllObjects() const { return objects_.list(); }
  /// The live list, for walks that change nothing in the world.
  const ObjectList& peekAllObjects() const { return objects_.list(); }
  /// A null object is refused.
  void markForDelete(Object* object);
  /// Deletes every marked object now, including those marked by the deletions.
  void executeMarkedForDelete();
  /// Deletes the marked objects, then moves every object that is not frozen.
  void update();
  /// Draws every object, altitude by altitude from 0 to MAX_ALTITUDE.
  void draw();

  /// The extent of the world, in world positions; start-up sizes it to the screen.
  ///@{
  Box getBoundry() const { return boundary_; }
  void setBoundry(Box boundary) { boundary_ = boundary; }
  ///@}
  /// The part of the world the screen shows, in world positions.
  ///@{
  Box getView() const { return view_; }
  void setView(Box view) { view_ = view; }
  ///@}

  /// The solid objects other than the mover whose boxes touch the mover's box placed at
  /// where; none for a null mover.
  ObjectList isCollision(Object* mover, Position where) const;
  /// 0 when the object now stands at where, -1 when a blocking object refused the move
  /// or the mover is null. A frozen object still blocks, but is told nothing of a
  /// collision or of leaving the screen.
  int moveObject(Object* mover, Position where);
  /// Moves the view so that position is at its centre, saturated at the int limits; the
  /// view may go past the boundary.
  void centerViewFor(Position position);

 private:
  WorldManager();
  ~WorldManager() override;

  // During a deletion pass the objects' removals from this list wait, to be carried out
  // together when the list is next read (see DeferredObjectList); outside one each is
  // carried out at once, under any walk of the list that may be going on.
  DeferredObjectList objects_;
  // Each object at most once: an object knows whether it is marked.
  ObjectList marked_;
  // Marks that found marked_ full. A full world plus the objects it refused can need
  // more marks than one list holds, and a lost mark would leave an object in the world
  // after the objects it points at (a wall's bike) are gone.
  std::vector<Object*> overflow_;
  // Set while executeMarkedForDelete deletes.
  bool deleting_ = false;
  Box boundary_;
  Box view_;
};

}  // namespace brimstack

#endif

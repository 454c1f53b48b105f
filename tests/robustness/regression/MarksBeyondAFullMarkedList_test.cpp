// A full world plus the objects it refused can hold more marks for deletion than one
// object list has room for. Every mark must still be honoured: an object left behind
// keeps pointing at objects that are gone (a wall at its bike), which in play read
// freed memory when the walls were drawn after a match on a one-cell terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Harness.h"
#include <brimstack/Object.h>
#include <brimstack/ObjectList.h>
#include <brimstack/WorldManager.h>

using namespace brimstack;

namespace {

using harness::Counted;

// Marks its children as it goes, as a bike marks its trail.
class Parent : public Counted {
 public:
  explicit Parent(int& destroyed) : Counted(destroyed) {}
  ~Parent() override {
    for (Object* child : children) {
      WorldManager::getInstance().markForDelete(child);
    }
  }
  std::vector<Object*> children;
};

constexpr int kRefused = 3;

void markEverything(WorldManager& world) {
  const ObjectList all = world.getAllObjects();
  for (ObjectListIterator it(&all); !it.isDone(); it.next()) {
    world.markForDelete(it.currentItem());
  }
}

TEST(MarksBeyondAFullMarkedList, AFullWorldAndTheObjectsItRefusedAreAllDeletedAtTheNextUpdate) {
  WorldManager& world = WorldManager::getInstance();
  int destroyed = 0;
  for (int i = 0; i < MAX_OBJECTS; ++i) {
    new Counted(destroyed);
  }
  // Refused by the full world, and marked by it at once.
  for (int i = 0; i < kRefused; ++i) {
    new Counted(destroyed);
  }
  markEverything(world);

  world.update();
  EXPECT_EQ(destroyed, MAX_OBJECTS + kRefused);
  EXPECT_EQ(world.getAllObjects().getCount(), 0);
  // Each object was marked once by the loop (and the refused ones once more when born),
  // and a second mark of the same object is still ignored.
  world.update();
  EXPECT_EQ(destroyed, MAX_OBJECTS + kRefused);
}

TEST(MarksBeyondAFullMarkedList, ChildrenMarkedByADestructorWhileTheListIsFullGoInTheSameUpdate) {
  WorldManager& world = WorldManager::getInstance();
  int parents = 0;
  int children = 0;
  int others = 0;
  Parent* const parent = new Parent(parents);
  constexpr int kChildren = MAX_OBJECTS / 2 - 1;
  for (int i = 0; i < kChildren; ++i) {
    parent->children.push_back(new Counted(children));
  }
  while (!world.getAllObjects().isFull()) {
    new Counted(others);
  }
  for (int i = 0; i < kRefused; ++i) {
    new Counted(others);
  }
  // Everything but the children: the parent's destructor marks them during the pass.
  const ObjectList all = world.getAllObjects();
  for (ObjectListIterator it(&all); !it.isDone(); it.next()) {
    Object* const object = it.currentItem();
    if (std::find(parent->children.begin(), parent->children.end(), object) == parent->children.end()) {
      world.markForDelete(object);
    }
  }

  world.update();
  EXPECT_EQ(parents, 1);
  EXPECT_EQ(children, kChildren) << "children outlived their parent";
  EXPECT_EQ(world.getAllObjects().getCount(), 0);
}

}  // namespace

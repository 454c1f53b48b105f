/*
 * Fills the world to MAX_OBJECTS and checks that one more object is kept out of its list but still
 * deleted by the next update.
 */
#include <gtest/gtest.h>

#include "Harness.h"
#include <brimstack/Object.h>
#include <brimstack/ObjectList.h>
#include <brimstack/WorldManager.h>

using namespace brimstack;

namespace {

using harness::Counted;

TEST(WorldCapacity, ObjectBeyondAFullWorldIsDeletedAtTheNextUpdateInsteadOfLost) {
  WorldManager& world = WorldManager::getInstance();
  int destroyed = 0;
  for (int i = 0; i < MAX_OBJECTS; ++i) {
    new Counted(destroyed);
  }
  ASSERT_EQ(world.getAllObjects().getCount(), MAX_OBJECTS);

  Object* const extra = new Counted(destroyed);
  // The uid is read now because the object is gone after the update, when the log line naming it
  // is looked up.
  const std::string uid = std::to_string(extra->getUID());
  EXPECT_FALSE(world.getAllObjects().contains(extra));
  EXPECT_EQ(destroyed, 0) << "the object exists until the next update";

  world.update();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(world.getAllObjects().getCount(), MAX_OBJECTS);
  EXPECT_EQ(harness::countLogLines("WorldManager::markForDelete()",
                                   "Marking object uid = " + uid + " for delete"),
            1);
}

}  // namespace

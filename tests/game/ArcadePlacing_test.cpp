#include "ArcadePlacing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Outcome = ArcadePlacing::Outcome;

// A fixture whose every visitor has a key of its own unless a test says otherwise.
class Placing : public testing::Test {
 protected:
  explicit Placing(int rooms = 8) : placing_(rooms) {}

  ArcadePlacing::Placed arrive(const std::string& key = std::string()) {
    return placing_.place(key.empty() ? "key" + std::to_string(++keys_) : key);
  }
  // Fills the seats (and then places) with n visitors; their tags.
  std::vector<std::string> arrive(int n) {
    std::vector<std::string> tags;
    for (int i = 0; i < n; ++i) {
      const ArcadePlacing::Placed placed = arrive();
      EXPECT_TRUE(placed.outcome == Outcome::PLACED || placed.outcome == Outcome::NEW_ROOM) << "visitor " << i;
      tags.push_back(placed.tag);
    }
    return tags;
  }
  // Each room's players and watchers, "1:4+0 2:1+0".
  std::string rooms() const {
    std::string shown;
    for (const int room : placing_.rooms()) {
      shown += (shown.empty() ? "" : " ") + std::to_string(room) + ":" + std::to_string(placing_.players(room)) + "+" +
               std::to_string(placing_.watchers(room)) + (placing_.isOpen(room) ? "" : " closed");
    }
    return shown;
  }

  ArcadePlacing placing_;
  int keys_ = 0;
};

class SmallArcade : public Placing {
 protected:
  SmallArcade() : Placing(2) {}
};

TEST_F(Placing, FourVisitorsShareRoomOneAndTheFifthStartsRoomTwo) {
  const ArcadePlacing::Placed first = arrive();
  EXPECT_EQ(first.outcome, Outcome::NEW_ROOM);
  EXPECT_EQ(first.room, 1);
  EXPECT_FALSE(first.spectator);
  for (int i = 0; i < 3; ++i) {
    const ArcadePlacing::Placed next = arrive();
    EXPECT_EQ(next.outcome, Outcome::PLACED);
    EXPECT_EQ(next.room, 1);
    EXPECT_FALSE(next.spectator);
  }
  const ArcadePlacing::Placed fifth = arrive();
  EXPECT_EQ(fifth.outcome, Outcome::NEW_ROOM);
  EXPECT_EQ(fifth.room, 2);
  EXPECT_EQ(rooms(), "1:4+0 2:1+0");
}

TEST_F(Placing, TagsCountUpAndAreNeverGivenTwice) {
  std::vector<std::string> tags = arrive(3);
  EXPECT_EQ(tags, (std::vector<std::string>{"v1", "v2", "v3"}));
  placing_.leave("v3");
  EXPECT_EQ(arrive().tag, "v4");
}

TEST_F(Placing, AFreeSeatGoesToTheNextVisitorInTheFullestRoom) {
  const std::vector<std::string> tags = arrive(10);  // room 1 and 2 full, room 3 with two
  EXPECT_EQ(rooms(), "1:4+0 2:4+0 3:2+0");
  EXPECT_EQ(placing_.leave(tags[1]), 0);  // from room 1
  EXPECT_EQ(placing_.leave(tags[5]), 0);  // from room 2
  EXPECT_EQ(rooms(), "1:3+0 2:3+0 3:2+0");
  // Rooms 1 and 2 have three players each: the lower number first.
  EXPECT_EQ(arrive().room, 1);
  EXPECT_EQ(arrive().room, 2);
  EXPECT_EQ(arrive().room, 3);
  EXPECT_EQ(rooms(), "1:4+0 2:4+0 3:3+0");
}

TEST_F(Placing, ANewRoomTakesTheLowestFreeNumber) {
  const std::vector<std::string> tags = arrive(9);  // rooms 1, 2 full, room 3 with one
  for (int i = 0; i < 4; ++i) {
    const int closed = placing_.leave(tags[i]);
    EXPECT_EQ(closed, i == 3 ? 1 : 0);  // the last visitor closes the room
  }
  EXPECT_EQ(rooms(), "1:0+0 closed 2:4+0 3:1+0");
  // Room 1 still runs while it ends: it takes nobody, and its number is not free.
  EXPECT_EQ(arrive().room, 3);
  placing_.remove(1);
  arrive(2);  // room 3 full
  const ArcadePlacing::Placed next = arrive();
  EXPECT_EQ(next.outcome, Outcome::NEW_ROOM);
  EXPECT_EQ(next.room, 1);
}

TEST_F(SmallArcade, VisitorsWatchTheBusiestRoomOnceEveryRoomIsFull) {
  arrive(8);
  EXPECT_EQ(rooms(), "1:4+0 2:4+0");
  const ArcadePlacing::Placed watcher = arrive();
  EXPECT_EQ(watcher.outcome, Outcome::PLACED);
  EXPECT_TRUE(watcher.spectator);
  EXPECT_EQ(watcher.room, 1);
  // Room 1 has more visitors now: the watchers gather there until it has no place left.
  arrive(7);
  EXPECT_EQ(rooms(), "1:4+8 2:4+0");
  EXPECT_EQ(arrive().room, 2);
  arrive(7);
  EXPECT_EQ(rooms(), "1:4+8 2:4+8");
  const ArcadePlacing::Placed refused = arrive();
  EXPECT_EQ(refused.outcome, Outcome::NO_PLACE);
  EXPECT_TRUE(refused.tag.empty());
  EXPECT_EQ(placing_.visits(), 24);
}

TEST_F(SmallArcade, AFreedSeatIsASeatAgainBeforeAnyWatchersPlace) {
  const std::vector<std::string> tags = arrive(9);  // the ninth watches room 1
  EXPECT_TRUE(placing_.watching(tags[6]));           // a player of room 2 idled
  EXPECT_EQ(rooms(), "1:4+1 2:3+1");
  const ArcadePlacing::Placed next = arrive();
  EXPECT_FALSE(next.spectator);
  EXPECT_EQ(next.room, 2);
  // A tag that watches already, or that nobody has, frees nothing.
  EXPECT_FALSE(placing_.watching(tags[6]));
  EXPECT_FALSE(placing_.watching(tags[8]));
  EXPECT_FALSE(placing_.watching("v999"));
  EXPECT_EQ(rooms(), "1:4+1 2:4+1");
  // The one moved to watching leaves from the watchers.
  placing_.leave(tags[6]);
  EXPECT_EQ(rooms(), "1:4+1 2:4+0");
}

TEST_F(Placing, AKeyVisitsTwiceAtOnceAtMost) {
  EXPECT_EQ(arrive("mine").outcome, Outcome::NEW_ROOM);
  const std::string second = arrive("mine").tag;
  const ArcadePlacing::Placed third = arrive("mine");
  EXPECT_EQ(third.outcome, Outcome::KEY_TWICE);
  EXPECT_EQ(third.room, 0);
  EXPECT_EQ(rooms(), "1:2+0");
  // Another key is not counted against it, and a visit that ended frees one.
  EXPECT_EQ(arrive("yours").outcome, Outcome::PLACED);
  placing_.leave(second);
  EXPECT_EQ(arrive("mine").outcome, Outcome::PLACED);
  EXPECT_EQ(arrive("mine").outcome, Outcome::KEY_TWICE);
}

TEST_F(Placing, TheArcadeHoldsSixtyFourVisitsAtMost) {
  const std::vector<std::string> tags = arrive(64);  // rooms 1 to 8 full, then watchers
  EXPECT_EQ(placing_.visits(), 64);
  EXPECT_EQ(arrive().outcome, Outcome::FULL);
  // The limit of a key comes first: its line says more.
  placing_.leave(tags[0]);
  arrive("mine");
  EXPECT_EQ(arrive("mine").outcome, Outcome::FULL);
  placing_.leave(tags[1]);
  EXPECT_EQ(arrive("mine").outcome, Outcome::PLACED);
  EXPECT_EQ(arrive("mine").outcome, Outcome::KEY_TWICE);
}

TEST_F(Placing, ARoomThatEndedByItselfTakesNobodyNewButCountsItsVisitorsUntilTheyLeave) {
  const std::vector<std::string> tags = arrive(2);
  placing_.close(1);
  const ArcadePlacing::Placed next = arrive();
  EXPECT_EQ(next.outcome, Outcome::NEW_ROOM);
  EXPECT_EQ(next.room, 2);
  EXPECT_EQ(rooms(), "1:2+0 closed 2:1+0");
  // Its visitors leave without closing it again.
  EXPECT_EQ(placing_.leave(tags[0]), 0);
  EXPECT_EQ(placing_.leave(tags[1]), 0);
  EXPECT_EQ(placing_.leave("v999"), 0);
  placing_.remove(1);
  EXPECT_EQ(rooms(), "2:1+0");
}

}  // namespace

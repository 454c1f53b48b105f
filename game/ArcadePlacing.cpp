/*
 * Decides by counting alone which numbered room a visitor joins, as player or watcher; it starts
 * and ends no process itself. place() picks the room and count() books the visitor under a new
 * tag, by which leave() and watching() later adjust the same counts. A room that empties or is
 * closed takes nobody more, but keeps its number until remove(). Room numbers start at 1, and 0
 * stands for no room.
 */
#include "ArcadePlacing.h"

ArcadePlacing::Placed ArcadePlacing::place(const std::string& fingerprint) {
  Placed refused;
  int visitsOfKey = 0;
  // Visitors whose room was removed still count for their key until leave() is called for them.
  for (const auto& visitor : visitors_) {
    visitsOfKey += visitor.second.fingerprint == fingerprint ? 1 : 0;
  }
  if (visitsOfKey >= kVisitsPerKeyMax) {
    refused.outcome = Outcome::KEY_TWICE;
    return refused;
  }
  if (visits() >= kVisitsMax) {
    refused.outcome = Outcome::FULL;
    return refused;
  }
  // The fullest room with a free seat: a game starts sooner with more players in it.
  int seat = 0;
  for (const auto& [number, room] : rooms_) {
    // Only a strictly fuller room replaces the choice, so among equals the first one met stays:
    // with free seats and 1, 2 and 2 players, the second room is taken.
    if (room.open && room.players < kRoomPlayersMax && (seat == 0 || room.players > rooms_.at(seat).players)) {
      seat = number;
    }
  }
  if (seat != 0) {
    return count(fingerprint, seat, false, Outcome::PLACED);
  }
  // Closed rooms count here too, so a room that is still ending holds its place until remove().
  if (static_cast<int>(rooms_.size()) < roomsMax_) {
    int number = 1;
    // Takes the lowest free number: with rooms 1 and 3 in the table, the new one is 2.
    while (rooms_.count(number) != 0) {
      ++number;
    }
    rooms_[number] = Room();
    return count(fingerprint, number, false, Outcome::NEW_ROOM);
  }
  int watch = 0;
  const auto visitorsIn = [](const Room& room) { return room.players + room.watchers; };
  // Reached only when no open room has a player's seat and no room can be added; the visitor then
  // watches in the room with the most people.
  for (const auto& [number, room] : rooms_) {
    if (room.open && room.watchers < kRoomWatchersMax &&
        (watch == 0 || visitorsIn(room) > visitorsIn(rooms_.at(watch)))) {
      watch = number;
    }
  }
  if (watch != 0) {
    return count(fingerprint, watch, true, Outcome::PLACED);
  }
  return refused;
}

ArcadePlacing::Placed ArcadePlacing::count(const std::string& fingerprint, int room, bool spectator,
                                           Outcome outcome) {
  Room& counted = rooms_[room];
  (spectator ? counted.watchers : counted.players) += 1;
  Placed placed;
  placed.outcome = outcome;
  placed.room = room;
  placed.spectator = spectator;
  // The counter only grows, so a tag is not given out again after its visitor has left.
  placed.tag = "v" + std::to_string(++tags_);
  visitors_[placed.tag] = Visitor{fingerprint, room, spectator};
  return placed;
}

// Returns the room's number only when this departure empties an open room, which the caller then
// has to end; otherwise 0.
int ArcadePlacing::leave(const std::string& tag) {
  const auto visitor = visitors_.find(tag);
  if (visitor == visitors_.end()) {
    return 0;
  }
  const int number = visitor->second.room;
  const auto room = rooms_.find(number);
  const bool spectator = visitor->second.spectator;
  visitors_.erase(visitor);
  // The case after remove(), which set the visitor's room to 0: there are no counts left to lower.
  if (room == rooms_.end()) {
    return 0;
  }
  (spectator ? room->second.watchers : room->second.players) -= 1;
  if (room->second.open && room->second.players + room->second.watchers == 0) {
    // Closing it here keeps place() from seating anyone in a room about to end.
    room->second.open = false;
    return number;
  }
  return 0;
}

// Moves a player to the watchers' count, which frees a seat for place(). An unknown tag or someone
// already watching gives false, so a repeated call does not count twice.
bool ArcadePlacing::watching(const std::string& tag) {
  const auto visitor = visitors_.find(tag);
  if (visitor == visitors_.end() || visitor->second.spectator) {
    return false;
  }
  visitor->second.spectator = true;
  Room& room = rooms_[visitor->second.room];
  room.players -= 1;
  room.watchers += 1;
  return true;
}

void ArcadePlacing::close(int room) {
  const auto found = rooms_.find(room);
  if (found != rooms_.end()) {
    // Visitors inside stay counted, and when the last of them leaves, leave() returns 0 because
    // the room is no longer open.
    found->second.open = false;
  }
}

void ArcadePlacing::remove(int room) {
  rooms_.erase(room);
  // The number may be given to a new room, so visitors still on record are detached; otherwise
  // their leaving would lower the new room's counts.
  for (auto& visitor : visitors_) {
    if (visitor.second.room == room) {
      visitor.second.room = 0;
    }
  }
}

std::vector<int> ArcadePlacing::rooms() const {
  std::vector<int> numbers;
  for (const auto& room : rooms_) {
    numbers.push_back(room.first);
  }
  return numbers;
}

bool ArcadePlacing::isOpen(int room) const {
  const auto found = rooms_.find(room);
  return found != rooms_.end() && found->second.open;
}

int ArcadePlacing::players(int room) const {
  const auto found = rooms_.find(room);
  return found == rooms_.end() ? 0 : found->second.players;
}

int ArcadePlacing::watchers(int room) const {
  const auto found = rooms_.find(room);
  return found == rooms_.end() ? 0 : found->second.watchers;
}

int ArcadePlacing::roomOf(const std::string& tag) const {
  const auto found = visitors_.find(tag);
  // Gives 0 both for an unknown tag and for a visitor whose room was removed.
  return found == visitors_.end() ? 0 : found->second.room;
}

#ifndef QUAZOR_ARCADEPLACING_H
#define QUAZOR_ARCADEPLACING_H

// Where the arcade puts each visitor, and the limits, as counts only: it knows rooms by
// number and visitors by tag, and starts or ends no process (Arcade does, as this says).
//
// A visitor takes a seat in the open room with the most players that still has a free
// seat (ties: the lowest number); when none has one, a new room opens at the lowest free
// number, up to the arcade's rooms; beyond that the visitor watches the busiest open
// room (most visitors, ties: the lowest number) with a free watcher's place. A visitor
// counts from the moment it is placed until it leaves, so that arrivals at once never
// overfill a room. A room closes once its last visitor has left, or when it ended by
// itself; it takes nobody new, and keeps its number until removed.

#include <map>
#include <string>
#include <vector>

// A room's seats and watchers' places.
inline constexpr int kRoomPlayersMax = 4;
inline constexpr int kRoomWatchersMax = 8;
// Visits of one key at once, and of everybody.
inline constexpr int kVisitsPerKeyMax = 2;
inline constexpr int kVisitsMax = 64;

class ArcadePlacing {
 public:
  enum class Outcome {
    PLACED,     ///< a seat or a watcher's place in a room that runs
    NEW_ROOM,   ///< a seat in a room that is to start now
    KEY_TWICE,  ///< the key visits kVisitsPerKeyMax times already
    FULL,       ///< kVisitsMax visits are in the arcade
    NO_PLACE,   ///< every seat and place of every room the arcade may run is taken
  };
  struct Placed {
    Outcome outcome = Outcome::NO_PLACE;
    int room = 0;
    bool spectator = false;
    std::string tag;  ///< v1, v2, ...: never given twice
  };

  // An arcade of up to rooms rooms (1 to kArcadeRoomsMax).
  explicit ArcadePlacing(int rooms) : roomsMax_(rooms) {}

  // Places a visit of the key, or says why not (nothing is counted then).
  Placed place(const std::string& fingerprint);
  // The visitor has gone; the number of its room when that room closed with it (its
  // last visitor), else 0.
  int leave(const std::string& tag);
  // The room moved the seated visitor to watching: its seat is free. False for a tag
  // that is not seated (unknown, or watching already).
  bool watching(const std::string& tag);
  // The room ended by itself: it takes nobody new. Its visitors count until they leave.
  void close(int room);
  // The room's process is gone and its visitors with it: its number is free again.
  void remove(int room);

  // The rooms, open or closed, by number.
  std::vector<int> rooms() const;
  bool isOpen(int room) const;
  int players(int room) const;
  int watchers(int room) const;
  // The room of a visitor, 0 for an unknown tag.
  int roomOf(const std::string& tag) const;
  int visits() const { return static_cast<int>(visitors_.size()); }
  int roomsMax() const { return roomsMax_; }

 private:
  struct Room {
    bool open = true;
    int players = 0;
    int watchers = 0;
  };
  struct Visitor {
    std::string fingerprint;
    int room = 0;
    bool spectator = false;
  };

  Placed count(const std::string& fingerprint, int room, bool spectator, Outcome outcome);

  int roomsMax_;
  int tags_ = 0;
  std::map<int, Room> rooms_;
  std::map<std::string, Visitor> visitors_;
};

#endif

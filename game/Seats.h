#ifndef QUAZOR_SEATS_H
#define QUAZOR_SEATS_H

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <brimstack/Object.h>
#include "Score.h"

// Which terminal plays which bike, in a game that other terminals join. The game's own
// terminal (0) always holds player 1, and player 2 too until a terminal joins: then both
// players share its keyboard, arrows and w a s d. A joined terminal takes the first free
// seat of player 2, bike 3 and bike 4, and steers it with its arrows and its w a s d;
// bikes 3 and 4 are computer bikes while no terminal holds them. A terminal that leaves
// frees its seat. Spectators take none. Made only for a hosted game: a game that nobody
// can join has none, and runs as if every seat were the own terminal's.
//
// A room of the arcade has seats of its own kind (Kind::ROOM): the own terminal holds
// none, a joined player takes the first free seat of all four, and a seat nobody holds
// is a computer bike's; a seated player can be moved to watching, which frees the seat.
class Seats : public brimstack::Object {
 public:
  enum class Kind { HOSTED, ROOM };

  explicit Seats(Kind kind = Kind::HOSTED);

  int eventHandler(brimstack::Event* event) override;

  // The joined terminal that holds the participant's seat, if any.
  std::optional<int> getJoined(Participant participant) const;
  // The seat a terminal holds: PLAYER1 for the own terminal.
  std::optional<Participant> seatOf(int terminal) const;
  // The terminal whose keys steer the participant's bike: the joined holder, else the
  // own terminal for the players and none for bikes 3 and 4.
  std::optional<int> steererOf(Participant participant) const;
  // Whether any terminal has joined a seat.
  bool anyJoined() const;
  // The participant's name in the menu and the score: "Player1", "Player2", and "Bot1"
  // and "Bot2", or "Player3" and "Player4" while terminals hold those seats. Seats may
  // be null.
  static const char* nameOf(const Seats* seats, Participant participant);
  // How the game names a terminal to the players: "the host" for the own terminal,
  // the seat's name for a joined player ("Player3"), "terminal N" for any other.
  std::string terminalName(int terminal) const;

  bool isRoom() const { return kind == Kind::ROOM; }
  // In a room: the seated terminal goes on watching (a spectator from then on) and its
  // seat is free; false, and nothing changed, for a terminal without a seat.
  bool moveToWatching(int terminal);
  // The terminals moved to watching since the last call, oldest first.
  std::vector<int> takeMovedToWatching();

  // In a room: the name the arcade gave the visitor of the tag, for their terminal once
  // it has joined with that tag.
  void setName(const std::string& tag, const std::string& name);
  // The name of the visitor at the terminal, or of the tag; empty for one without.
  std::string visitorName(int terminal) const;
  std::string nameOfTag(const std::string& tag) const;
  // The name of the visitor in the seat, else "Seat N".
  std::string roomSeatName(Participant seat) const;
  // The board as the arcade last told the room of it: its top lines, best first ("1
  // alice 3", a rank, a name and wins), each visitor's own rank by tag (0: none yet),
  // and whether it is away.
  void setTop(std::vector<std::string> lines) { top = std::move(lines); }
  const std::vector<std::string>& getTop() const { return top; }
  void setRank(const std::string& tag, int rank) { ranks[tag] = rank; }
  // The rank of the visitor at the terminal, or of the tag; 0 for none known.
  int rankOf(int terminal) const;
  int rankOfTag(const std::string& tag) const;
  void setBoardAway(bool away) { boardAway = away; }
  bool isBoardAway() const { return boardAway; }
  // A finished match's line for the arcade ("match TAG=win TAG=loss ..."), and the
  // lines kept since the last call, oldest first.
  void finishMatch(const std::string& line) { finishedMatches.push_back(line); }
  std::vector<std::string> takeFinishedMatches();

 private:
  void take(int terminal);
  void leave(int terminal);

  // The joined terminal of each seat, indexed by Participant; -1 for none.
  std::array<int, PARTICIPANT_COUNT> joined = {-1, -1, -1, -1};
  Kind kind;
  std::vector<int> movedToWatching;
  std::map<std::string, std::string> names;
  std::vector<std::string> finishedMatches;
  std::vector<std::string> top;
  std::map<std::string, int> ranks;
  bool boardAway = false;
};

#endif

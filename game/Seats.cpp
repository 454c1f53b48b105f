/*
 * Keeps the table of which terminal holds which of the four seats, and answers the game's
 * questions about it. Terminal events drive it: eventHandler hands a join to take and a leave to
 * leave, and these write joined, which the lookups for keys and names read. moveToWatching clears
 * a seat too, and queues the terminal until takeMovedToWatching drains the queue. Visitors' names
 * and ranks are kept by tag, apart from the seats, so a terminal's tag is looked up before either.
 */
#include "Seats.h"

#include <brimstack/EventTerminal.h>
#include <brimstack/GraphicsManager.h>
#include <brimstack/LogManager.h>

#include <iterator>
#include <vector>

using namespace brimstack;

namespace {

// The seats a joined terminal may take, in the order it takes them.
constexpr Participant kJoinableSeats[] = {Participant::PLAYER2, Participant::BOT1, Participant::BOT2};
// In a room of the arcade, every seat.
constexpr Participant kRoomSeats[] = {Participant::PLAYER1, Participant::PLAYER2, Participant::BOT1,
                                      Participant::BOT2};

// Both tables are indexed by Participant. nameOf picks this one for a held seat and the next for a
// free one.
constexpr const char* kSeatNames[] = {"Player1", "Player2", "Player3", "Player4"};
constexpr const char* kComputerNames[] = {"Player1", "Player2", "Bot1", "Bot2"};

std::size_t indexOf(Participant participant) { return static_cast<std::size_t>(participant); }

}  // namespace

Seats::Seats(Kind kind) : kind(kind) {
  setType("seats");
  setSolidState(INTANGIBLE);
  registerInterest(TERMINAL_EVENT);
}

int Seats::eventHandler(Event* event) {
  if (!event->isType(TERMINAL_EVENT)) {
    return 0;
  }
  const EventTerminal* const change = static_cast<const EventTerminal*>(event);
  if (change->isJoined()) {
    take(change->getTerminal());
  } else {
    leave(change->getTerminal());
  }
  return 1;
}

void Seats::take(int terminal) {
  // The test for 0 and below comes first: -1 marks a free seat in joined, so seatOf would match it
  // there. A terminal already seated is turned away, so that a second join event cannot give it
  // two seats.
  if (terminal <= 0 || seatOf(terminal) || GraphicsManager::getInstance().isSpectator(terminal)) {
    return;
  }
  const auto takeable = [this]() -> std::vector<Participant> {
    if (isRoom()) {
      return {std::begin(kRoomSeats), std::end(kRoomSeats)};
    }
    return {std::begin(kJoinableSeats), std::end(kJoinableSeats)};
  };
  for (const Participant seat : takeable()) {
    // A reference, so that the assignment below changes the seat itself. In a hosted game
    // terminals 1 and 2 get PLAYER2 and BOT1; if 1 then leaves, the next to join gets PLAYER2,
    // since the search starts at the front again.
    int& holder = joined[indexOf(seat)];
    if (holder < 0) {
      holder = terminal;
      LogManager::getInstance().log("Seats::take", "Terminal %i takes the seat of %s", terminal,
                                    kSeatNames[indexOf(seat)]);
      return;
    }
  }
  // More players than seats: the listener lets no more in, so this is a terminal that
  // came some other way; it watches.
  LogManager::getInstance().log("Seats::take", "No seat is free for terminal %i", terminal);
}

void Seats::leave(int terminal) {
  for (std::size_t i = 0; i < joined.size(); ++i) {
    if (joined[i] == terminal) {
      joined[i] = -1;
      LogManager::getInstance().log("Seats::leave", "Terminal %i leaves the seat of %s", terminal, kSeatNames[i]);
    }
  }
}

std::optional<int> Seats::getJoined(Participant participant) const {
  const int holder = joined[indexOf(participant)];
  if (holder < 0) {
    return std::nullopt;
  }
  return holder;
}

std::optional<Participant> Seats::seatOf(int terminal) const {
  // A hosted game's own terminal is never written to joined, so its seat is answered here;
  // getJoined still gives nothing for PLAYER1.
  if (terminal == 0 && !isRoom()) {
    return Participant::PLAYER1;
  }
  for (std::size_t i = 0; i < joined.size(); ++i) {
    if (joined[i] == terminal) {
      return static_cast<Participant>(i);
    }
  }
  return std::nullopt;
}

std::optional<int> Seats::steererOf(Participant participant) const {
  if (const std::optional<int> holder = getJoined(participant)) {
    return holder;
  }
  if (!isRoom() && (participant == Participant::PLAYER1 || participant == Participant::PLAYER2)) {
    return 0;
  }
  return std::nullopt;
}

bool Seats::anyJoined() const {
  for (const int holder : joined) {
    if (holder >= 0) {
      return true;
    }
  }
  return false;
}

const char* Seats::nameOf(const Seats* seats, Participant participant) {
  const std::size_t index = indexOf(participant);
  return seats != nullptr && seats->getJoined(participant) ? kSeatNames[index] : kComputerNames[index];
}

std::string Seats::terminalName(int terminal) const {
  if (terminal == 0) {
    return "the host";
  }
  if (const std::optional<Participant> seat = seatOf(terminal)) {
    return kSeatNames[indexOf(*seat)];
  }
  return "terminal " + std::to_string(terminal);
}

bool Seats::moveToWatching(int terminal) {
  // Terminal 0 is kept out because seatOf gives it PLAYER1 in a hosted game.
  const std::optional<Participant> seat = terminal > 0 ? seatOf(terminal) : std::nullopt;
  if (!seat) {
    return false;
  }
  joined[indexOf(*seat)] = -1;
  LogManager::getInstance().log("Seats::moveToWatching", "Terminal %i leaves the seat of %s and watches", terminal,
                                kSeatNames[indexOf(*seat)]);
  // As a spectator the terminal is refused by take, so a later join event does not seat it again.
  GraphicsManager::getInstance().makeSpectator(terminal);
  movedToWatching.push_back(terminal);
  return true;
}

std::vector<int> Seats::takeMovedToWatching() {
  // The swap leaves an empty list behind, so each move is handed out once and a second caller
  // finds nothing.
  std::vector<int> moved;
  moved.swap(movedToWatching);
  return moved;
}

void Seats::setName(const std::string& tag, const std::string& name) {
  names[tag] = name;
  LogManager::getInstance().log("Seats::setName", "The visitor of %s is called %s", tag.c_str(), name.c_str());
}

std::string Seats::visitorName(int terminal) const {
  return terminal > 0 ? nameOfTag(GraphicsManager::getInstance().getTerminalTag(terminal)) : std::string();
}

std::string Seats::nameOfTag(const std::string& tag) const {
  const auto found = names.find(tag);
  return found == names.end() ? std::string() : found->second;
}

std::string Seats::roomSeatName(Participant seat) const {
  if (const std::optional<int> holder = getJoined(seat)) {
    const std::string name = visitorName(*holder);
    if (!name.empty()) {
      return name;
    }
  }
  // Participants count from 0 and seats from 1: BOT1 is 2, so it reads Seat 3 while free or while
  // its visitor has no name.
  return "Seat " + std::to_string(static_cast<int>(seat) + 1);
}

std::vector<std::string> Seats::takeFinishedMatches() {
  std::vector<std::string> taken;
  taken.swap(finishedMatches);
  return taken;
}

int Seats::rankOf(int terminal) const {
  return terminal > 0 ? rankOfTag(GraphicsManager::getInstance().getTerminalTag(terminal)) : 0;
}

int Seats::rankOfTag(const std::string& tag) const {
  const auto found = ranks.find(tag);
  return found == ranks.end() ? 0 : found->second;
}

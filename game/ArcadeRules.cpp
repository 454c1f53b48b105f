#include "ArcadeRules.h"

#include <algorithm>
#include <optional>

#include <brimstack/Box.h>
#include <brimstack/GraphicsManager.h>
#include <brimstack/LogManager.h>
#include <brimstack/WorldManager.h>
#include "MatchSetup.h"
#include "MenuControl.h"
#include "Seats.h"

using namespace brimstack;

namespace {

constexpr int kSpace = ' ';
constexpr std::array<bool, PARTICIPANT_COUNT> kEverySeat = {true, true, true, true};

}  // namespace

ArcadeRules::ArcadeRules(int room, Seats& seats)
    : room(room), seats(seats), fourBikes(MatchSetup::sizeFor(kEverySeat)) {}

int ArcadeRules::getSecondsLeft() const { return (stepsLeft * FRAME_TIME_MS + 999) / 1000; }

std::vector<int> ArcadeRules::seated() const {
  std::vector<int> terminals;
  for (int i = 0; i < PARTICIPANT_COUNT; ++i) {
    if (const std::optional<int> holder = seats.getJoined(static_cast<Participant>(i))) {
      terminals.push_back(*holder);
    }
  }
  return terminals;
}

bool ArcadeRules::everyoneReady() const {
  const std::vector<int> players = seated();
  return !players.empty() &&
         std::all_of(players.begin(), players.end(), [this](int terminal) { return isReady(terminal); });
}

std::pair<int, int> ArcadeRules::roomSize() const {
  const GraphicsManager& graphics = GraphicsManager::getInstance();
  std::vector<int> terminals = seated();
  if (terminals.empty()) {
    terminals = graphics.getTerminals();
  }
  if (terminals.empty()) {
    return {graphics.getHorizontal(0), graphics.getVertical(0)};
  }
  std::optional<std::pair<int, int>> smallest;
  for (const int terminal : terminals) {
    const int w = graphics.getHorizontal(terminal);
    const int h = graphics.getVertical(terminal);
    if (!MatchSetup::roomFor(kEverySeat, w, h)) {
      continue;
    }
    smallest = smallest ? std::make_pair(std::min(smallest->first, w), std::min(smallest->second, h))
                        : std::make_pair(w, h);
  }
  // The narrowest of one terminal and the lowest of another may, together, leave no
  // room where each alone has it.
  if (!smallest || !MatchSetup::roomFor(kEverySeat, smallest->first, smallest->second)) {
    return fourBikes;
  }
  return *smallest;
}

int ArcadeRules::key(MenuControl& control, int terminal, int key) {
  if (terminal == 0 || !seats.seatOf(terminal)) {
    return 0;
  }
  pressed.insert(terminal);
  idleMatches.erase(terminal);
  if (key != kSpace || phase != Phase::STARTING) {
    // The arrows and w a s d go on to the bike of the terminal's seat; nothing else is
    // anything here.
    return 0;
  }
  if (ready.insert(terminal).second) {
    LogManager::getInstance().log("ArcadeRules::key", "Room %i: terminal %i is ready", room, terminal);
  }
  if (everyoneReady()) {
    startMatch(control);
  }
  return 1;
}

void ArcadeRules::step(MenuControl& control) {
  LogManager& log = LogManager::getInstance();
  switch (phase) {
    case Phase::WAITING:
      if (!seated().empty()) {
        phase = Phase::STARTING;
        stepsLeft = COUNTDOWN_STEPS;
        log.log("ArcadeRules::step", "Room %i: a player sits down, a match starts in %i steps", room, stepsLeft);
      }
      break;
    case Phase::STARTING:
      if (seated().empty()) {
        phase = Phase::WAITING;
        ready.clear();
        log.log("ArcadeRules::step", "Room %i: nobody is seated, waiting for players", room);
        if (control.getState() != MENU) {
          control.changeState(MENU);
        }
      } else if (everyoneReady() || --stepsLeft <= 0) {
        startMatch(control);
      }
      break;
    case Phase::MATCH:
      if (control.getState() == GAME_OVER) {
        matchEnded(control.getWinner());
        phase = Phase::STARTING;
        stepsLeft = COUNTDOWN_STEPS;
        log.log("ArcadeRules::step", "Room %i: the next match starts in %i steps", room, stepsLeft);
      }
      break;
  }
}

void ArcadeRules::startMatch(MenuControl& control) {
  ready.clear();
  pressed.clear();
  seatedAtStart.clear();
  for (int i = 0; i < PARTICIPANT_COUNT; ++i) {
    const auto seat = static_cast<Participant>(i);
    const std::optional<int> holder = seats.getJoined(seat);
    computerRode[static_cast<std::size_t>(i)] = !holder;
    if (holder) {
      seatedAtStart.emplace(*holder, seat);
    }
  }
  phase = Phase::MATCH;
  // The own terminal's size, which the world was made for, does not count in a room.
  WorldManager& world = WorldManager::getInstance();
  const Box boundary = world.getBoundry();
  const std::pair<int, int> size = roomSize();
  if (size.first > boundary.getHorizontal() || size.second > boundary.getVertical()) {
    const Box roomy(Position(0, 0), std::max(size.first, boundary.getHorizontal()),
                    std::max(size.second, boundary.getVertical()));
    world.setBoundry(roomy);
    world.setView(roomy);
  }
  LogManager::getInstance().log("ArcadeRules::startMatch", "Room %i: a match starts, players in %i of its seats", room,
                                static_cast<int>(seatedAtStart.size()));
  control.changeState(GAME);
  // The room's lines stand on the border, which is drawn at the ground's altitude.
  control.setAltitude(MAX_ALTITUDE);
}

// Only a player seated for the whole match can have pressed nothing during it: one who
// came in the middle watched the start of it, one who left or was moved is gone.
void ArcadeRules::matchEnded(std::optional<Participant> winner) {
  // The arcade books the match for each of them: a win, a draw for all where nobody won,
  // or a loss.
  std::string result = "match";
  for (const auto& [terminal, seat] : seatedAtStart) {
    const std::string tag = GraphicsManager::getInstance().getTerminalTag(terminal);
    if (seats.seatOf(terminal) == seat && !tag.empty()) {
      result += " " + tag + (!winner ? "=draw" : *winner == seat ? "=win" : "=loss");
    }
  }
  if (result != "match") {
    seats.finishMatch(result);
  }
  for (const auto& [terminal, seat] : seatedAtStart) {
    if (seats.seatOf(terminal) != seat) {
      continue;
    }
    if (pressed.count(terminal) > 0) {
      idleMatches.erase(terminal);
      continue;
    }
    if (++idleMatches[terminal] >= IDLE_MATCHES) {
      idleMatches.erase(terminal);
      seats.moveToWatching(terminal);
    }
  }
  seatedAtStart.clear();
}

void ArcadeRules::draw(const MenuControl& control) const {
  if (control.getState() == GAME) {
    matchScreen.draw(control);
  } else {
    roomScreen.draw(control);
  }
}

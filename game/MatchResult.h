#ifndef QUAZOR_MATCHRESULT_H
#define QUAZOR_MATCHRESULT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Score.h"

// The bookkeeping of one match: which bikes are still alive, and the winner decided
// from that, with the banner that names it. It knows the match's bikes by their object
// ids and whose they are by their colour, as the bike-destroyed event names them; the
// death of a bike of an earlier match, deleted after this one began, counts for
// nothing. When to decide is the controller's rule.
class MatchResult {
 public:
  // A new match: nobody alive, nobody named, and a banner that names nobody, so that a
  // match that ends empty never shows the winner of an earlier one.
  void start();
  // A participant's bike, the object of that id, has been placed in the match; a bike
  // 3 or 4 that a player steers is named as a player when it wins.
  void addStarted(Participant participant, std::int64_t bike, bool player = false);
  // Books a destroyed bike, known by its colour, if it is one of this match's; false,
  // and nothing booked, for any other.
  bool bookDeath(int color, std::int64_t bike);
  // The bikes counted alive.
  int getAlive() const { return player1Alive + player2Alive + botsAlive; }
  // Names the winner from the bikes alive now: a player, a computer bike ("AI WINS"), or
  // nobody (a draw, no banner). Players 3 and 4 are named like players 1 and 2.
  void nameWinner();

  // Set from the decision of the winner to the next step: the deaths booked meanwhile
  // come from the same deletion pass.
  bool isDecidingUpdate() const { return decidingUpdate; }
  void setDecidingUpdate(bool deciding) { decidingUpdate = deciding; }

  const std::string& getWinnerText() const { return winnerText; }
  int getWinnerColor() const { return winnerColor; }
  std::optional<Participant> getWinner() const { return winner; }

 private:
  int player1Alive = 0;
  int player2Alive = 0;
  int botsAlive = 0;
  // Which computer bikes are alive, for the score: the banner names neither.
  bool bot1Alive = false;
  bool bot2Alive = false;
  // Whether players ride bikes 3 and 4 in this match.
  bool bot1Player = false;
  bool bot2Player = false;
  bool decidingUpdate = false;
  // The ids of this match's bikes that are still alive.
  std::vector<std::int64_t> riding;
  std::optional<Participant> winner;
  std::string winnerText;
  int winnerColor = 0;
};

#endif

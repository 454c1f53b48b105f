/*
 * Keeps counts of a match's living bikes and turns them into a winner. start() comes first, then
 * addStarted() once per placed bike; bookDeath() lowers the counts, but the winner and banner stay
 * as they were until nameWinner() runs again.
 */
#include "MatchResult.h"

#include <algorithm>

#include "Colors.h"

void MatchResult::start() {
  player1Alive = 0;
  player2Alive = 0;
  botsAlive = 0;
  bot1Alive = false;
  bot2Alive = false;
  bot1Player = false;
  bot2Player = false;
  decidingUpdate = false;
  riding.clear();
  // Must follow the resets: zero counts lead to the branch that clears the winner.
  nameWinner();
}

void MatchResult::addStarted(Participant participant, std::int64_t bike, bool player) {
  riding.push_back(bike);
  switch (participant) {
    case Participant::PLAYER1:
      ++player1Alive;
      break;
    case Participant::PLAYER2:
      ++player2Alive;
      break;
    case Participant::BOT1:
      ++botsAlive;
      bot1Alive = true;
      bot1Player = player;
      break;
    case Participant::BOT2:
      ++botsAlive;
      bot2Alive = true;
      bot2Player = player;
      break;
  }
}

bool MatchResult::bookDeath(int color, std::int64_t bike) {
  const auto found = std::find(riding.begin(), riding.end(), bike);
  if (found == riding.end()) {
    return false;
  }
  // Once the id is gone, a second report of this bike returns false and cannot lower botsAlive
  // twice.
  riding.erase(found);
  if (color == colors::GREEN) {
    player1Alive = 0;
  } else if (color == colors::RED) {
    player2Alive = 0;
  } else {
    --botsAlive;
    if (color == colors::BLUE) {
      bot1Alive = false;
    } else if (color == colors::YELLOW) {
      bot2Alive = false;
    }
  }
  return true;
}

void MatchResult::nameWinner() {
  // Order matters while several live: player 1 is named before player 2, and both before bikes 3
  // and 4.
  if (player1Alive > 0) {
    winnerText = "Player 1 WINS!";
    winnerColor = colors::GREEN;
    winner = Participant::PLAYER1;
  } else if (player2Alive > 0) {
    winnerText = "Player 2 WINS!";
    winnerColor = colors::RED;
    winner = Participant::PLAYER2;
  } else if (botsAlive > 0) {
    // If both started and blue died, botsAlive is 1 and bot1Alive false, so BOT2 is named.
    winner = bot1Alive ? Participant::BOT1 : Participant::BOT2;
    if (winner == Participant::BOT1 ? bot1Player : bot2Player) {
      winnerText = winner == Participant::BOT1 ? "Player 3 WINS!" : "Player 4 WINS!";
      winnerColor = colors::PARTICIPANT_COLORS[static_cast<int>(*winner)];
    } else {
      winnerText = "AI WINS";
      winnerColor = colors::WHITE;
    }
  } else {
    winnerText.clear();
    winnerColor = colors::WHITE;
    winner.reset();
  }
}

#ifndef QUAZOR_SCORE_H
#define QUAZOR_SCORE_H

// The four who can take part in a match, in the order of their keys '1' to '4'.
enum class Participant : int { PLAYER1 = 0, PLAYER2 = 1, BOT1 = 2, BOT2 = 3 };

inline constexpr int PARTICIPANT_COUNT = 4;

// The wins of each participant and the draws, over the finished matches of one run.
// Nothing is kept between runs.
class Score {
 public:
  void addWin(Participant winner);
  void addDraw();
  int getWins(Participant participant) const;
  int getDraws() const { return draws; }

 private:
  int wins[PARTICIPANT_COUNT] = {};
  int draws = 0;
};

#endif

/*
 * Tallies finished matches, with each participant's enum value as its array index.
 */
#include "Score.h"

void Score::addWin(Participant winner) { ++wins[static_cast<int>(winner)]; }

void Score::addDraw() { ++draws; }

int Score::getWins(Participant participant) const { return wins[static_cast<int>(participant)]; }

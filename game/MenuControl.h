#ifndef QUAZOR_MENUCONTROL_H
#define QUAZOR_MENUCONTROL_H

#include <string>

#include "Object.h"

enum State : int { GAME = 0, MENU = 1, TITLE = 2, GAME_OVER = 3, SCREEN_ERROR = 4 };

// Runs the game: the title, menu, match and game-over screens (and the error screen of a
// terminal that is too large), the settings chosen in the menu, every key but steering,
// and the bookkeeping of destroyed bikes that decides the winner. One lives for the
// whole process.
class MenuControl : public Object {
 public:
  MenuControl();

  void changeState(State state);
  std::string checkState() const;
  State getState() const { return state; }
  // Marks every game piece (bikes, walls, title art) for deletion.
  void deleteObjects();
  int eventHandler(Event* event) override;
  // Books a destroyed bike, known by its colour, and decides the winner.
  void handlePlayerDeath(int color);
  void setupRoom();
  void setupWalls();
  void draw() override;

  bool isPlayer1Enabled() const { return player1Enabled; }
  bool isPlayer2Enabled() const { return player2Enabled; }
  bool isBot1Enabled() const { return bot1Enabled; }
  bool isBot2Enabled() const { return bot2Enabled; }
  int getWallLength() const { return wallLength; }
  std::string getWinnerText() const { return winnerText; }
  int getWinnerColor() const { return winnerColor; }
  bool isMatchEnding() const { return matchEnding; }

 private:
  void drawMenu();
  void drawParticipant(const char* label, const char* prompt, int column, int row, int color, bool enabled,
                       bool blinkOn);

  State state = TITLE;
  int screenWidth = 0;
  int screenHeight = 0;
  int startKey = 32;
  bool player1Enabled = true;
  bool player2Enabled = true;
  bool bot1Enabled = false;
  bool bot2Enabled = false;
  bool matchEnding = false;
  int endCountdown = 33;
  int player1Alive = 0;
  int player2Alive = 0;
  int botsAlive = 0;
  std::string winnerText;
  int winnerColor = 0;
  int blinkCounter = 33;
  int blinkPeriod = 33;
  int wallLength = 50;
};

#endif

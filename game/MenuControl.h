#ifndef QUAZOR_MENUCONTROL_H
#define QUAZOR_MENUCONTROL_H

#include <optional>
#include <string>

#include <brimstack/Object.h>
#include "Score.h"

enum Direction : int;
class TextLayout;

enum State : int { GAME = 0, MENU = 1, TITLE = 2, GAME_OVER = 3, SCREEN_ERROR = 4 };

// Runs the game: the title, menu, match and game-over screens (and the error screen of a
// terminal that is too large), the settings chosen in the menu, every key but steering,
// the bookkeeping of destroyed bikes that decides the winner, and the score of the run.
// One lives for the whole process. The screens follow the terminal's size from step to
// step; a match is laid out once, on the size the terminal has when it starts, and is
// paused while the terminal is smaller than that.
class MenuControl : public brimstack::Object {
 public:
  MenuControl();

  void changeState(State state);
  std::string checkState() const;
  State getState() const { return state; }
  // Marks every game piece (bikes, walls, title art) for deletion.
  void deleteObjects();
  int eventHandler(brimstack::Event* event) override;
  // Books a destroyed bike, known by its colour, and decides the winner: the bike left
  // once the deletions of the deciding update are done, or nobody.
  void handlePlayerDeath(int color);
  // Bikes and border on the terminal as it is now; a bike whose corner has no room
  // inside the border stays out of the match. No bike starts on, or moves first into, a
  // cell another bike takes at the start: a bike that would starts on a row nearer its
  // own border, or stays out.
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
  bool isPaused() const { return paused; }
  const Score& getScore() const { return score; }

 private:
  void readScreenSize();
  bool screenTooLarge() const;
  void placeTitleArt();
  // Whether a bike starting on the cell in the heading starts, and makes its first move,
  // inside the border.
  bool hasRoom(brimstack::Position start, Direction heading) const;
  void nameWinner();
  // The size the match was laid out on fits in the terminal.
  bool matchFits() const;
  // Freezes every piece of the match, or thaws them.
  void freezePieces(bool frozen);
  void pause(const char* why);
  void resume();
  void drawMenu();
  void drawCorners(TextLayout& layout);
  void drawTitle();
  void drawGameOver();
  void drawScore(TextLayout& layout, int promptRow);
  void drawPause();
  void drawSizeError();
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
  // Set from the decision of the winner to the next step: the deaths booked meanwhile
  // come from the same deletion pass.
  bool decidingUpdate = false;
  int endCountdown = 33;
  int player1Alive = 0;
  int player2Alive = 0;
  int botsAlive = 0;
  // Which computer bikes are alive, for the score: the banner names neither.
  bool bot1Alive = false;
  bool bot2Alive = false;
  std::optional<Participant> winner;
  std::string winnerText;
  int winnerColor = 0;
  int blinkCounter = 33;
  int blinkPeriod = 33;
  int wallLength = 50;
  bool paused = false;
  int matchWidth = 0;
  int matchHeight = 0;
  Score score;
};

#endif

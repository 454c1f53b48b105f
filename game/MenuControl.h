#ifndef QUAZOR_MENUCONTROL_H
#define QUAZOR_MENUCONTROL_H

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <brimstack/Box.h>
#include <brimstack/Object.h>
#include "ComputerSkill.h"
#include "MatchResult.h"
#include "Options.h"
#include "Score.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "screens/GameOverScreen.h"
#include "screens/MenuScreen.h"
#include "screens/OptionsScreen.h"
#include "screens/PauseScreen.h"
#include "screens/SizeErrorScreen.h"
#include "screens/TitleScreen.h"
#include "screens/TooSmallScreen.h"
#include "screens/WatchScreen.h"

class ArcadeRules;
class Seats;

enum State : int { GAME = 0, MENU = 1, TITLE = 2, GAME_OVER = 3, SCREEN_ERROR = 4, OPTIONS = 5 };

// Runs the game: the state machine of the title, menu, match and game-over screens (and
// the error screen of a terminal that is too large), the settings chosen in the menu,
// every key but steering, the end of a match, and the score of the run. One lives for
// the whole process. Each state's texts are drawn by a screen of its own (screens/); a
// match is laid out by MatchSetup and its destroyed bikes are booked in MatchResult.
// The screens follow the terminal's size from step to step; a match is laid out once,
// on the largest arena the terminal has room for when it starts (see MatchSetup), and
// is paused while the terminal is too small to show that arena whole.
class MenuControl : public brimstack::Object {
 public:
  MenuControl();
  ~MenuControl() override;

  void changeState(State state);
  std::string checkState() const;
  State getState() const { return state; }
  // Marks every game piece (bikes, walls, title art) for deletion.
  void deleteObjects();
  int eventHandler(brimstack::Event* event) override;
  // Books a destroyed bike of the match, known by its colour and its object id, and
  // decides the winner: the bike left once the deletions of the deciding update are
  // done, or nobody. A bike of an earlier match changes nothing.
  void handlePlayerDeath(int color, std::int64_t bike);
  // Bikes and border on the largest arena of the terminal as it is now (see MatchSetup).
  void setupRoom();
  void setupWalls();
  void draw() override;

  bool isPlayer1Enabled() const { return player1Enabled; }
  bool isPlayer2Enabled() const { return player2Enabled; }
  bool isBot1Enabled() const { return bot1Enabled; }
  bool isBot2Enabled() const { return bot2Enabled; }
  int getWallLength() const { return wallLength; }
  // How the computer bikes of the matches from now on steer, the setting computer; its
  // default STANDARD until set.
  void setComputerSkill(ComputerSkill skill) {
    settings.setComputer(skill == ComputerSkill::HARD ? Settings::HARD : Settings::STANDARD);
  }
  std::string getWinnerText() const { return result.getWinnerText(); }
  int getWinnerColor() const { return result.getWinnerColor(); }
  std::optional<Participant> getWinner() const { return result.getWinner(); }
  bool isMatchEnding() const { return matchEnding; }
  bool isPaused() const { return paused; }
  const Score& getScore() const { return score; }
  // The seats of a game that other terminals can join; none (null) otherwise. With
  // seats, the controller hears the terminals join and leave, after the seats have: a
  // seat a terminal takes is switched on, and is as before once it leaves; a terminal
  // that leaves mid-match loses its bike as in a crash.
  void setSeats(const Seats* seats);
  const Seats* getSeats() const { return seats; }
  // Plays by the arcade's rules as room N (see ArcadeRules), in place of the title and
  // the menu: the controller makes the room's seats itself, so a room calls this, once
  // before the loop runs, instead of setSeats. Without it nothing of them applies.
  void setArcade(int room);
  // The room's rules and seats; null in any other game.
  const ArcadeRules* getArcade() const { return arcade.get(); }
  Seats* getRoomSeats() const { return roomSeats; }

  // The terminal's size as the controller last read it, the arena of the running (or
  // last) match, and the terminal size that shows that arena whole.
  int getScreenWidth() const { return screenWidth; }
  int getScreenHeight() const { return screenHeight; }
  const brimstack::Box& getArena() const { return arena; }
  int getMatchWidth() const { return matchWidth; }
  int getMatchHeight() const { return matchHeight; }
  // The terminal shows the match's arena whole.
  bool matchFits() const;
  // The title art stands whole on the terminal: it is as wide as its picture, or wider.
  bool titleArtFits() const;
  // Whether the participants that take part in the next match, indexed by Participant.
  std::array<bool, PARTICIPANT_COUNT> getEnabled() const {
    return {player1Enabled, player2Enabled, bot1Enabled, bot2Enabled};
  }
  // In a game others join, Space on the menu starts a match only where the arena has
  // room for every bike that takes part; where it has not, the menu stays and says so
  // until the room is there or the menu is left.
  bool isStartRefused() const { return startRefused; }
  // The smallest terminal size with room for the next match's bikes (see MatchSetup).
  std::pair<int, int> getSizeNeeded() const;
  // The players' terminals, the own one first and then the joined ones in joining
  // order, that are narrower or lower than the size.
  std::vector<int> getPlayersSmallerThan(int width, int height) const;
  // The phase of the menu's blinking prompts: shown or hidden.
  bool isBlinkOn() const { return blinkCounter > blinkPeriod / 2; }

  // The settings read at start: the menu starts with their wall length and seats, and
  // the own terminal's keys are theirs. Options (o on the title) change and save them.
  void setSettingsFile(SettingsFile file);
  const Settings& getSettings() const { return settings; }
  const Options& getOptions() const { return options; }
  // The keys of a terminal: the own one's settings, or the keys a joined terminal
  // brought (the defaults where it brought none).
  Settings keysOf(int terminal) const;
  // The seats chosen on the menu: those switched on for joined terminals as they were
  // before.
  std::array<bool, PARTICIPANT_COUNT> getChosenSeats() const;
  // Writes the menu's wall length and seats to the settings file, for the next run;
  // a file that cannot be written gets a log line.
  void rememberChoices();

 private:
  void readScreenSize();
  // In a game others join, the screens are centred on each terminal: the match's arena,
  // or the screen laid out for the game's size.
  void placePicture() const;
  bool screenTooLarge() const;
  void placeTitleArt();
  // Freezes every piece of the match, or thaws them.
  void freezePieces(bool frozen);
  void pause(const char* why);
  void resume();
  // A joined terminal has taken a seat, or left the game.
  void seatTaken(int terminal);
  void terminalLeft(int terminal);
  // Whether the participant takes part in the next match.
  bool& enabledFlag(Participant participant);
  // The settings file's settings as the game's.
  void applySettings();
  // A key of the own terminal on the options screen.
  void optionsKey(int key);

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
  // The bikes alive in the match and the winner decided from them.
  MatchResult result;
  int blinkCounter = 33;
  // The title picture's width, as the title art last looked it up; the shipped
  // picture's width where it has none.
  static constexpr int kTitleArtWidth = 76;
  int titleArtWidth = kTitleArtWidth;
  int blinkPeriod = 33;
  int wallLength = 50;
  bool paused = false;
  bool startRefused = false;
  brimstack::Box arena;
  int matchWidth = 0;
  int matchHeight = 0;
  Score score;
  const Seats* seats = nullptr;
  std::unique_ptr<ArcadeRules> arcade;
  Seats* roomSeats = nullptr;
  // The joined terminal each seat was switched on for (-1: none), and whether the seat
  // was on before.
  std::array<int, PARTICIPANT_COUNT> switchedOnFor = {-1, -1, -1, -1};
  std::array<bool, PARTICIPANT_COUNT> enabledBefore = {};
  TitleScreen titleScreen;
  MenuScreen menuScreen;
  PauseScreen pauseScreen;
  GameOverScreen gameOverScreen;
  SizeErrorScreen sizeErrorScreen;
  WatchScreen watchScreen;
  TooSmallScreen tooSmallScreen;
  SettingsFile settingsFile{std::string()};
  Settings settings;
  Options options;
  OptionsScreen optionsScreen;
};

#endif

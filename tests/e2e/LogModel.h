#ifndef QUAZOR_TESTS_E2E_LOGMODEL_H
#define QUAZOR_TESTS_E2E_LOGMODEL_H

// The log that a run of the game writes, built line by line from the rules of the engine
// and the game rather than read from the program: the objects and their uids, the three
// interest registries with their slots, the world's list and its deletion list, and
// every line each operation writes, in order. A whole-program test plays a run in the
// real game and compares the game's brimstack.log with the model's lines (LogCompare.h).
//
// The model knows the game only as far as the runs it is used for need: the title, the
// menu, and a match of the two players that nobody steers, on a terminal whose arena is
// the whole screen (80 x 24), up to the game-over screen. It is no second game: where a
// run would leave what it knows, it fails (ADD_FAILURE) instead of guessing.

#include <map>
#include <string>
#include <vector>

namespace e2e {

// One line of the log as a test expects it: exactly this text, or a line whose value the
// run measures (a step's time left), matched by its shape.
struct ExpectedLine {
  enum class Kind { EXACT, STEP_TIME };
  Kind kind = Kind::EXACT;
  std::string text;
  // The part of the run the line belongs to ("start-up", "the crash", ...).
  std::string moment;
};

class LogModel {
 public:
  // A screen of the size, on a terminal with colours, and the sprite files of the folder
  // (the game's six, read by the model itself).
  LogModel(int columns, int rows, std::string spriteDir);

  // From the log's first line to the first step: the sprites, the screen, the match
  // controller and the title art, and the loop's first line.
  void startUp();
  // One step of the loop; a key code of -1 is a step in which no key arrives.
  void step(int key = -1);
  // Steps until the model's state is the game-over screen, with no key.
  void stepUntilGameOver(int limit);

  // The moment that the lines from now on belong to.
  void setMoment(const std::string& moment) { moment_ = moment; }
  const std::vector<ExpectedLine>& lines() const { return lines_; }
  int stepNumber() const { return stepCounter_; }
  bool isGameOver() const { return state_ == State::GAME_OVER; }
  bool isMatchEnding() const { return matchEnding_; }

 private:
  enum class State { GAME, MENU, TITLE, GAME_OVER };
  enum class Kind { CONTROLLER, ART, PLAYER_BIKE, WALL };
  // A registry of event interests, as every manager keeps one: its slots in order, each
  // a tag and the uids registered for it.
  struct Slot {
    std::string tag;
    std::vector<long> uids;
  };
  using Registry = std::vector<Slot>;
  struct Piece {
    Kind kind = Kind::WALL;
    std::string type = "undefined";
    std::vector<std::string> tags;
    int x = 0;
    int y = 0;
    // Bikes: cells per step along the row (+1 right, -1 left), the step countdown, the
    // colour and the wall length; walls: the owner (-1 for none), lifetime, forever.
    int heading = 0;
    float countdown = 0;
    int color = 0;
    int wallLength = 0;
    long owner = -1;
    int lifetime = 0;
    bool liveForever = false;
    int spriteIndex = 0;
    int slowDownCount = 0;
  };

  void log(const std::string& caller, const std::string& message);
  void logStepTime();

  void loadSprite(const std::string& file, const std::string& label);
  void getSprite(const std::string& label);

  long createObject(Kind kind);
  void registerInterest(long uid, const std::string& tag);
  void unregisterInterest(long uid, const std::string& tag);
  Registry& registryFor(const std::string& tag);
  void managerRegister(Registry& registry, long uid, const std::string& type, const std::string& tag);
  void managerUnregister(Registry& registry, long uid, const std::string& tag);
  void onEvent(Registry& registry, const std::string& tag, int key = 0, int color = 0);
  void markForDelete(long uid);
  void executeMarkedForDelete();
  void destroy(long uid);
  void update();
  void draw();

  void controllerStep();
  void controllerKey(int key);
  void changeState(State state);
  void deleteObjects();
  void setupRoom();
  void createPlayerBike(int x, int y, int heading, int color);
  void createWall(long owner, int x, int y, int lifetime);
  void moveBike(long uid);
  bool wallAt(int x, int y) const;
  void bikeDestroyed(int color);

  int columns_;
  int rows_;
  std::string spriteDir_;
  std::vector<ExpectedLine> lines_;
  std::string moment_ = "start-up";

  long nextUid_ = 0;
  std::map<long, Piece> pieces_;
  std::vector<long> world_;
  std::vector<long> marked_;
  Registry gameRegistry_;
  Registry inputRegistry_;
  Registry worldRegistry_;
  bool inputStarted_ = false;
  std::vector<std::string> spriteLabels_;
  int titleFrames_ = 0;

  int stepCounter_ = 0;
  State state_ = State::TITLE;
  bool matchEnding_ = false;
  int endCountdown_ = 33;
  int wallLength_ = 50;
  int player1Alive_ = 0;
  int player2Alive_ = 0;
};

}  // namespace e2e

#endif

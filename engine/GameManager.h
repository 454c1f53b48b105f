#ifndef BRIMSTACK_GAMEMANAGER_H
#define BRIMSTACK_GAMEMANAGER_H

#include <cstdint>

#include "Clock.h"
#include "Manager.h"

namespace brimstack {

inline constexpr int FRAME_TIME_MS = 33;

/// Owns the fixed-rate game loop and delivers the step event. The started flag means
/// here that the loop has already run: startUp() runs it only once.
class GameManager : public Manager {
 public:
  using Sleeper = int (*)(unsigned int microseconds);

  static GameManager& getInstance();

  /// Sizes the world's boundary and view to the screen, then runs the loop until game
  /// over is set.
  int startUp() override;
  /// Restarts the log, then runs the loop as startUp() does, without touching the
  /// screen or the world.
  int startUp(bool flush);
  int shutDown() override;

  void run(long frameTime);
  void setGameOver() { gameOver_ = true; }
  void setGameOver(bool gameOver) { gameOver_ = gameOver; }
  int getFrameTime() const { return FRAME_TIME_MS; }
  /// Work time of the latest step, in milliseconds.
  std::int64_t getLastStepTime() const { return lastStepTime_; }

  /// Replaces the loop's time source and its sleep, so that tests control both.
  void setTiming(Clock::Source source, Sleeper sleeper);

 private:
  GameManager();
  ~GameManager() override;

  int runOnce();

  bool gameOver_ = false;
  std::int64_t lastStepTime_ = 0;
  Clock::Source clockSource_;
  Sleeper sleeper_;
};

}  // namespace brimstack

#endif

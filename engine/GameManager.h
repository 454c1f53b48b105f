#ifndef BRIMSTACK_GAMEMANAGER_H
#define BRIMSTACK_GAMEMANAGER_H

#include <cstdint>

#include "Clock.h"
#include "Manager.h"

namespace brimstack {

/// The length of a step, in milliseconds: about 30 steps a second.
inline constexpr int FRAME_TIME_MS = 33;

/// Owns the fixed-rate game loop and delivers the step event. The started flag means
/// here that the loop has already run: startUp() runs it only once.
class GameManager : public Manager {
 public:
  /// Sleeps for the given microseconds, as usleep does.
  using Sleeper = int (*)(unsigned int microseconds);

  /// The one game manager, created at the first call.
  static GameManager& getInstance();

  /// Sizes the world's boundary and view to the screen, then runs the loop until game
  /// over is set.
  int startUp() override;
  /// Restarts the log, then runs the loop as startUp() does, without touching the
  /// screen or the world.
  int startUp(bool flush);
  /// Sets game over and shuts the log down; 0.
  int shutDown() override;

  /// Runs steps of frameTime milliseconds until game over is set: the step event, input,
  /// the world's update and drawing, then the screen. A step that overruns logs "LAG".
  /// After a hang-up (GraphicsManager::hangUpReceived) the next step ends the process
  /// through exit with status 129 (128 + SIGHUP, as a shell reports a process ended by
  /// it), so every manager shuts down as at a normal end.
  void run(long frameTime);
  /// Ends the loop after the current step (or, with false, lets it go on).
  ///@{
  void setGameOver() { gameOver_ = true; }
  void setGameOver(bool gameOver) { gameOver_ = gameOver; }
  ///@}
  /// The length of a step in milliseconds: FRAME_TIME_MS.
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

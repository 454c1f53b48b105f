#ifndef QUAZOR_BENCH_STEPPER_H
#define QUAZOR_BENCH_STEPPER_H

// One step of the game loop at a time, as GameManager::run performs it (the same log
// lines, the same phases in the same order) but without sleeping out the frame, with
// the work of each phase timed on the monotonic clock.

#include "Clock.h"

class GameManager;
class GraphicsManager;
class InputManager;
class LogManager;
class WorldManager;

namespace bench {

class Stepper {
 public:
  // Starts the input manager as the loop does, after the other managers.
  Stepper();

  int nextStep() const { return step_; }
  // Milliseconds of the step event, input, update, draw and swapBuffers in the last step.
  const double* phaseMs() const { return phaseMs_; }

  // Runs one step; returns the work time of phases 3 to 7 in milliseconds.
  double run();

 private:
  LogManager& log_;
  GameManager& game_;
  WorldManager& world_;
  GraphicsManager& graphics_;
  InputManager* input_ = nullptr;
  int step_ = 0;
  Clock clock_;
  double phaseMs_[5] = {};
};

}  // namespace bench

#endif

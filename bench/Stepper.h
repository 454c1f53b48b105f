#ifndef QUAZOR_BENCH_STEPPER_H
#define QUAZOR_BENCH_STEPPER_H

// One step of the game loop at a time, as GameManager::run performs it (the same log
// lines, the same phases in the same order) but without sleeping out the frame, with
// the work of each phase timed on the monotonic clock.

#include <brimstack/Clock.h>

namespace brimstack { class GameManager; }
namespace brimstack { class GraphicsManager; }
namespace brimstack { class InputManager; }
namespace brimstack { class LogManager; }
namespace brimstack { class WorldManager; }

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
  brimstack::LogManager& log_;
  brimstack::GameManager& game_;
  brimstack::WorldManager& world_;
  brimstack::GraphicsManager& graphics_;
  brimstack::InputManager* input_ = nullptr;
  int step_ = 0;
  brimstack::Clock clock_;
  double phaseMs_[5] = {};
};

}  // namespace bench

#endif

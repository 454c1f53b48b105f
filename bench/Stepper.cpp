/*
 * Drives one pass of the game loop per call to run() and takes time stamps between its phases. The
 * constructor fetches the managers, input last, and run() works through those stored handles. The
 * loop's own log lines are written before the first stamp and after the last, so they stay out of
 * the returned work.
 */
#include "Stepper.h"

#include <brimstack/EventStep.h>
#include <brimstack/GameManager.h>
#include <brimstack/GraphicsManager.h>
#include <brimstack/InputManager.h>
#include <brimstack/LogManager.h>
#include "Measure.h"
#include <brimstack/ResourceManager.h>
#include <brimstack/WorldManager.h>

using namespace brimstack;

namespace bench {

Stepper::Stepper()
    : log_(LogManager::getInstance()),
      game_(GameManager::getInstance()),
      world_(WorldManager::getInstance()),
      graphics_(GraphicsManager::getInstance()) {
  ResourceManager::getInstance();
  log_.log("GameManager::run()", "GETTING INPUT INSTANCE");
  input_ = &InputManager::getInstance();
}

double Stepper::run() {
  log_.log("GameManager::run()", "Run step %i", step_);
  ++step_;
  clock_.delta();
  // Six stamps bound five phases: the world update, phaseMs_[2], is at[3] - at[2], and the five
  // add up to the returned at[5] - at[0].
  long long at[6];
  at[0] = nowNs();
  EventStep stepEvent;
  game_.onEvent(&stepEvent);
  at[1] = nowNs();
  input_->getInput();
  at[2] = nowNs();
  world_.update();
  at[3] = nowNs();
  world_.draw();
  at[4] = nowNs();
  graphics_.swapBuffers();
  at[5] = nowNs();
  for (int phase = 0; phase < 5; ++phase) {
    phaseMs_[phase] = static_cast<double>(at[phase + 1] - at[phase]) / 1e6;
  }
  // Zero left is not lag: with a 33 ms frame, 33 ms used gives 0, while 34 gives -1 and logs LAG.
  const long remaining = FRAME_TIME_MS - static_cast<long>(clock_.split());
  if (remaining < 0) {
    log_.log("GameManager::run()", "LAG");
  }
  log_.log("GameManager::run()", "Step complete. Step time = %li", remaining);
  return static_cast<double>(at[5] - at[0]) / 1e6;
}

}  // namespace bench

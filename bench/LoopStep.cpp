/*
 * Performs one loop step on the engine's singletons and times its phases. The opening and closing
 * log lines stay outside the time, and readLog cuts the log at such lines.
 */
#include "LoopStep.h"

#include <brimstack/Clock.h>
#include <brimstack/EventStep.h>
#include <brimstack/GameManager.h>
#include <brimstack/GraphicsManager.h>
#include <brimstack/InputManager.h>
#include <brimstack/LogManager.h>
#include <brimstack/WorldManager.h>
#include "Measure.h"

using namespace brimstack;

namespace bench {

double loopStep(int& number) {
  LogManager& log = LogManager::getInstance();
  log.log("GameManager::run()", "Run step %i", number);
  ++number;
  Clock clock;
  const long long start = nowNs();
  EventStep stepEvent;
  GameManager::getInstance().onEvent(&stepEvent);
  InputManager::getInstance().getInput();
  WorldManager::getInstance().update();
  WorldManager::getInstance().draw();
  GraphicsManager::getInstance().swapBuffers();
  // Taken before the closing lines are logged; 4,200,000 ns gives 4.2 ms.
  const double work = static_cast<double>(nowNs() - start) / 1e6;
  const long remaining = FRAME_TIME_MS - static_cast<long>(clock.split());
  if (remaining < 0) {
    // A late step logs this as well as the line below, which then carries a negative time.
    log.log("GameManager::run()", "LAG");
  }
  log.log("GameManager::run()", "Step complete. Step time = %li", remaining);
  return work;
}

}  // namespace bench

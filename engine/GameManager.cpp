#include "GameManager.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "Box.h"
#include "EventStep.h"
#include "GraphicsManager.h"
#include "InputManager.h"
#include "LogManager.h"
#include "ResourceManager.h"
#include "WorldManager.h"

namespace brimstack {

namespace {

int sleepMicroseconds(unsigned int microseconds) { return usleep(microseconds); }

}  // namespace

GameManager& GameManager::getInstance() {
  static GameManager instance;
  return instance;
}

// The log is created inside this constructor so that it is destroyed after the game
// manager, whose shutdown closes it.
GameManager::GameManager() : clockSource_(Clock::monotonicNow), sleeper_(sleepMicroseconds) {
  LogManager::getInstance();
  setStarted(false);
}

GameManager::~GameManager() { GameManager::shutDown(); }

void GameManager::setTiming(Clock::Source source, Sleeper sleeper) {
  clockSource_ = source;
  sleeper_ = sleeper;
}

int GameManager::startUp() {
  LogManager::getInstance();
  GraphicsManager& graphics = GraphicsManager::getInstance();
  WorldManager& world = WorldManager::getInstance();
  world.setBoundry(Box(Position(0, 0), graphics.getHorizontal(), graphics.getVertical()));
  world.setView(Box(Position(0, 0), graphics.getHorizontal(), graphics.getVertical()));
  return runOnce();
}

int GameManager::startUp(bool flush) {
  LogManager::getInstance().startUp(flush);
  return runOnce();
}

int GameManager::runOnce() {
  setGameOver(false);
  if (!isStarted()) {
    run(FRAME_TIME_MS);
  }
  setStarted(true);
  return 0;
}

int GameManager::shutDown() {
  setGameOver();
  LogManager::getInstance().shutDown();
  return 0;
}

void GameManager::run(long frameTime) {
  LogManager& log = LogManager::getInstance();
  WorldManager& world = WorldManager::getInstance();
  ResourceManager::getInstance();
  log.log("GameManager::run()", "GETTING INPUT INSTANCE");
  InputManager& input = InputManager::getInstance();
  GraphicsManager& graphics = GraphicsManager::getInstance();

  int step = 0;
  Clock clock(clockSource_);
  while (!gameOver_) {
    if (GraphicsManager::hangUpReceived()) {
      // The terminal is gone or going: the game ends as at a normal exit, which gives
      // the terminal back and closes the log, with the status a shell reports for a
      // process the hang-up ended.
      log.log("GameManager::run()", "hang-up: ending the game");
      std::exit(128 + SIGHUP);
    }
    if (const int signal = GraphicsManager::endingSignalReceived(); signal != 0) {
      // CTRL + C, CTRL + \ or SIGTERM with terminals joined: the game ends as at a
      // normal exit, which gives each of them back, with the status that those signals
      // give when nobody has joined.
      log.log("GameManager::run()", "signal %i: ending the game for every terminal", signal);
      std::exit(EXIT_FAILURE);
    }
    log.log("GameManager::run()", "Run step %i", step);
    // Wraps instead of overflowing after 2^31 steps (about two years of play).
    step = static_cast<int>(static_cast<unsigned int>(step) + 1U);
    clock.delta();

    EventStep stepEvent;
    onEvent(&stepEvent);
    input.getInput();
    world.update();
    world.draw();
    graphics.swapBuffers();

    lastStepTime_ = clock.split();
    const long remaining = frameTime - static_cast<long>(lastStepTime_);
    if (remaining < 0) {
      log.log("GameManager::run()", "LAG");
    } else {
      sleeper_(static_cast<unsigned int>(remaining * 1000));
    }
    log.log("GameManager::run()", "Step complete. Step time = %li", remaining);
  }
}

}  // namespace brimstack

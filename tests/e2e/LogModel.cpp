/*
 * Plays a match without the game and records, line by line, the log the game is expected to write.
 * startUp() creates the controller and its registrations, without which step() reaches no object;
 * step() then sends the step event and any key through the registries and runs update() and
 * draw(). Handlers create objects at once but only mark them for deletion, and the next update()
 * removes them before bikes move. Uids, registration order and world order show in the logged
 * text, so the order of calls is part of the result.
 */
#include "LogModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace e2e {

namespace {

const std::string kStep = "__step__";
const std::string kKeyboard = "__keyboard__";
const std::string kBikeDestroy = "__event_bike_destroy";
constexpr int kSpace = 32;
constexpr int kEndSteps = 33;

// The six sprites in the order the game loads them.
const std::vector<std::pair<std::string, std::string>> kSprites = {
    {"sprites/spr-bike-white.txt", "whiteBike"}, {"sprites/spr-bike-blue.txt", "blueBike"},
    {"sprites/spr-bike-green.txt", "greenBike"}, {"sprites/spr-bike-red.txt", "redBike"},
    {"sprites/spr-bike-yellow.txt", "yellowBike"}, {"sprites/spr-quazor.txt", "title"},
};

std::string prefixOf(const std::string& caller) { return "Message: \t " + caller + " \t\t\t\t\t\t"; }

bool beginsWith(const std::string& line, const std::string& start) { return line.compare(0, start.size(), start) == 0; }

}  // namespace

LogModel::LogModel(int columns, int rows, std::string spriteDir)
    : columns_(columns), rows_(rows), spriteDir_(std::move(spriteDir)) {}

void LogModel::log(const std::string& caller, const std::string& message) {
  lines_.push_back({ExpectedLine::Kind::EXACT, prefixOf(caller) + message, moment_});
}

void LogModel::logStepTime() {
  // The text stops where the number begins, and no LAG line is recorded: firstDifference() reads
  // the measured value and allows for LAG itself.
  lines_.push_back({ExpectedLine::Kind::STEP_TIME, prefixOf("GameManager::run()") + "Step complete. Step time = ", moment_});
}

// ---- Start-up and the loop -------------------------------------------------------------

void LogModel::startUp() {
  log("LogManager::startUp()", "Log Started");
  log("ResourceManager::CONS()", "STARTING RESOURCE MANAGER");
  for (const auto& [file, label] : kSprites) {
    loadSprite(file, label);
  }
  log("GraphicsManager::startUp()", "setting up colors");
  log("GraphicsManager::startUp()", "set up colors");
  log("GraphicsManager::startUp()", "SUCCESS");

  // The match controller: it enters the title at once, then registers its three events.
  const long controller = createObject(Kind::CONTROLLER);
  state_ = State::TITLE;
  changeState(State::TITLE);
  // The keyboard is the first input tag registered, so the input manager's start line falls inside
  // this call; another order would move it in the log.
  registerInterest(controller, kKeyboard);
  registerInterest(controller, kStep);
  registerInterest(controller, kBikeDestroy);
  log("GameManager::run()", "GETTING INPUT INSTANCE");
}

// The order decides what a key does within its step: Space in the menu creates the bikes after the
// step event has gone out, so they miss that event but are in the world for this step's update().
void LogModel::step(int key) {
  log("GameManager::run()", "Run step " + std::to_string(stepCounter_));
  ++stepCounter_;
  onEvent(gameRegistry_, kStep);
  log("InputManager::getInput()", "checking for input...");
  if (key >= 0) {
    log("InputManager::getInput()", "key pressed --------- " + std::to_string(key));
    onEvent(inputRegistry_, kKeyboard, key);
  }
  update();
  draw();
  log("GraphicsManager::swapBuffers()", "drawing..");
  log("GraphicsManager::swapBuffers()", "\tSUCCESS");
  logStepTime();
}

void LogModel::stepUntilGameOver(int limit) {
  for (int taken = 0; !isGameOver() && taken < limit; ++taken) {
    step();
  }
  // ADD_FAILURE() does not end the test, so the caller goes on with a match that is not over.
  if (!isGameOver()) {
    ADD_FAILURE() << "the model's match did not end within " << limit << " steps";
  }
}

// ---- Sprites ---------------------------------------------------------------------------

// The sprite files of the game are well formed: a header of four lines, then each frame's
// rows and its end line. The model reads them as the loader does and writes its lines.
void LogModel::loadSprite(const std::string& file, const std::string& label) {
  const std::string caller = "ResourceManager::loadSprite()";
  log(caller, "Loading sprite " + file);
  // The directory part is swapped for spriteDir_: sprites/spr-quazor.txt is opened there as
  // spr-quazor.txt, while the log keeps the full name.
  std::ifstream in(spriteDir_ + "/" + file.substr(file.find('/') + 1));
  std::string line;
  // Reads the next line into the shared buffer and returns the number after the tag. A failure
  // returns 0, so a missing file gives zero frames and the frame loop does not run.
  auto header = [&](const std::string& tag) {
    if (!std::getline(in, line) || !beginsWith(line, tag)) {
      ADD_FAILURE() << file << ": the model reads only well-formed sprite files (" << tag << ")";
      return 0;
    }
    return std::atoi(line.c_str() + tag.size());
  };
  const int frames = header("frames");
  const int width = header("width");
  const int height = header("height");
  log(caller, "the loaded width was " + std::to_string(width));
  header("color");
  for (int frame = 0; frame < frames; ++frame) {
    for (int row = 0; row < height; ++row) {
      std::getline(in, line);
      log("ResourceManager::readFrame()", "frame read" + line);
    }
    std::getline(in, line);
    if (!beginsWith(line, "end")) {
      ADD_FAILURE() << file << ": a frame without its end line";
    }
    log("ResourceManager::readFrame()", "sucessfully loaded a frame");
  }
  spriteLabels_.push_back(label);
  if (label == "title") {
    titleFrames_ = frames;
  }
}

// Labels are logged in load order up to the match. The title is loaded last of six, so asking for
// it lists six names first; an unknown label ends without a match line.
void LogModel::getSprite(const std::string& label) {
  log("ResourceManager::getSprite()", "starting spritecount = " + std::to_string(spriteLabels_.size()));
  for (const std::string& held : spriteLabels_) {
    log("ResourceManager::getSprite()", "sprite label " + held);
    if (held == label) {
      // The comparison is byte for byte, so the punctuation of this caller text is part of what
      // the test expects.
      log("ResourceManager:;getSprite()", "found match");
      return;
    }
  }
}

// ---- Objects, interests and the world --------------------------------------------------

long LogModel::createObject(Kind kind) {
  const long uid = nextUid_++;
  log("Object::Object()", "created new object uid = " + std::to_string(uid));
  log("WorldManager::insertObject()", "inserting object uid = " + std::to_string(uid));
  // The type is not set here: createWall() and createPlayerBike() set it before they register,
  // because managerRegister() logs it.
  pieces_[uid].kind = kind;
  world_.push_back(uid);
  return uid;
}

LogModel::Registry& LogModel::registryFor(const std::string& tag) {
  if (tag == kStep) {
    return gameRegistry_;
  }
  if (tag == kKeyboard || tag == "__mouse__") {
    return inputRegistry_;
  }
  return worldRegistry_;
}

void LogModel::registerInterest(long uid, const std::string& tag) {
  Piece& piece = pieces_[uid];
  const std::string caller = "Object::registerInterest()";
  log(caller, "registering uid " + std::to_string(uid) + " in " + tag);
  Registry& registry = registryFor(tag);
  if (&registry == &inputRegistry_) {
    log(caller, "\tINPUT EVENT");
    // The input manager is made at its first use, and starts itself.
    if (!inputStarted_) {
      log("InputManager::startUp()", "input init. 1");
      inputStarted_ = true;
    }
  } else if (&registry == &worldRegistry_) {
    log(caller, "\tUNKNOWN EVENT " + tag);
  }
  managerRegister(registry, uid, piece.type, tag);
  // The count is logged before the tag is added, so an object's first registration says 0.
  log(caller, "\t uid = " + std::to_string(uid) + " has " + std::to_string(piece.tags.size()) + " eventCount");
  piece.tags.push_back(tag);
}

// Objects with the same tag share a slot, and a new tag goes to the end. Both orders matter:
// onEvent() calls uids in slot order, and managerUnregister() logs the slots one by one.
void LogModel::managerRegister(Registry& registry, long uid, const std::string& type, const std::string& tag) {
  const std::string caller = "Manager::registerInterest()";
  log(caller, "tracking... " + type + " " + tag);
  for (Slot& slot : registry) {
    if (slot.tag == tag) {
      slot.uids.push_back(uid);
      log(caller, "equal. eventlistCount = " + std::to_string(registry.size()));
      return;
    }
  }
  log(caller, "tracking2...");
  registry.push_back({tag, {uid}});
  log(caller, "added new eventtype eventCount = " + std::to_string(registry.size()));
}

// The loop goes on after a match because each comparison is a log line. A tag held twice loses its
// last entry; a tag not held returns before a registry is touched.
void LogModel::unregisterInterest(long uid, const std::string& tag) {
  Piece& piece = pieces_[uid];
  const std::string caller = "Object::unregisterInterest()";
  log(caller, "start " + tag);
  int last = -1;
  for (size_t i = 0; i < piece.tags.size(); ++i) {
    log(caller, "compare " + piece.tags[i]);
    if (piece.tags[i] == tag) {
      last = static_cast<int>(i);
    }
  }
  if (last < 0) {
    return;
  }
  Registry& registry = registryFor(tag);
  if (&registry == &gameRegistry_) {
    log(caller, "sending unreg to gamemanager");
  } else if (&registry == &inputRegistry_) {
    log(caller, "sending unreg to inputmanager");
  } else {
    log(caller, "sending unreg to worldmanager");
  }
  managerUnregister(registry, uid, tag);
  piece.tags.erase(piece.tags.begin() + last);
}

// Every slot is compared and logged, past the match too. An emptied slot is erased after the loop,
// since erasing inside it would shift the slots still to be compared.
void LogModel::managerUnregister(Registry& registry, long uid, const std::string& tag) {
  log("Manager::unregisterInterest()", "KILLING!!! " + std::to_string(registry.size()) + " " + tag);
  int matched = -1;
  for (size_t k = 0; k < registry.size(); ++k) {
    log("Manager::unregisterInterset()", "comparing " + registry[k].tag);
    if (registry[k].tag == tag) {
      log("Manager::unregisterInterest()", "removing obj");
      std::vector<long>& uids = registry[k].uids;
      if (const auto at = std::find(uids.begin(), uids.end(), uid); at != uids.end()) {
        uids.erase(at);
      }
      matched = static_cast<int>(k);
    }
  }
  if (matched >= 0 && registry[matched].uids.empty()) {
    registry.erase(registry.begin() + matched);
  }
}

// Every object registered for the tag, in registration order, read afresh before each:
// a handler may register another one, which then gets the same event.
void LogModel::onEvent(Registry& registry, const std::string& tag, int key, int color) {
  for (size_t i = 0;; ++i) {
    // Looked up again each round because a handler may grow the registry and move its slots. With
    // Space in the menu, the controller at index 0 creates two bikes, which register for the
    // keyboard and are called at indices 1 and 2.
    const auto slot = std::find_if(registry.begin(), registry.end(), [&](const Slot& s) { return s.tag == tag; });
    if (slot == registry.end() || i >= slot->uids.size()) {
      return;
    }
    const long uid = slot->uids[i];
    Piece& piece = pieces_[uid];
    log("Manager::onEvent()", "uid = " + std::to_string(uid));
    log("Manager::onEvent()", tag + " calling on event " + std::to_string(uid));
    log("Manager::onEvent()", "OBJECT TYPE = " + piece.type);
    switch (piece.kind) {
      case Kind::CONTROLLER:
        if (tag == kStep) {
          controllerStep();
        } else if (tag == kKeyboard) {
          log("MenuControl::eventHandler", "Got Keyboard Event");
          controllerKey(key);
        } else if (tag == kBikeDestroy) {
          log("MenuControl::eventHandler", "Got EVENT_BIKE_DESTROY");
          bikeDestroyed(color);
        }
        break;
      case Kind::PLAYER_BIKE:
        // Keys are not steering keys in the runs the model plays: a bike logs only steps.
        if (tag == kStep) {
          log("Bike::eventHandler()", "... uid = " + std::to_string(uid));
          log("Bike::eventHandler()", "made a wall!!!");
        } else if (key != kSpace) {
          ADD_FAILURE() << "the model does not steer bikes (key " << key << ")";
        }
        break;
      case Kind::WALL:
        // A wall laid in step N's update() gets its first step event in step N + 1. With a
        // lifetime of 5 it is marked in step N + 5 and removed by that step's update().
        if (tag == kStep && --piece.lifetime <= 0 && !piece.liveForever) {
          markForDelete(uid);
        }
        break;
      case Kind::ART:
        break;
    }
  }
}

void LogModel::markForDelete(long uid) {
  log("WorldManager::markForDelete()", "Marking object uid = " + std::to_string(uid) + " for delete");
  // The line is logged on each call, but the uid is listed once. destroy() relies on that: a
  // second pass over the same uid would not find it in world_.
  if (std::find(marked_.begin(), marked_.end(), uid) == marked_.end()) {
    marked_.push_back(uid);
  }
}

// The deletion list is walked as it grows: a bike's destructor marks its walls, and they
// go in the same pass.
void LogModel::executeMarkedForDelete() {
  // Indexed, since destroy() can append to marked_ and move its storage. Clearing waits until the
  // end, so a uid destroyed in this pass cannot be listed again.
  for (size_t i = 0; i < marked_.size(); ++i) {
    destroy(marked_[i]);
  }
  marked_.clear();
  log("WorldManager::executeMarkedForDelete", "Number of update objs : " + std::to_string(world_.size()));
}

// A bike marks its own walls and announces its end while it is still in world_ and pieces_, so the
// controller hears of it before the removal lines are logged. Border walls have owner -1 and stay.
void LogModel::destroy(long uid) {
  Piece& piece = pieces_[uid];
  if (piece.kind == Kind::PLAYER_BIKE) {
    log("BikePlayer::~BikePlayer", "go away");
    log("Bike::~Bike", "go away");
    const std::vector<long> snapshot = world_;
    for (const long other : snapshot) {
      if (pieces_[other].kind == Kind::WALL && pieces_[other].owner == uid) {
        markForDelete(other);
      }
    }
    onEvent(worldRegistry_, kBikeDestroy, 0, piece.color);
  }
  log("Object::~Object()", "removing object uid = " + std::to_string(uid) + " ");
  log("Object::~Object()", "interested events " + std::to_string(piece.tags.size()));
  // A copy, because unregisterInterest() erases from piece.tags.
  const std::vector<std::string> tags = piece.tags;
  for (const std::string& tag : tags) {
    log("Object::~Object()", "removing interst in " + tag);
    unregisterInterest(uid, tag);
  }
  log("WorldManager::removeObject()", "removing object uid = " + std::to_string(uid));
  world_.erase(std::find(world_.begin(), world_.end(), uid));
  pieces_.erase(uid);
}

// Deletions first, then every object in the world's order, new ones included; of the
// pieces the model knows only bikes move.
void LogModel::update() {
  // Deleting first means a bike that crashed in the previous step is gone before it could move
  // again.
  executeMarkedForDelete();
  // Indexed because moveBike() appends walls to world_ during the loop.
  for (size_t i = 0; i < world_.size(); ++i) {
    if (pieces_[world_[i]].kind == Kind::PLAYER_BIKE) {
      moveBike(world_[i]);
    }
  }
}

void LogModel::draw() {
  for (const long uid : world_) {
    Piece& piece = pieces_[uid];
    if (piece.kind == Kind::CONTROLLER && state_ == State::MENU) {
      log("MenuControl::draw", "state is MENU, drawing text");
    } else if (piece.kind == Kind::ART) {
      log("Object::draw()", "drawTime");
      // Logged before the advance: from zero counters and with three frames, successive draws say
      // 0, 0, 1, 1, 2, 2, 0.
      log("Object::draw()", "x = " + std::to_string(piece.x) + " y = " + std::to_string(piece.y) +
                                " :: index = " + std::to_string(piece.spriteIndex));
      // The title's frames advance on every second draw.
      if (++piece.slowDownCount >= 2) {
        piece.slowDownCount = 0;
        if (++piece.spriteIndex >= titleFrames_) {
          piece.spriteIndex = 0;
        }
      }
    }
  }
}

// ---- The match controller --------------------------------------------------------------

void LogModel::controllerStep() {
  // Counts only while the match is ending. From 33, a flag set in step N's update() is first
  // counted in step N + 1, and the game over comes in step N + 33.
  if (matchEnding_ && --endCountdown_ <= 0) {
    endCountdown_ = kEndSteps;
    matchEnding_ = false;
    setMoment("the game over");
    changeState(State::GAME_OVER);
  }
}

void LogModel::controllerKey(int key) {
  if (key != kSpace) {
    ADD_FAILURE() << "the model knows only Space on the controller (key " << key << ")";
    return;
  }
  switch (state_) {
    case State::MENU:
      changeState(State::GAME);
      break;
    case State::GAME:
      // Space changes nothing while the match is ending, so the countdown runs on to the game
      // over.
      if (!matchEnding_) {
        changeState(State::MENU);
      }
      break;
    case State::GAME_OVER:
      changeState(State::TITLE);
      break;
    case State::TITLE:
      changeState(State::MENU);
      break;
  }
}

void LogModel::changeState(State state) {
  // Set before the work below: when bikes marked by leaving GAME are destroyed later,
  // bikeDestroyed() no longer sees GAME and starts no ending.
  state_ = state;
  const char* const text = state == State::GAME ? "GAME" : state == State::MENU ? "MENU" : "UNKNOWN";
  log("MenuControl::changeState", std::string("State is now ") + text);
  switch (state) {
    case State::GAME:
      setupRoom();
      log("MenuControl::changeState", "State is now GAME");
      break;
    case State::MENU:
      deleteObjects();
      log("MenuControl::changeState", "State is now MENU");
      break;
    case State::TITLE: {
      // Must come before the new art is created, or the art would be marked too once it has its
      // type.
      deleteObjects();
      const long art = createObject(Kind::ART);
      Piece& piece = pieces_[art];
      piece.type = "bikeart";
      piece.x = columns_ / 2;
      piece.y = rows_ / 2 - 5;
      getSprite("title");
      break;
    }
    case State::GAME_OVER:
      deleteObjects();
      break;
  }
}

void LogModel::deleteObjects() {
  const std::vector<long> snapshot = world_;
  for (const long uid : snapshot) {
    // The choice is by type name, so a piece whose type is not in this list outlives the state
    // change.
    const std::string& type = pieces_[uid].type;
    if (type == "wall" || type == "bikeplayer" || type == "bikeai" || type == "bike" || type == "bikeart") {
      markForDelete(uid);
    }
  }
}

// The two players on their mirrored start cells, player 1 at (2, 4) heading right and
// player 2 at (W - 3, H - 5) heading left, then the border: for each column its top and
// bottom wall, then for each row its left and right one.
void LogModel::setupRoom() {
  // Bikes are created before walls and so get lower uids and earlier places in the registries.
  // Each corner gets two walls, one from each loop: an 80 by 24 field makes 160 + 48 = 208 border
  // walls.
  player1Alive_ = 1;
  player2Alive_ = 1;
  createPlayerBike(2, 4, +1, 2);
  createPlayerBike(columns_ - 3, rows_ - 5, -1, 1);
  for (int x = 0; x < columns_; ++x) {
    createWall(-1, x, 0, 0);
    createWall(-1, x, rows_ - 1, 0);
  }
  for (int y = 0; y < rows_; ++y) {
    createWall(-1, 0, y, 0);
    createWall(-1, columns_ - 1, y, 0);
  }
}

void LogModel::createPlayerBike(int x, int y, int heading, int color) {
  const long uid = createObject(Kind::PLAYER_BIKE);
  Piece& piece = pieces_[uid];
  piece.x = x;
  piece.y = y;
  piece.heading = heading;
  piece.color = color;
  piece.wallLength = wallLength_;
  // The registration lines below log this type; events that reach the bike later log bikeplayer.
  piece.type = "bike";
  log("Bike::cons", "inside bike");
  registerInterest(uid, kStep);
  log("BikePlayer::cons", "inside bikePlayer");
  registerInterest(uid, kKeyboard);
  pieces_[uid].type = "bikeplayer";
}

void LogModel::createWall(long owner, int x, int y, int lifetime) {
  const long uid = createObject(Kind::WALL);
  Piece& piece = pieces_[uid];
  piece.owner = owner;
  piece.x = x;
  piece.y = y;
  // Lifetimes above 80 are cut to 80. Zero or less makes a wall that step events do not remove, as
  // on the border.
  piece.lifetime = std::min(lifetime, 80);
  piece.liveForever = lifetime <= 0;
  piece.type = "wall";
  registerInterest(uid, kStep);
}

bool LogModel::wallAt(int x, int y) const {
  // Searches pieces_, so a piece that is marked but not yet destroyed still blocks its cell.
  return std::any_of(pieces_.begin(), pieces_.end(), [&](const auto& entry) {
    const Piece& piece = entry.second;
    return (piece.kind == Kind::WALL || piece.kind == Kind::PLAYER_BIKE) && piece.x == x && piece.y == y;
  });
}

// A bike along its row at one cell per step: the countdown that turns the velocity into
// cells gives two cells on the first step, then one. A bike whose target holds a wall
// (or a bike) has its collision, marks itself and stays; otherwise it lays a wall on
// every cell it leaves.
void LogModel::moveBike(long uid) {
  Piece& bike = pieces_[uid];
  bike.countdown -= 1.0f;
  if (bike.countdown > 0) {
    return;
  }
  // From a countdown of 0: it drops to -1, floor(1 + 1) gives 2 cells, and the next line leaves 1.
  // A step later it drops to 0, which gives 1 cell and leaves 1 again.
  const int cells = static_cast<int>(std::floor(1 - bike.countdown));
  bike.countdown = std::fmod(bike.countdown, 1.0f) + 1;
  const int target = bike.x + bike.heading * cells;
  for (int x = bike.x + bike.heading; x != target; x += bike.heading) {
    if (wallAt(x, bike.y)) {
      ADD_FAILURE() << "the model does not stop bikes on their way (" << x << ", " << bike.y << ")";
    }
  }
  if (wallAt(target, bike.y)) {
    // The mark comes after this update()'s deletions, so the bike is destroyed in the next step,
    // still gets that step's event, and the match starts ending only then.
    setMoment("the crash");
    log("Bike::eventHandler()", "... uid = " + std::to_string(uid));
    markForDelete(uid);
    log("WorldManager::moveObject()", "do not allow movement");
    return;
  }
  log("WorldManager:;moveObject()", "moved object " + std::to_string(uid));
  const int y = bike.y;
  const int from = bike.x;
  const int heading = bike.heading;
  const int length = bike.wallLength;
  bike.x = target;
  // A move from 2 to 4 lays walls on 2 and 3 and leaves the bike's new cell free.
  for (int x = from; x != target; x += heading) {
    createWall(uid, x, y, length);
  }
}

void LogModel::bikeDestroyed(int color) {
  // The colors are those setupRoom() gives: 2 for player 1, 1 for player 2.
  if (color == 2) {
    player1Alive_ = 0;
  } else if (color == 1) {
    player2Alive_ = 0;
  }
  // One loss leaves a sum of 1 and starts the ending. A second loss sets the flag again but does
  // not restart the countdown.
  if (state_ == State::GAME && player1Alive_ + player2Alive_ <= 1) {
    matchEnding_ = true;
  }
}

}  // namespace e2e

// Frame-budget benchmark. Plays scripted matches through the real engine and game (real
// world manager, real curses on a pseudo-terminal of a chosen size, the real log file)
// and prints one table: how long the work of a loop step takes against the 33 ms frame,
// how much of that the log's own writes demand, what reaches the terminal, and how much
// memory the process holds.
//
// Every scenario runs in a child process of its own, in a fresh temporary directory,
// with fresh singletons; the child sends one result line back through a pipe and the
// parent, whose standard output curses never touches, prints the table.
//
// The loop is driven step by step exactly as GameManager::run drives it (the same log
// lines, the same phases in the same order); the work of phases 3 to 7 (step event,
// input, world update, world draw, swapBuffers) is timed with the monotonic clock. The
// frame is not slept out: between two steps the benchmark only waits, untimed, until
// the terminal output of the step has been drained and counted.
//
// Usage: framebudget [--only A,B,...] [--cap STEPS] [--slowest] [--no-floor] [--keep-logs DIR]
//   --only       run only the named scenarios
//   --cap        measure at most this many match steps per scenario
//   --slowest    list the five slowest steps of each scenario under the table
//   --no-floor   skip the floor (for profiling the game alone)
//   --keep-logs  copy each scenario's whole log into DIR (NAME.log: every line the log
//                wrote, across its files), with a table of its steps (NAME.steps.csv)
//
// The log keeps only its newest lines on disk (brimstack.log and, once it has rotated,
// brimstack.log.1). To read a scenario's whole log back, the benchmark copies it as it
// is written, looking after every step. The floor writes to a file under the same limit
// and counts every line of the log into it, so that it rotates at the same lines.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Box.h"
#include "Clock.h"
#include "EventStep.h"
#include "GameManager.h"
#include "GraphicsManager.h"
#include "InputManager.h"
#include "Keys.h"
#include "LogFile.h"
#include "LogManager.h"
#include "MenuControl.h"
#include "ResourceManager.h"
#include "Wall.h"
#include "WorldManager.h"

namespace {

constexpr double kFrameMs = FRAME_TIME_MS;
constexpr int kMenuWallLength = 50;  // the menu's setting before any arrow key
constexpr int kSpace = ' ';

struct Scenario {
  const char* name;
  int columns;
  int rows;
  bool players;     // both scripted players besides both computer bikes
  int wallLength;   // chosen in the menu; 0 = endless walls
  int presetWalls;  // endless walls the benchmark lays once the match has begun
  int stepCap;           // match steps to measure at most
  bool matchAfterMatch;  // play on through game over, title and menu until the cap
  bool floor;            // replay the log to measure the floor
};

constexpr Scenario kScenarios[] = {
    {"A", 80, 24, true, 50, 0, 3000, true, true},
    {"B", 80, 24, false, 0, 0, 20000, false, true},
    {"C", 99, 50, false, 0, 0, 20000, false, true},
    {"D", 99, 50, false, 0, 4000, 20000, false, true},
    {"A-long", 80, 24, true, 50, 0, 10000, true, false},
};

struct Result {
  int steps = 0;
  int matchesEnded = 0;
  double workMedian = 0;
  double workP99 = 0;
  double workMax = 0;
  int lagSteps = 0;
  double logCallsPerStep = 0;
  double logBytesPerStep = 0;
  double floorMedian = -1;
  double floorP99 = -1;
  double termMean = 0;
  long long termMax = 0;
  int maxObjects = 0;
  long rssStart = 0;
  long rssEnd = 0;
  long rssPeak = 0;
  int rotations = 0;         // of the log during the scenario
  double rotationWork = -1;  // most work of a match step whose timed lines rotated the log
  // The slowest steps: step number, work ms, floor ms, log calls.
  struct Slow {
    int step;
    double work;
    double floor;
    long long calls;
    double phases[5];
  };
  std::vector<Slow> slowest;
};

long long nowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  // Nearest rank: the smallest value with at least this fraction of the values at or
  // below it.
  size_t rank = static_cast<size_t>(fraction * static_cast<double>(values.size()) + 0.999999);
  rank = std::clamp<size_t>(rank, 1, values.size());
  return values[rank - 1];
}

long residentKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t length = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0) {
      return std::atol(line.c_str() + length);
    }
  }
  return -1;
}

// The terminal of the child: a pseudo-terminal of the scenario's size on descriptors 0
// and 1, whose output a thread drains and counts.
class Terminal {
 public:
  Terminal(int columns, int rows) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      std::perror("framebudget: pseudo-terminal");
      _exit(2);
    }
    const int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave < 0) {
      std::perror("framebudget: pseudo-terminal slave");
      _exit(2);
    }
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(slave, TIOCSWINSZ, &size);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(slave);
    std::thread([this] {
      char buffer[65536];
      ssize_t got = 0;
      while ((got = read(master_, buffer, sizeof buffer)) > 0) {
        bytes_ += got;
      }
    }).detach();
  }

  // Waits until what curses wrote has passed through the terminal and been counted,
  // then returns the count so far.
  long long settle() {
    long long seen = bytes_.load();
    for (int quiet = 0; quiet < 2;) {
      usleep(100);
      int pending = 0;
      ioctl(master_, FIONREAD, &pending);
      const long long now = bytes_.load();
      if (now == seen && pending == 0) {
        ++quiet;
      } else {
        quiet = 0;
        seen = now;
      }
    }
    return seen;
  }

 private:
  int master_ = -1;
  std::atomic<long long> bytes_{0};
};

// One step of the game loop, as GameManager::run performs it, without the sleep.
class Stepper {
 public:
  Stepper()
      : log_(LogManager::getInstance()),
        game_(GameManager::getInstance()),
        world_(WorldManager::getInstance()),
        graphics_(GraphicsManager::getInstance()) {
    ResourceManager::getInstance();
    log_.log("GameManager::run()", "GETTING INPUT INSTANCE");
    input_ = &InputManager::getInstance();
  }

  int nextStep() const { return step_; }
  // Milliseconds of the step event, input, update, draw and swapBuffers in the last step.
  const double* phaseMs() const { return phaseMs_; }

  // Returns the work time of phases 3 to 7 in milliseconds.
  double run() {
    log_.log("GameManager::run()", "Run step %i", step_);
    ++step_;
    clock_.delta();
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
    const long long start = at[0];
    const long long end = at[5];
    const long remaining = FRAME_TIME_MS - static_cast<long>(clock_.split());
    if (remaining < 0) {
      log_.log("GameManager::run()", "LAG");
    }
    log_.log("GameManager::run()", "Step complete. Step time = %li", remaining);
    return static_cast<double>(end - start) / 1e6;
  }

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

// The whole log of a scenario, copied as it is written into one file (kWholeLog), with
// the offsets where each of the log's files began in it. The log keeps only its newest
// files and cuts away the ones it replaces, so the copy is taken while they last:
// follow(), called after every step, reads what the live file gained, and when the log
// has moved to a new file it reads the old one (complete once rotated) to its end
// first. It misses nothing unless the log rotates twice within a step, which lost()
// then reports.
constexpr const char* kWholeLog = "whole.log";

class LogCopy {
 public:
  LogCopy() : buffer_(1 << 16), copy_(std::fopen(kWholeLog, "w")) {
    starts_.reserve(256);
    follow();
  }
  ~LogCopy() {
    if (live_ >= 0) {
      close(live_);
    }
    if (copy_ != nullptr) {
      std::fclose(copy_);
    }
  }
  LogCopy(const LogCopy&) = delete;
  LogCopy& operator=(const LogCopy&) = delete;

  void follow() {
    struct stat now {};
    if (stat(LOG_FILE_NAME, &now) == 0 && (live_ < 0 || now.st_ino != inode_)) {
      if (live_ >= 0) {
        drain();
        close(live_);
        struct stat older {};
        lost_ = lost_ || stat(LOG_ROTATED_NAME, &older) != 0 || older.st_ino != inode_;
      }
      live_ = open(LOG_FILE_NAME, O_RDONLY);
      inode_ = now.st_ino;
      starts_.push_back(copied_);
    }
    drain();
  }

  // Completes the copy; call once the log has been flushed.
  void finish() {
    follow();
    std::fflush(copy_);
  }

  // Offsets in the copy where the log's files began, the first at 0.
  const std::vector<long long>& starts() const { return starts_; }
  bool lost() const { return lost_ || copy_ == nullptr; }

 private:
  void drain() {
    ssize_t got = 0;
    while (live_ >= 0 && (got = read(live_, buffer_.data(), buffer_.size())) > 0) {
      if (copy_ != nullptr) {
        std::fwrite(buffer_.data(), 1, static_cast<size_t>(got), copy_);
      }
      copied_ += got;
    }
  }

  std::vector<char> buffer_;
  std::FILE* copy_ = nullptr;
  int live_ = -1;
  ino_t inode_ = 0;
  long long copied_ = 0;
  std::vector<long long> starts_;
  bool lost_ = false;
};

// Keys from the title screen to the start of the first match.
std::vector<int> firstMatchKeys(const Scenario& scenario) {
  std::vector<int> keys = {kSpace};  // title -> menu
  if (!scenario.players) {
    keys.push_back('1');
    keys.push_back('2');
  }
  keys.push_back('3');
  keys.push_back('4');
  for (int length = kMenuWallLength; length < scenario.wallLength; ++length) {
    keys.push_back(keys::up());
  }
  for (int length = kMenuWallLength; length > scenario.wallLength; --length) {
    keys.push_back(keys::down());
  }
  keys.push_back(kSpace);  // menu -> match
  return keys;
}

// The players leave their start rows at once (the computer bikes start on rows 4 and
// H - 4 too, heading at them) and then drive closed rectangles, 20 cells wide and 5 rows
// high: 60 steps a round, longer than a wall of 50 steps lives, so that neither meets
// its own trail. After kPlayerRounds rounds they stop steering and run into a wall, so
// that the next match, with all four bikes, comes soon. Returns 0 for no key.
int playerKey(int stepInMatch) {
  constexpr int kPlayerRounds = 5;
  struct Turn {
    int at;
    int key;
  };
  // Player 1 starts in the top left heading right, player 2 in the bottom right heading
  // left; their turns are two steps apart, as one key is read per step.
  const Turn opening[] = {{1, keys::down()}, {3, 'w'}};
  const Turn round[] = {{13, keys::right()}, {15, 'a'}, {33, keys::up()}, {35, 's'},
                        {43, keys::left()},  {45, 'd'}, {63, keys::down()}, {65, 'w'}};
  for (const Turn& turn : opening) {
    if (stepInMatch == turn.at) {
      return turn.key;
    }
  }
  for (const Turn& turn : round) {
    if (stepInMatch >= turn.at && (stepInMatch - turn.at) % 60 == 0 && stepInMatch < 13 + 60 * kPlayerRounds) {
      return turn.key;
    }
  }
  return 0;
}

// Endless walls over the inside of the arena, row by row, leaving lanes free: rows 4,
// H/2 and H - 4 (where the computer bikes start) and columns 2, W/2 and W - 2.
void layPresetWalls(int columns, int rows, int count) {
  int laid = 0;
  for (int y = 1; y < rows - 1 && laid < count; ++y) {
    for (int x = 1; x < columns - 1 && laid < count; ++x) {
      const bool lane = y == 4 || y == rows / 2 || y == rows - 4 || x == 2 || x == columns / 2 || x == columns - 2;
      if (!lane) {
        Wall* const wall = new Wall(nullptr, Position(x, y), 0);
        wall->setLiveForever(true);
        ++laid;
      }
    }
  }
}

void loadSprites() {
  struct SpriteFile {
    const char* label;
    const char* file;
  };
  const SpriteFile sprites[] = {
      {"whiteBike", "spr-bike-white.txt"},   {"blueBike", "spr-bike-blue.txt"}, {"greenBike", "spr-bike-green.txt"},
      {"redBike", "spr-bike-red.txt"},       {"yellowBike", "spr-bike-yellow.txt"}, {"title", "spr-quazor.txt"},
  };
  const std::string folder = std::string(QUAZOR_SOURCE_DIR) + "/sprites/";
  for (const SpriteFile& sprite : sprites) {
    if (std::filesystem::exists(folder + sprite.file)) {
      ResourceManager::getInstance().loadSprite(folder + sprite.file, sprite.label);
    }
  }
}

// Log lines of the timed phases of one step: their number and bytes, and how long
// writing the same lines alone takes (the floor).
struct StepLog {
  long long calls = 0;
  long long bytes = 0;
  double floorMs = -1;
  bool rotated = false;  // one of these lines went to a new file
};

constexpr const char kPrefixStart[] = "Message: \t ";
constexpr const char kPrefixEnd[] = " \t\t\t\t\t\t";

// One line to replay: the prefix, the message, and whether it is the first line of a
// new file of the log.
struct ReplayLine {
  std::string prefix;
  std::string message;
  bool rotate;
};

// Writes the lines as the log manager does, with the least work a stream allows: room
// for the line in a file under the same limit as the log's (which rotates it at the same
// lines as the log's own file), the prefix with the caller, a flush, the message, a line
// feed. Counts the lines where the floor's file and the log's did not rotate alike.
double replay(LogFile& file, const std::vector<ReplayLine>& lines, long long& mismatches) {
  const long long start = nowNs();
  for (const ReplayLine& line : lines) {
    const std::uint64_t bytes = line.prefix.size() + line.message.size() + 1;
    std::FILE* const stream = file.reserve(bytes);
    mismatches += (file.size() == bytes) != line.rotate;
    if (stream == nullptr) {
      continue;
    }
    std::fputs(line.prefix.c_str(), stream);
    std::fflush(stream);
    std::fputs(line.message.c_str(), stream);
    std::fputc('\n', stream);
  }
  return static_cast<double>(nowNs() - start) / 1e6;
}

// Reads the copy of the log and cuts it into steps at the loop's own lines: a
// step's timed lines are those after "Run step %i" and before "LAG" or "Step
// complete...". Only the steps flagged in measured are kept. The floor counts every
// line of the log into its file, untimed outside the timed phases, so that it rotates
// where the log did (the first line of every file but the first); mismatches counts the
// lines where it did not.
std::vector<StepLog> readLog(const std::vector<long long>& starts, const std::vector<bool>& measured,
                             bool withFloor, long long& mismatches) {
  std::vector<StepLog> steps(measured.size());
  LogFile floor("floor.log", "floor.log.1");
  const bool floorOpen = withFloor && floor.open(LogManager::getInstance().getLimit());
  bool first = true;
  const auto countUntimed = [&](const std::string& line, bool rotate) {
    if (floorOpen) {
      const std::uint64_t bytes = line.size() + 1;
      floor.reserve(bytes);
      mismatches += !first && (floor.size() == bytes) != rotate;
    }
    first = false;
  };
  std::vector<ReplayLine> lines;
  std::string line;
  size_t current = 0;
  bool timed = false;
  const size_t prefixLength = sizeof kPrefixStart - 1;
  std::ifstream in(kWholeLog, std::ios::binary);
  long long offset = 0;
  size_t nextStart = 1;
  while (std::getline(in, line)) {
    // The first line of every file of the log but the first is where it rotated.
    const bool rotate = nextStart < starts.size() && offset == starts[nextStart];
    nextStart += rotate ? 1 : 0;
    offset += static_cast<long long>(line.size()) + 1;
    const size_t split = line.find(kPrefixEnd, prefixLength);
    if (line.compare(0, prefixLength, kPrefixStart) != 0 || split == std::string::npos) {
      continue;
    }
    const std::string caller = line.substr(prefixLength, split - prefixLength);
    std::string message = line.substr(split + sizeof kPrefixEnd - 1);
    if (caller == "GameManager::run()") {
      if (message.compare(0, 9, "Run step ") == 0) {
        countUntimed(line, rotate);
        current = static_cast<size_t>(std::atol(message.c_str() + 9));
        timed = current < measured.size() && measured[current];
        lines.clear();
        continue;
      }
      if (timed && (message == "LAG" || message.compare(0, 14, "Step complete.") == 0)) {
        if (floorOpen) {
          steps[current].floorMs = replay(floor, lines, mismatches);
        }
        countUntimed(line, rotate);
        timed = false;
        continue;
      }
    }
    if (!timed) {
      countUntimed(line, rotate);
      continue;
    }
    first = false;
    StepLog& step = steps[current];
    ++step.calls;
    step.bytes += static_cast<long long>(line.size()) + 1;
    step.rotated = step.rotated || rotate;
    if (floorOpen) {
      lines.push_back({line.substr(0, split + sizeof kPrefixEnd - 1), std::move(message), rotate});
    }
  }
  floor.close();
  return steps;
}

Result play(const Scenario& scenario, const std::string& keepLogs) {
  char folder[] = "/tmp/quazor-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) {
    std::perror("framebudget: temporary directory");
    _exit(2);
  }
  setenv("TERM", "xterm-256color", 1);
  unsetenv("LINES");
  unsetenv("COLUMNS");
  Terminal terminal(scenario.columns, scenario.rows);

  // Start-up as the program entry and GameManager::startUp perform it.
  GameManager::getInstance();
  LogManager& log = LogManager::getInstance();
  loadSprites();
  GraphicsManager& graphics = GraphicsManager::getInstance();
  WorldManager& world = WorldManager::getInstance();
  for (int twice = 0; twice < 2; ++twice) {
    world.setBoundry(Box(Position(0, 0), graphics.getHorizontal(), graphics.getVertical()));
    world.setView(Box(Position(0, 0), graphics.getHorizontal(), graphics.getVertical()));
  }
  MenuControl* const control = new MenuControl;
  Stepper loop;
  LogCopy logCopy;

  Result result;
  // The records are allocated and written once before the first step, so that the
  // benchmark's own bookkeeping does not grow the process while memory is watched.
  struct StepRecord {
    int step;
    double work;
    long long term;
    std::array<double, 5> phases;
  };
  std::vector<StepRecord> records(static_cast<size_t>(scenario.stepCap), StepRecord{-1, 0, 0, {}});
  std::vector<bool> measured;
  measured.reserve(static_cast<size_t>(scenario.stepCap) * 2);
  std::vector<int> pending = firstMatchKeys(scenario);
  size_t nextKey = 0;
  int matchStart = -1;
  long long termBefore = terminal.settle();
  while (result.steps < scenario.stepCap) {
    const int step = loop.nextStep();
    const State before = control->getState();
    if (nextKey < pending.size()) {
      keys::push(pending[nextKey++]);
    } else if (scenario.players && before == GAME && matchStart >= 0) {
      const int key = playerKey(step - matchStart);
      if (key != 0) {
        keys::push(key);
      }
    }
    const double ms = loop.run();
    logCopy.follow();
    const State after = control->getState();
    if (after == GAME && before != GAME) {
      matchStart = step;
      if (scenario.presetWalls > 0) {
        layPresetWalls(scenario.columns, scenario.rows, scenario.presetWalls);
      }
    }
    const long long termNow = terminal.settle();
    // A match's steps: from the one that starts it to the one that enters game over.
    const bool inMatch = before == GAME || after == GAME;
    measured.push_back(inMatch);
    if (inMatch) {
      const double* const phase = loop.phaseMs();
      records[static_cast<size_t>(result.steps)] = {
          step, ms, termNow - termBefore, {phase[0], phase[1], phase[2], phase[3], phase[4]}};
      result.maxObjects = std::max(result.maxObjects, world.peekAllObjects().getCount());
      if (++result.steps == 1) {
        result.rssStart = residentKb("VmRSS:");
      }
    }
    termBefore = termNow;
    if (after == GAME_OVER && before != GAME_OVER) {
      ++result.matchesEnded;
      matchStart = -1;
      if (!scenario.matchAfterMatch) {
        break;
      }
      // Game over -> title -> menu -> the next match, with the same settings.
      pending.assign({kSpace, kSpace, kSpace});
      nextKey = 0;
    }
  }
  result.rssEnd = residentKb("VmRSS:");
  result.rssPeak = residentKb("VmHWM:");
  log.flush();
  logCopy.finish();
  if (logCopy.lost()) {
    std::fprintf(stderr, "framebudget: %s: the log rotated more than once in a step; its lines cannot be read back\n",
                 scenario.name);
    _exit(2);
  }
  result.rotations = static_cast<int>(logCopy.starts().size()) - 1;

  records.resize(static_cast<size_t>(result.steps));
  std::vector<double> work;
  for (const StepRecord& record : records) {
    work.push_back(record.work);
  }
  long long mismatches = 0;
  const std::vector<StepLog> steps = readLog(logCopy.starts(), measured, scenario.floor, mismatches);
  if (mismatches != 0) {
    std::fprintf(stderr, "framebudget: %s: the floor rotated its file apart from the log at %lld lines\n",
                 scenario.name, mismatches);
    _exit(2);
  }
  std::vector<double> floors;
  long long calls = 0;
  long long bytes = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (!measured[i]) {
      continue;
    }
    const StepLog& step = steps[i];
    calls += step.calls;
    bytes += step.bytes;
    if (step.rotated) {
      for (const StepRecord& record : records) {
        if (record.step == static_cast<int>(i)) {
          result.rotationWork = std::max(result.rotationWork, record.work);
        }
      }
    }
    if (step.floorMs >= 0) {
      floors.push_back(step.floorMs);
    }
  }
  const double count = std::max(1, result.steps);
  result.workMedian = percentile(work, 0.5);
  result.workP99 = percentile(work, 0.99);
  result.workMax = work.empty() ? 0 : *std::max_element(work.begin(), work.end());
  result.lagSteps = static_cast<int>(std::count_if(work.begin(), work.end(), [](double ms) { return ms > kFrameMs; }));
  result.logCallsPerStep = static_cast<double>(calls) / count;
  result.logBytesPerStep = static_cast<double>(bytes) / count;
  if (!floors.empty()) {
    result.floorMedian = percentile(floors, 0.5);
    result.floorP99 = percentile(floors, 0.99);
  }
  long long termTotal = 0;
  for (const StepRecord& record : records) {
    termTotal += record.term;
    result.termMax = std::max(result.termMax, record.term);
  }
  result.termMean = static_cast<double>(termTotal) / count;
  std::vector<size_t> order(work.size());
  for (size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
  }
  const size_t slowCount = std::min<size_t>(order.size(), 5);
  std::partial_sort(order.begin(), order.begin() + static_cast<long>(slowCount), order.end(),
                    [&work](size_t a, size_t b) { return work[a] > work[b]; });
  for (size_t i = 0; i < slowCount; ++i) {
    const int step = records[order[i]].step;
    const StepLog& log = steps[static_cast<size_t>(step)];
    const std::array<double, 5>& p = records[order[i]].phases;
    result.slowest.push_back({step, work[order[i]], log.floorMs, log.calls, {p[0], p[1], p[2], p[3], p[4]}});
  }

  std::error_code ignored;
  if (!keepLogs.empty()) {
    std::FILE* const table = std::fopen((keepLogs + "/" + scenario.name + ".steps.csv").c_str(), "w");
    if (table != nullptr) {
      std::fprintf(table, "step,work_ms,floor_ms,log_calls,step_event_ms,input_ms,update_ms,draw_ms,swap_ms,term_bytes\n");
      for (const StepRecord& record : records) {
        const StepLog& log = steps[static_cast<size_t>(record.step)];
        std::fprintf(table, "%d,%.4f,%.4f,%lld,%.4f,%.4f,%.4f,%.4f,%.4f,%lld\n", record.step, record.work, log.floorMs,
                     log.calls, record.phases[0], record.phases[1], record.phases[2], record.phases[3], record.phases[4],
                     record.term);
      }
      std::fclose(table);
    }
    std::filesystem::copy_file(kWholeLog, keepLogs + "/" + scenario.name + ".log",
                               std::filesystem::copy_options::overwrite_existing, ignored);
  }
  std::filesystem::remove_all(folder, ignored);
  return result;
}

void writeResult(std::FILE* out, const Result& r) {
  std::fprintf(out, "%d %d %.4f %.4f %.4f %d %.2f %.2f %.4f %.4f %.2f %lld %d %ld %ld %ld %d %.4f\n", r.steps,
               r.matchesEnded, r.workMedian, r.workP99, r.workMax, r.lagSteps, r.logCallsPerStep, r.logBytesPerStep,
               r.floorMedian, r.floorP99, r.termMean, r.termMax, r.maxObjects, r.rssStart, r.rssEnd, r.rssPeak,
               r.rotations, r.rotationWork);
  for (const Result::Slow& slow : r.slowest) {
    std::fprintf(out, "%d %.4f %.4f %lld %.4f %.4f %.4f %.4f %.4f\n", slow.step, slow.work, slow.floor, slow.calls,
                 slow.phases[0], slow.phases[1], slow.phases[2], slow.phases[3], slow.phases[4]);
  }
}

bool readResult(const std::string& text, Result& r) {
  size_t lineEnd = text.find('\n');
  while (lineEnd != std::string::npos && lineEnd + 1 < text.size()) {
    Result::Slow slow{};
    const size_t next = text.find('\n', lineEnd + 1);
    if (std::sscanf(text.c_str() + lineEnd + 1, "%d %lf %lf %lld %lf %lf %lf %lf %lf", &slow.step, &slow.work,
                    &slow.floor, &slow.calls, &slow.phases[0], &slow.phases[1], &slow.phases[2], &slow.phases[3],
                    &slow.phases[4]) == 9) {
      r.slowest.push_back(slow);
    }
    lineEnd = next;
  }
  return std::sscanf(text.c_str(), "%d %d %lf %lf %lf %d %lf %lf %lf %lf %lf %lld %d %ld %ld %ld %d %lf", &r.steps,
                     &r.matchesEnded, &r.workMedian, &r.workP99, &r.workMax, &r.lagSteps, &r.logCallsPerStep,
                     &r.logBytesPerStep, &r.floorMedian, &r.floorP99, &r.termMean, &r.termMax, &r.maxObjects,
                     &r.rssStart, &r.rssEnd, &r.rssPeak, &r.rotations, &r.rotationWork) == 18;
}

bool runInChild(const Scenario& scenario, const std::string& keepLogs, Result& result) {
  int channel[2];
  if (pipe(channel) != 0) {
    return false;
  }
  std::fflush(stdout);
  const pid_t child = fork();
  if (child < 0) {
    return false;
  }
  if (child == 0) {
    close(channel[0]);
    const Result measured = play(scenario, keepLogs);
    std::FILE* const out = fdopen(channel[1], "w");
    writeResult(out, measured);
    std::fclose(out);
    // The world's shutdown would delete thousands of objects, logging each; the figures
    // are taken, so the child leaves at once.
    _exit(0);
  }
  close(channel[1]);
  std::string text;
  char buffer[512];
  ssize_t got = 0;
  while ((got = read(channel[0], buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<size_t>(got));
  }
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && readResult(text, result);
}

// The log's limit as the log reads it from the environment.
std::string limitSetting() {
  const char* const setting = std::getenv(LOG_LIMIT_VARIABLE);
  return setting == nullptr || *setting == '\0' ? "unset: 64M" : setting;
}

void printHeader() {
  std::printf(
      "Frame budget: %d ms per step; %u cores. work = phases 3-7 of a step (step event, input, world\n"
      "update, draw, swapBuffers) on the monotonic clock; no sleep between steps. Only match steps count:\n"
      "from the step that starts a match to the one that enters game over. mtch = matches ended ('+': played\n"
      "match after match up to the step cap). LAG = steps whose work exceeded %d ms. log/step = log calls\n"
      "and bytes written in the timed phases, per step. floor = the time those same lines alone take, written\n"
      "as the log writes them (prefix, flush, message, line feed) to a file in the same folder, per step;\n"
      "ratio = p99 work / p99 floor. term/stp, maxB = bytes curses sent to the terminal per step, mean and\n"
      "max. objs = most objects in the world. RSS0, RSS1 = VmRSS (KB) after the first and the last match\n"
      "step; peak = VmHWM. rot = times the log moved to a new file (the floor's file at the same lines;\n"
      "%s=%s); rot ms = most work of a match step whose timed lines did (- for none).\n\n",
      FRAME_TIME_MS, std::thread::hardware_concurrency(), FRAME_TIME_MS, LOG_LIMIT_VARIABLE, limitSetting().c_str());
  std::printf("%-6s %-5s %6s %4s | %7s %7s %7s %4s | %8s %9s | %7s %7s %5s | %3s %6s | %8s %6s | %5s | %7s %7s %7s\n",
              "scen", "size", "steps", "mtch", "med ms", "p99 ms", "max ms", "LAG", "log/step", "bytes/stp", "flr med",
              "flr p99", "ratio", "rot", "rot ms", "term/stp", "maxB", "objs", "RSS0", "RSS1", "peak");
}

void printRow(const Scenario& s, const Result& r) {
  char size[16];
  std::snprintf(size, sizeof size, "%dx%d", s.columns, s.rows);
  char floorMedian[16] = "-";
  char floorP99[16] = "-";
  char ratio[16] = "-";
  if (r.floorP99 > 0) {
    std::snprintf(floorMedian, sizeof floorMedian, "%.3f", r.floorMedian);
    std::snprintf(floorP99, sizeof floorP99, "%.3f", r.floorP99);
    std::snprintf(ratio, sizeof ratio, "%.2f", r.workP99 / r.floorP99);
  }
  char end[16];
  std::snprintf(end, sizeof end, "%d%s", r.matchesEnded, s.matchAfterMatch ? "+" : "");
  char rotationWork[16] = "-";
  if (r.rotationWork >= 0) {
    std::snprintf(rotationWork, sizeof rotationWork, "%.3f", r.rotationWork);
  }
  std::printf(
      "%-6s %-5s %6d %4s | %7.3f %7.3f %7.3f %4d | %8.1f %9.0f | %7s %7s %5s | %3d %6s | %8.1f %6lld | %5d | %7ld %7ld "
      "%7ld\n",
      s.name, size, r.steps, end, r.workMedian, r.workP99, r.workMax, r.lagSteps, r.logCallsPerStep, r.logBytesPerStep,
      floorMedian, floorP99, ratio, r.rotations, rotationWork, r.termMean, r.termMax, r.maxObjects, r.rssStart,
      r.rssEnd, r.rssPeak);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::string only;
  std::string keepLogs;
  bool slowest = false;
  bool noFloor = false;
  int cap = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--only" && i + 1 < argc) {
      only = std::string(",") + argv[++i] + ",";
    } else if (arg == "--cap" && i + 1 < argc) {
      cap = std::atoi(argv[++i]);
    } else if (arg == "--no-floor") {
      noFloor = true;
    } else if (arg == "--slowest") {
      slowest = true;
    } else if (arg == "--keep-logs" && i + 1 < argc) {
      keepLogs = std::filesystem::absolute(argv[++i]).string();
      std::filesystem::create_directories(keepLogs);
    } else {
      std::fprintf(stderr, "usage: %s [--only A,B,...] [--cap STEPS] [--slowest] [--no-floor] [--keep-logs DIR]\n", argv[0]);
      return 2;
    }
  }
  printHeader();
  int failures = 0;
  std::vector<std::string> slowRows;
  for (const Scenario& scenario : kScenarios) {
    if (!only.empty() && only.find(std::string(",") + scenario.name + ",") == std::string::npos) {
      continue;
    }
    Scenario chosen = scenario;
    chosen.floor = chosen.floor && !noFloor;
    if (cap > 0) {
      chosen.stepCap = cap;
    }
    Result result;
    if (runInChild(chosen, keepLogs, result)) {
      printRow(chosen, result);
      if (slowest) {
        slowRows.push_back(std::string(scenario.name) + ":");
        for (const Result::Slow& slow : result.slowest) {
          char row[200];
          std::snprintf(row, sizeof row,
                        "  step %6d  work %8.3f ms  floor %8.3f ms  log calls %7lld  (step event %.3f, input %.3f, "
                        "update %.3f, draw %.3f, swap %.3f)",
                        slow.step, slow.work, slow.floor, slow.calls, slow.phases[0], slow.phases[1], slow.phases[2],
                        slow.phases[3], slow.phases[4]);
          slowRows.push_back(row);
        }
      }
    } else {
      std::printf("%-6s failed\n", scenario.name);
      ++failures;
    }
  }
  std::printf("\nA: both players scripted (they leave their start rows, then drive closed loops), both computer\n"
              "bikes, wall length 50, match after match. B, C: two computer bikes, endless walls, one match. D: as C\n"
              "with %d endless walls laid row by row, lanes left free. A-long: A for %d match steps, to show that\n"
              "memory stays flat (no floor).\n",
              kScenarios[3].presetWalls, kScenarios[4].stepCap);
  if (!slowRows.empty()) {
    std::printf("\nSlowest steps:\n");
    for (const std::string& row : slowRows) {
      std::printf("%s\n", row.c_str());
    }
  }
  return failures == 0 ? 0 : 1;
}

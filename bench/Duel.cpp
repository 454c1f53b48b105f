// Duel benchmark. Plays seeded duels of a hard computer bike against a standard one,
// with no player, through the real engine and game (real world manager, real curses on
// a pseudo-terminal of the duel's size, the real log), and prints how many the hard
// bike won, with what its steps cost against the 33 ms frame.
//
// Each duel is a match of computer bikes 1 and 2 laid out as a match of the two is
// (MatchSetup: the bikes in their corners, then the border), with the menu's wall
// length unless --walls gives another. The hard bike takes bike 1's corner in the even
// duels and bike 2's in the odd ones. Duel i of a size seeds random(), which only the
// standard bike draws from, with the first seed plus i. A duel ends when at most one
// bike is left, booked as the match controller books a match: the bike left once the
// deletions of the deciding update are done wins, none is a draw; a duel still going
// after the step cap is unfinished, and counts as no win.
//
// Every duel runs in a child process of its own, in a fresh temporary directory, with
// fresh singletons; the loop is driven step by step as GameManager::run drives it
// (Stepper), with the log on as BRIMSTACK_LOG_LIMIT sets it, and the frame is not slept
// out. Timed there: the work of every step (phases 3 to 7, as framebudget times them),
// and on its own, before each step, the hard bike's weighing of its moves, the work of
// one decision but its log line.
//
// Usage: duel [--duels N] [--walls LENGTH] [--cap STEPS] [--seed FIRST] [--jobs J]
//   --duels  duels on each size (default 200)
//   --walls  the wall length, 0 to 80 (default 50, the menu's)
//   --cap    steps after which a duel is unfinished (default 6000)
//   --seed   the first duel's seed (default 1)
//   --jobs   duels played at once, each in its own process (default 1)

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <brimstack/Box.h>
#include <brimstack/GameManager.h>
#include <brimstack/GraphicsManager.h>
#include <brimstack/LogManager.h>
#include <brimstack/ObjectList.h>
#include <brimstack/ObjectListIterator.h>
#include <brimstack/WorldManager.h>
#include "HardBikeAI.h"
#include "MatchSetup.h"
#include "Measure.h"
#include "PseudoTerminal.h"
#include "Stepper.h"

using namespace brimstack;

namespace {

struct Size {
  int columns;
  int rows;
};
constexpr Size kSizes[] = {{80, 24}, {99, 50}};
constexpr int kMenuWallLength = 50;

struct Options {
  int duels = 200;
  int walls = kMenuWallLength;
  int cap = 6000;
  int seed = 1;
  int jobs = 1;
};

enum Outcome : int { HARD_WON = 0, STANDARD_WON = 1, DRAW = 2, UNFINISHED = 3 };

// What a duel sends back: its outcome and the figures of its steps.
struct Duel {
  int outcome = UNFINISHED;
  int steps = 0;
  double workSumMs = 0;
  double workMaxMs = 0;
  int lagSteps = 0;
  int decisions = 0;
  double decisionSumUs = 0;
  double decisionMaxUs = 0;
};

bool inWorld(std::int64_t uid) {
  const ObjectList& objects = WorldManager::getInstance().peekAllObjects();
  for (ObjectListIterator it(&objects); !it.isDone(); it.next()) {
    if (it.currentItem()->getUID() == uid) {
      return true;
    }
  }
  return false;
}

HardBikeAI* hardBike(std::int64_t uid) {
  const ObjectList& objects = WorldManager::getInstance().peekAllObjects();
  for (ObjectListIterator it(&objects); !it.isDone(); it.next()) {
    if (it.currentItem()->getUID() == uid) {
      return static_cast<HardBikeAI*>(it.currentItem());
    }
  }
  return nullptr;
}

Duel play(const Size& size, const Options& options, int index) {
  char folder[] = "/tmp/quazor-duel-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) {
    std::perror("duel: temporary directory");
    _exit(2);
  }
  setenv("TERM", "xterm-256color", 1);
  unsetenv("LINES");
  unsetenv("COLUMNS");
  bench::PseudoTerminal terminal(size.columns, size.rows);

  GameManager::getInstance();
  LogManager::getInstance();
  GraphicsManager& graphics = GraphicsManager::getInstance();
  WorldManager& world = WorldManager::getInstance();
  const Box screen(Position(0, 0), graphics.getHorizontal(), graphics.getVertical());
  world.setBoundry(screen);
  world.setView(screen);

  srandom(static_cast<unsigned>(options.seed + index));
  const Box arena = MatchSetup::arenaFor(graphics.getHorizontal(), graphics.getVertical()).value_or(screen);
  MatchSetup setup(arena);
  const Participant hardSeat = index % 2 == 0 ? Participant::BOT1 : Participant::BOT2;
  setup.setComputerSkill(hardSeat, ComputerSkill::HARD);
  const std::vector<MatchSetup::Started> started = setup.placeBikes({false, false, true, true}, options.walls);
  setup.layBorder();
  if (started.size() != 2) {
    std::fprintf(stderr, "duel: %d x %d has no room for two computer bikes\n", size.columns, size.rows);
    _exit(2);
  }
  const std::int64_t hardUid = started[0].participant == hardSeat ? started[0].bike : started[1].bike;
  const std::int64_t standardUid = started[0].participant == hardSeat ? started[1].bike : started[0].bike;

  bench::Stepper loop;
  Duel duel;
  terminal.settle();
  while (duel.steps < options.cap) {
    HardBikeAI* const hard = hardBike(hardUid);
    if (hard != nullptr) {
      const long long before = bench::nowNs();
      static_cast<void>(HardBikeAI::choose(hard->weighMoves()));
      const double us = static_cast<double>(bench::nowNs() - before) / 1e3;
      ++duel.decisions;
      duel.decisionSumUs += us;
      duel.decisionMaxUs = std::max(duel.decisionMaxUs, us);
    }
    const double ms = loop.run();
    terminal.settle();
    ++duel.steps;
    duel.workSumMs += ms;
    duel.workMaxMs = std::max(duel.workMaxMs, ms);
    duel.lagSteps += ms > FRAME_TIME_MS ? 1 : 0;
    const bool hardLeft = inWorld(hardUid);
    const bool standardLeft = inWorld(standardUid);
    if (hardLeft && standardLeft) {
      continue;
    }
    duel.outcome = hardLeft ? HARD_WON : (standardLeft ? STANDARD_WON : DRAW);
    break;
  }
  LogManager::getInstance().flush();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return duel;
}

// A duel in a child process that writes its figures into the pipe; its process id, or
// -1 when none could be started.
pid_t start(const Size& size, const Options& options, int index, int& readEnd) {
  int channel[2];
  if (pipe(channel) != 0) {
    return -1;
  }
  std::fflush(stdout);
  const pid_t child = fork();
  if (child < 0) {
    close(channel[0]);
    close(channel[1]);
    return -1;
  }
  if (child == 0) {
    close(channel[0]);
    const Duel duel = play(size, options, index);
    char line[256];
    const int length = std::snprintf(line, sizeof line, "%d %d %.6f %.6f %d %d %.3f %.3f\n", duel.outcome, duel.steps,
                                     duel.workSumMs, duel.workMaxMs, duel.lagSteps, duel.decisions,
                                     duel.decisionSumUs, duel.decisionMaxUs);
    const bool sent = length > 0 && write(channel[1], line, static_cast<size_t>(length)) == length;
    _exit(sent ? 0 : 3);
  }
  close(channel[1]);
  readEnd = channel[0];
  return child;
}

bool finish(int readEnd, int status, Duel& duel) {
  std::string text;
  char buffer[256];
  ssize_t got = 0;
  while ((got = read(readEnd, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<size_t>(got));
  }
  close(readEnd);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
         std::sscanf(text.c_str(), "%d %d %lf %lf %d %d %lf %lf", &duel.outcome, &duel.steps, &duel.workSumMs,
                     &duel.workMaxMs, &duel.lagSteps, &duel.decisions, &duel.decisionSumUs,
                     &duel.decisionMaxUs) == 8;
}

// Plays the duels of a size, at most jobs at once; false when one failed.
bool playAll(const Size& size, const Options& options, std::vector<Duel>& duels) {
  duels.assign(static_cast<size_t>(options.duels), Duel{});
  std::map<pid_t, std::pair<int, int>> running;  // child: duel index, read end
  int next = 0;
  bool failed = false;
  while (next < options.duels || !running.empty()) {
    while (!failed && next < options.duels && static_cast<int>(running.size()) < options.jobs) {
      int readEnd = -1;
      const pid_t child = start(size, options, next, readEnd);
      if (child < 0) {
        failed = true;
        break;
      }
      running[child] = {next, readEnd};
      ++next;
    }
    if (running.empty()) {
      break;
    }
    int status = 0;
    const pid_t done = waitpid(-1, &status, 0);
    const auto it = running.find(done);
    if (it == running.end()) {
      continue;
    }
    if (!finish(it->second.second, status, duels[static_cast<size_t>(it->second.first)])) {
      std::fprintf(stderr, "duel: %d x %d, duel %d failed\n", size.columns, size.rows, it->second.first);
      failed = true;
    }
    running.erase(it);
  }
  return !failed && next == options.duels;
}

bool readNumber(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || number < low || number > high) {
    return false;
  }
  value = static_cast<int>(number);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool valued = i + 1 < argc;
    bool good = false;
    if (arg == "--duels" && valued) {
      good = readNumber(argv[++i], 1, 1000000, options.duels);
    } else if (arg == "--walls" && valued) {
      good = readNumber(argv[++i], 0, 80, options.walls);
    } else if (arg == "--cap" && valued) {
      good = readNumber(argv[++i], 1, 100000000, options.cap);
    } else if (arg == "--seed" && valued) {
      good = readNumber(argv[++i], 0, 1000000000, options.seed);
    } else if (arg == "--jobs" && valued) {
      good = readNumber(argv[++i], 1, 64, options.jobs);
    }
    if (!good) {
      std::fprintf(stderr, "usage: %s [--duels N] [--walls LENGTH] [--cap STEPS] [--seed FIRST] [--jobs J]\n",
                   argv[0]);
      return 2;
    }
  }
  std::printf("duels of a hard computer bike against a standard one: %d on each size, wall length %d, "
              "cap %d steps, seeds from %d, %d at once on %d cores\n",
              options.duels, options.walls, options.cap, options.seed, options.jobs, bench::usableCores());
  int won = 0;
  int played = 0;
  Duel worst;
  double workSum = 0;
  long long steps = 0;
  double decisionSum = 0;
  long long decisions = 0;
  for (const Size& size : kSizes) {
    std::vector<Duel> duels;
    if (!playAll(size, options, duels)) {
      return 1;
    }
    std::array<int, 4> outcomes = {};
    long long sizeSteps = 0;
    for (const Duel& duel : duels) {
      ++outcomes[static_cast<size_t>(duel.outcome)];
      sizeSteps += duel.steps;
      workSum += duel.workSumMs;
      decisionSum += duel.decisionSumUs;
      decisions += duel.decisions;
      worst.workMaxMs = std::max(worst.workMaxMs, duel.workMaxMs);
      worst.decisionMaxUs = std::max(worst.decisionMaxUs, duel.decisionMaxUs);
      worst.lagSteps += duel.lagSteps;
    }
    steps += sizeSteps;
    won += outcomes[HARD_WON];
    played += options.duels;
    std::printf("%d x %d: hard won %d of %d (standard won %d, draws %d, unfinished %d), %.0f steps a duel\n",
                size.columns, size.rows, outcomes[HARD_WON], options.duels, outcomes[STANDARD_WON], outcomes[DRAW],
                outcomes[UNFINISHED], static_cast<double>(sizeSteps) / options.duels);
  }
  const double stepsSeen = static_cast<double>(std::max(1LL, steps));
  std::printf("step work with the log %s: mean %.3f ms, max %.3f ms, %d steps over the %d ms frame\n",
              getenv(LOG_LIMIT_VARIABLE) != nullptr && std::string(getenv(LOG_LIMIT_VARIABLE)) == LOG_OFF ? "off"
                                                                                                        : "on",
              workSum / stepsSeen, worst.workMaxMs, worst.lagSteps, static_cast<int>(FRAME_TIME_MS));
  std::printf("hard bike's weighing of its moves: mean %.1f us, max %.1f us\n",
              decisionSum / static_cast<double>(std::max(1LL, decisions)), worst.decisionMaxUs);
  std::printf("hard won %d of %d\n", won, played);
  return 0;
}

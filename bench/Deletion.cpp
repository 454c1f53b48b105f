// Deletion benchmark. n walls of the game's own kind (each registered for the step event,
// as a bike's trail is) stand in the world beside one object that stays, as the match's
// control object does; all n are marked for deletion, in the world's order, as a bike's
// destructor marks its trail, and one update deletes them; then the next step event is
// delivered, as the next step of the loop delivers it (the step event's list may still
// have to let go of the deleted walls then). The log is off (BRIMSTACK_LOG_LIMIT=off), so
// the figures are the world's and the registry's own work.
//
// Printed for each n (the median of several rounds): the cost per wall of marking them
// and of deleting them (the update and the next step event together), the update and
// that step event each, and the cost per wall against that of the smallest n: a flat
// column means that the work grows as n does, not faster.
//
// Every n runs in a child process of its own, with fresh singletons; the child sends one
// result line back through a pipe. No terminal is opened and, with the log off, no file
// is written.
//
// Usage: deletion [ROUNDS]

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Child.h"
#include "Measure.h"
#include <brimstack/EventStep.h>
#include <brimstack/GameManager.h>
#include <brimstack/LogManager.h>
#include <brimstack/Object.h>
#include <brimstack/WorldManager.h>
#include "Wall.h"

using namespace brimstack;

namespace {

constexpr int kCounts[] = {625, 1250, 2500, 4999};

struct Result {
  double markNs = 0;    // per wall
  double deleteNs = 0;  // per wall: the update and the next step event
  double updateMs = 0;  // the whole update
  double stepMs = 0;    // the next step event's delivery
  int left = 0;         // objects in the world after the update
};

Result measure(int walls, int rounds) {
  setenv(LOG_LIMIT_VARIABLE, LOG_OFF, 1);
  LogManager::getInstance();
  WorldManager& world = WorldManager::getInstance();
  // Stays in the world and in the step event's registry, as the control object does.
  Object* const keeper = new Object;
  keeper->registerInterest(STEP_EVENT);

  std::vector<double> marks;
  std::vector<double> deletions;
  std::vector<double> updates;
  std::vector<double> steps;
  Result result;
  for (int round = 0; round < rounds; ++round) {
    for (int i = 0; i < walls; ++i) {
      new Wall(nullptr, Position(1 + i % 78, 1 + i / 78), 0);
    }
    const ObjectList objects = world.getAllObjects();
    const long long start = bench::nowNs();
    for (ObjectListIterator it(&objects); !it.isDone(); it.next()) {
      if (it.currentItem() != keeper) {
        world.markForDelete(it.currentItem());
      }
    }
    const long long marked = bench::nowNs();
    world.update();
    const long long updated = bench::nowNs();
    EventStep step;
    GameManager::getInstance().onEvent(&step);
    const long long stepped = bench::nowNs();
    marks.push_back(static_cast<double>(marked - start) / walls);
    deletions.push_back(static_cast<double>(stepped - marked) / walls);
    updates.push_back(static_cast<double>(updated - marked) / 1e6);
    steps.push_back(static_cast<double>(stepped - updated) / 1e6);
    result.left = world.peekAllObjects().getCount();
  }
  result.markNs = bench::percentile(marks, 0.5);
  result.deleteNs = bench::percentile(deletions, 0.5);
  result.updateMs = bench::percentile(updates, 0.5);
  result.stepMs = bench::percentile(steps, 0.5);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  std::printf(
      "n walls registered for the step event, marked in the world's order and deleted in one update, the log\n"
      "off; one other object stays. Median of %d rounds; %d usable cores.\n\n",
      rounds, bench::usableCores());
  std::printf("%6s | %10s %12s | %10s %10s | %12s | %5s\n", "walls", "mark", "delete", "update", "next step",
              "delete/wall", "left");
  std::printf("%6s | %10s %12s | %10s %10s | %12s | %5s\n", "", "ns/wall", "ns/wall", "ms", "ms", "vs n=625", "");
  double first = 0;
  int failures = 0;
  for (const int walls : kCounts) {
    std::string line;
    Result r;
    const bool measured = bench::measureInChild(
        [&](std::FILE* out) {
          const Result got = measure(walls, rounds);
          std::fprintf(out, "%.2f %.2f %.4f %.4f %d\n", got.markNs, got.deleteNs, got.updateMs, got.stepMs, got.left);
        },
        line);
    if (!measured || std::sscanf(line.c_str(), "%lf %lf %lf %lf %d", &r.markNs, &r.deleteNs, &r.updateMs, &r.stepMs,
                                 &r.left) != 5) {
      std::printf("%6d | failed\n", walls);
      ++failures;
      continue;
    }
    if (first <= 0) {
      first = r.deleteNs;
    }
    std::printf("%6d | %10.1f %12.1f | %10.3f %10.3f | %11.2fx | %5d\n", walls, r.markNs, r.deleteNs, r.updateMs,
                r.stepMs, first > 0 ? r.deleteNs / first : 0.0, r.left);
  }
  std::printf(
      "\ndelete = the update and the next step event, per wall. left = objects in the world after the\n"
      "update (the one that stays). Work that grows with n squared shows as a delete/wall column that\n"
      "doubles with n; work that grows as n does keeps it near 1.\n");
  return failures == 0 ? 0 : 1;
}

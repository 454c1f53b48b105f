// Joined-terminals benchmark. The step of a real match (80 x 24, both players and both
// computer bikes, real curses, the real log) served to terminal 0 alone, against the same
// step served to terminal 0 and three joined terminals (pseudo-terminals of 80 x 24),
// one of which is never read, as when a player's ssh client is stopped. The loop is
// stepped as GameManager::run steps it, its work timed, the frame not slept out.
//
// Printed for each case: the median, 99th percentile and slowest step work against the
// 33 ms frame, and how many of the measured steps found the stopped terminal behind
// (skipping frames) or already dropped.
//
// Every case runs in a child process of its own, in a fresh temporary directory, with
// fresh singletons; the child sends one result line back through a pipe.
//
// Usage: terminals [STEPS]

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "Child.h"
#include <brimstack/Box.h>
#include <brimstack/Clock.h>
#include <brimstack/EventStep.h>
#include <brimstack/GameManager.h>
#include <brimstack/GraphicsManager.h>
#include <brimstack/InputManager.h>
#include <brimstack/LogManager.h>
#include "MenuControl.h"
#include <brimstack/WorldManager.h>

using namespace brimstack;

namespace {

long long nowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// A pseudo-terminal of 80 x 24; its output is drained by a thread unless it is to stall.
struct Pty {
  int master = -1;
  int slave = -1;
};

Pty openTerminal(bool drained) {
  Pty pty;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 24;
  if (openpty(&pty.master, &pty.slave, nullptr, nullptr, &size) != 0) {
    std::perror("terminals: pseudo-terminal");
    _exit(2);
  }
  if (drained) {
    const int reader = pty.master;
    std::thread([reader] {
      char buffer[65536];
      while (read(reader, buffer, sizeof buffer) > 0) {
      }
    }).detach();
  }
  return pty;
}

void type(int master, const std::string& bytes) {
  if (write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::perror("terminals: typing");
    _exit(2);
  }
  for (int waited = 0; waited < 5000; ++waited) {
    int pending = 0;
    ioctl(STDIN_FILENO, FIONREAD, &pending);
    if (pending >= static_cast<int>(bytes.size())) {
      return;
    }
    usleep(1000);
  }
}

// One step as GameManager::run performs it, without the sleep; its work in ms.
double step(int& number) {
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
  const double work = static_cast<double>(nowNs() - start) / 1e6;
  const long remaining = FRAME_TIME_MS - static_cast<long>(clock.split());
  if (remaining < 0) {
    log.log("GameManager::run()", "LAG");
  }
  log.log("GameManager::run()", "Step complete. Step time = %li", remaining);
  return work;
}

struct Result {
  double median = 0;
  double p99 = 0;
  double slowest = 0;
  int behind = 0;
  int dropped = 0;
};

Result play(int joined, int steps) {
  char folder[] = "/tmp/quazor-terminals-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) {
    std::perror("terminals: temporary directory");
    _exit(2);
  }
  setenv("TERM", "xterm-256color", 1);
  unsetenv("LINES");
  unsetenv("COLUMNS");
  const Pty own = openTerminal(true);
  const int keyboard = dup(own.master);
  dup2(own.slave, STDIN_FILENO);
  dup2(own.slave, STDOUT_FILENO);
  close(own.slave);

  GameManager::getInstance();
  LogManager::getInstance();
  GraphicsManager& graphics = GraphicsManager::getInstance();
  WorldManager& world = WorldManager::getInstance();
  world.setBoundry(Box(Position(0, 0), graphics.getHorizontal(), graphics.getVertical()));
  world.setView(Box(Position(0, 0), graphics.getHorizontal(), graphics.getVertical()));
  MenuControl* const control = new MenuControl;
  InputManager::getInstance();

  int stalled = -1;
  for (int i = 0; i < joined; ++i) {
    // The last one joined is never read.
    const bool drained = i + 1 < joined;
    const Pty pty = openTerminal(drained);
    const int number = graphics.addTerminal(pty.slave, "xterm-256color");
    if (number < 0) {
      std::fprintf(stderr, "terminals: a terminal was refused\n");
      _exit(2);
    }
    if (!drained) {
      stalled = number;
    }
  }

  int number = 0;
  type(keyboard, " ");
  for (int tries = 0; control->getState() != MENU && tries < 100; ++tries) {
    step(number);
  }
  for (const char* key : {"3", "4", " "}) {
    type(keyboard, key);
    step(number);
  }
  for (int tries = 0; control->getState() != GAME && tries < 100; ++tries) {
    step(number);
  }
  if (control->getState() != GAME) {
    std::fprintf(stderr, "terminals: no match\n");
    _exit(2);
  }

  std::vector<double> work;
  Result result;
  for (int i = 0; i < steps; ++i) {
    work.push_back(step(number));
    if (stalled > 0) {
      result.behind += graphics.isBehind(stalled) ? 1 : 0;
      result.dropped += graphics.hasTerminal(stalled) ? 0 : 1;
    }
  }
  std::sort(work.begin(), work.end());
  result.median = work[work.size() / 2];
  result.p99 = work[std::min(work.size() - 1, work.size() * 99 / 100)];
  result.slowest = work.back();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
  std::printf("A match on 80 x 24 with four bikes, %d steps measured (frame %d ms)\n\n", steps, FRAME_TIME_MS);
  std::printf("%-34s | %9s %9s %9s | %14s %14s\n", "terminals", "median", "p99", "slowest", "stalled behind",
              "stalled gone");
  std::printf("%-34s | %9s %9s %9s | %14s %14s\n", "", "ms", "ms", "ms", "steps", "steps");
  const struct {
    const char* name;
    int joined;
  } cases[] = {{"terminal 0 alone", 0}, {"terminal 0 + 3 joined, 1 not read", 3}};
  for (const auto& c : cases) {
    std::string line;
    Result r;
    const bool measured = bench::measureInChild(
        [&](std::FILE* out) {
          const Result got = play(c.joined, steps);
          std::fprintf(out, "%.4f %.4f %.4f %d %d\n", got.median, got.p99, got.slowest, got.behind, got.dropped);
        },
        line);
    if (!measured ||
        std::sscanf(line.c_str(), "%lf %lf %lf %d %d", &r.median, &r.p99, &r.slowest, &r.behind, &r.dropped) != 5) {
      std::printf("%-34s | failed\n", c.name);
      continue;
    }
    std::printf("%-34s | %9.3f %9.3f %9.3f | %14d %14d\n", c.name, r.median, r.p99, r.slowest, r.behind, r.dropped);
  }
  std::printf(
      "\nThe stopped terminal skips frames while its bytes wait, and is dropped once they have waited\n"
      "%d ms; its writes never block the step.\n",
      JoinedTerminal::MAX_BEHIND_MS);
  return 0;
}

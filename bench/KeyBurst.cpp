// Key-burst benchmark. Many codes wait at the start of one step, as when a held key has
// queued up or a text was pasted, and the input manager reads them during a real match
// (80 x 24, both players, real curses on a pseudo-terminal, the real log). Each burst is
// typed into the terminal as bytes: player 1's right arrow (its heading, so it changes
// nothing) over and over and then player 2's 'w'; or a paste of 'a' (player 2's heading)
// and then the 'w'; or a lone Escape, whose code curses hands over only once it has
// waited in vain for the rest of an escape sequence. The loop is stepped as
// GameManager::run steps it, its work timed, the frame not slept out, until the last
// code of the burst has been delivered.
//
// Printed for each burst: the codes delivered in the step that met the burst, that
// step's work against the 33 ms frame, the slowest step until the last code arrived, and
// how many steps that took (1: in the same step as the rest).
//
// Every burst runs in a child process of its own, in a fresh temporary directory, with
// fresh singletons; the child sends one result line back through a pipe.
//
// Usage: keyburst

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "Child.h"
#include "LoopStep.h"
#include "Measure.h"
#include <brimstack/Box.h>
#include <brimstack/Clock.h>
#include <brimstack/EventKeyboard.h>
#include <brimstack/EventStep.h>
#include <brimstack/GameManager.h>
#include <brimstack/GraphicsManager.h>
#include <brimstack/InputManager.h>
#include <brimstack/LogManager.h>
#include "MenuControl.h"
#include <brimstack/Object.h>
#include <brimstack/WorldManager.h>

using namespace brimstack;

namespace {

enum Filler { ARROW, LETTER, NONE };

struct Burst {
  const char* name;
  int codes;  // the last one included
  Filler filler;
  char last;
};

constexpr char kEscape = 27;

constexpr Burst kBursts[] = {
    {"one key", 1, ARROW, 'w'},     {"two keys", 2, ARROW, 'w'},     {"held arrow", 17, ARROW, 'w'},
    {"held arrow", 46, ARROW, 'w'}, {"held arrow", 256, ARROW, 'w'}, {"held arrow", 1000, ARROW, 'w'},
    {"paste", 1000, LETTER, 'w'},   {"paste", 4000, LETTER, 'w'},    {"lone Escape", 1, NONE, kEscape},
};

// Counts the keyboard events of the steps and notes the burst's last key.
class KeyCounter : public Object {
 public:
  explicit KeyCounter(int lastKey) : last(lastKey) {
    setType("keycounter");
    setSolidState(INTANGIBLE);
    registerInterest(KEYBOARD_EVENT);
  }
  int eventHandler(Event* event) override {
    if (event->isType(KEYBOARD_EVENT)) {
      ++codes;
      sawLast = sawLast || static_cast<EventKeyboard*>(event)->getKey() == last;
    }
    return 0;
  }
  int last;
  int codes = 0;
  bool sawLast = false;
};

// The terminal of the child, 80 x 24, on descriptors 0 and 1; its output is drained by a
// thread, its keyboard side kept for typing.
class Terminal {
 public:
  Terminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      std::perror("keyburst: pseudo-terminal");
      _exit(2);
    }
    const int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave < 0) {
      std::perror("keyburst: pseudo-terminal slave");
      _exit(2);
    }
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 24;
    ioctl(slave, TIOCSWINSZ, &size);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(slave);
    const int reader = dup(master_);
    std::thread([reader] {
      char buffer[65536];
      while (read(reader, buffer, sizeof buffer) > 0) {
      }
    }).detach();
  }

  // Types the bytes and waits until all of them can be read on the game's side.
  void type(const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t got = write(master_, bytes.data() + written, bytes.size() - written);
      if (got <= 0) {
        std::perror("keyburst: typing");
        _exit(2);
      }
      written += static_cast<size_t>(got);
    }
    for (int waited = 0; waited < 5000; ++waited) {
      int pending = 0;
      ioctl(STDIN_FILENO, FIONREAD, &pending);
      if (pending >= static_cast<int>(bytes.size())) {
        return;
      }
      usleep(1000);
    }
    std::fprintf(stderr, "keyburst: typed bytes never arrived\n");
    _exit(2);
  }

 private:
  int master_ = -1;
};

struct Result {
  int bytes = 0;
  int firstCodes = 0;
  double firstWork = 0;
  double slowest = 0;
  int stepsToLast = 0;
};

Result play(const Burst& burst) {
  char folder[] = "/tmp/quazor-keyburst-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) {
    std::perror("keyburst: temporary directory");
    _exit(2);
  }
  setenv("TERM", "xterm-256color", 1);
  unsetenv("LINES");
  unsetenv("COLUMNS");
  Terminal terminal;

  GameManager::getInstance();
  LogManager::getInstance();
  GraphicsManager& graphics = GraphicsManager::getInstance();
  WorldManager& world = WorldManager::getInstance();
  world.setBoundry(Box(Position(0, 0), graphics.getHorizontal(), graphics.getVertical()));
  world.setView(Box(Position(0, 0), graphics.getHorizontal(), graphics.getVertical()));
  MenuControl* const control = new MenuControl;
  LogManager::getInstance().log("GameManager::run()", "GETTING INPUT INSTANCE");
  InputManager::getInstance();
  KeyCounter* const counter = new KeyCounter(burst.last);

  int number = 0;
  // Title, menu, match; a few steps for the bikes to get going.
  for (State wanted : {MENU, GAME}) {
    terminal.type(" ");
    for (int tries = 0; control->getState() != wanted && tries < 100; ++tries) {
      bench::loopStep(number);
    }
  }
  for (int i = 0; i < 3; ++i) {
    bench::loopStep(number);
  }
  if (control->getState() != GAME) {
    std::fprintf(stderr, "keyburst: no match\n");
    _exit(2);
  }

  const char* const arrow = tigetstr("kcuf1");
  const bool hasArrow = arrow != nullptr && arrow != reinterpret_cast<char*>(-1);
  if (burst.filler == ARROW && !hasArrow) {
    std::fprintf(stderr, "keyburst: no right arrow in the terminal's key table\n");
    _exit(2);
  }
  const std::string filler = burst.filler == ARROW ? std::string(arrow) : std::string("a");
  std::string bytes;
  for (int i = 1; i < burst.codes; ++i) {
    bytes += filler;
  }
  bytes += burst.last;
  counter->codes = 0;
  terminal.type(bytes);

  Result result;
  result.bytes = static_cast<int>(bytes.size());
  const int cap = burst.codes + 10;
  while (!counter->sawLast && result.stepsToLast < cap) {
    const int before = counter->codes;
    const double work = bench::loopStep(number);
    ++result.stepsToLast;
    if (result.stepsToLast == 1) {
      result.firstCodes = counter->codes - before;
      result.firstWork = work;
    }
    result.slowest = std::max(result.slowest, work);
  }
  if (!counter->sawLast) {
    result.stepsToLast = -1;
  }
  return result;
}

bool runChild(const Burst& burst, Result& result) {
  std::string line;
  const bool measured = bench::measureInChild(
      [&](std::FILE* out) {
        const Result r = play(burst);
        std::fprintf(out, "%d %d %.4f %.4f %d\n", r.bytes, r.firstCodes, r.firstWork, r.slowest, r.stepsToLast);
      },
      line);
  return measured && std::sscanf(line.c_str(), "%d %d %lf %lf %d", &result.bytes, &result.firstCodes,
                                 &result.firstWork, &result.slowest, &result.stepsToLast) == 5;
}

}  // namespace

int main() {
  std::printf("Codes waiting at the start of a step, during a match on 80 x 24 (frame %d ms)\n\n", FRAME_TIME_MS);
  std::printf("%-12s %6s %6s | %11s %12s %12s | %13s\n", "burst", "codes", "bytes", "first step", "first work",
              "slowest work", "steps to last");
  std::printf("%-12s %6s %6s | %11s %12s %12s | %13s\n", "", "", "", "codes", "ms", "ms", "");
  for (const Burst& burst : kBursts) {
    Result r;
    if (!runChild(burst, r)) {
      std::printf("%-12s %6d | failed\n", burst.name, burst.codes);
      continue;
    }
    std::printf("%-12s %6d %6d | %11d %12.3f %12.3f | %13d\n", burst.name, burst.codes, r.bytes, r.firstCodes,
                r.firstWork, r.slowest, r.stepsToLast);
  }
  std::printf(
      "\nThe last code of every burst but the Escape is player 2's 'w'; an arrow is one code of several\n"
      "bytes.\n");
  return 0;
}

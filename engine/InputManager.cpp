#include "InputManager.h"

#include <curses.h>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include "EventKeyboard.h"
#include "EventMouse.h"
#include "EventTerminal.h"
#include "GameManager.h"
#include "GraphicsManager.h"
#include "KeyDecoder.h"
#include "LogManager.h"
#include "TerminalListener.h"
#include "WorldManager.h"

namespace brimstack {

InputManager& InputManager::getInstance() {
  static InputManager instance;
  return instance;
}

// The game manager (and with it the log) and the graphics manager are created first, so
// that they outlive this manager.
InputManager::InputManager() {
  GameManager::getInstance();
  GraphicsManager::getInstance();
  setStarted(false);
  startUp();
}

// Objects registered here live in the world. If the world is still up, it deletes them
// now, while this registry can still take their withdrawals.
namespace {

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Whether bytes wait on the descriptor.
bool hasBytes(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0;
}

}  // namespace

InputManager::~InputManager() {
  WorldManager::shutDownIfAlive();
  InputManager::shutDown();
}

bool InputManager::isValid(std::string eventType) const {
  return eventType == KEYBOARD_EVENT || eventType == MOUSE_EVENT || eventType == TERMINAL_EVENT;
}

int InputManager::startUp() {
  if (isStarted()) {
    return 0;
  }
  GraphicsManager& graphics = GraphicsManager::getInstance();
  if (!GraphicsManager::hasOwnTerminal()) {
    // Nothing to set up: every terminal read is a joined one, in modes of its own.
    if (!graphics.isStarted()) {
      return -1;
    }
    LogManager::getInstance().log("InputManager::startUp()", "input init. %i", 1);
    setStarted(true);
    return 0;
  }
  WINDOW* const screen = graphics.getStdScrn();
  // The game loop reads input every step and must never wait for a key, whichever way
  // start-up ends: reads are made non-blocking on every path that gives up early. Even a
  // non-blocking read waits for the rest of an escape sequence after an Escape byte, by
  // default for a whole second; that wait is shortened first, on every path.
  if (screen != nullptr) {
    set_escdelay(ESCAPE_DELAY_MS);
  }
  if (!graphics.isStarted()) {
    if (screen != nullptr) {
      nodelay(screen, TRUE);
    }
    return -1;
  }
  LogManager& log = LogManager::getInstance();
  const char* failure = nullptr;
  if (keypad(screen, TRUE) == ERR) {
    failure = "failed keypad";
  } else if (cbreak() == ERR) {
    failure = "failed cbreak";
  } else if (nonl() == ERR) {
    failure = "failed nonl";
  } else if (noecho() == ERR) {
    failure = "failed noecho";
  }
  // A terminal that cannot hide its cursor (vt100, xterm-mono) still plays: the cursor
  // shows, and everything else, the mouse too, is set up as on any other.
  if (failure == nullptr) {
    if (curs_set(0) == ERR) {
      log.log("InputManager::startUp()", "%s", "failed curs_set");
    }
    if (nodelay(screen, TRUE) == ERR) {
      failure = "failed nodelay";
    } else if (mousemask(BUTTON1_CLICKED, nullptr) == 0) {
      failure = "failed mouse";
    }
  }
  if (failure != nullptr) {
    log.log("InputManager::startUp()", "%s", failure);
    nodelay(screen, TRUE);
    return -1;
  }
  // CTRL + S would stop the terminal's output, and the game with it for everyone, until
  // CTRL + Q, which a full queue of keys may never let through: flow control is off
  // while the game runs, and the two are keys like any other. Curses restores the modes
  // it started from at its end.
  termios modes{};
  if (tcgetattr(STDOUT_FILENO, &modes) == 0 && (modes.c_iflag & (IXON | IXOFF)) != 0) {
    modes.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF));
    if (tcsetattr(STDOUT_FILENO, TCSANOW, &modes) == 0) {
      def_prog_mode();
    }
  }
  if (isatty(STDIN_FILENO) == 1) {
    keys_ = std::make_unique<KeyDecoder>(JoinedTerminal::keysOfCurrentScreen(ESCAPE_DELAY_MS));
  }
  log.log("InputManager::startUp()", "input init. %i", 1);
  setStarted(true);
  return 0;
}

int InputManager::shutDown() {
  setStarted(false);
  return 0;
}

void InputManager::getInput() {
  LogManager::getInstance().log("InputManager::getInput()", "checking for input...");
  GraphicsManager& graphics = GraphicsManager::getInstance();
  // A terminal taken in now joins in this very read.
  if (listener_ != nullptr) {
    listener_->poll();
  }
  deliverTerminalChanges();
  // Every code waiting, not one a step: two players share the keyboard, and a key held
  // by one must not keep the other's waiting behind it.
  int taken = 0;
  if (keys_ != nullptr && isStarted()) {
    const std::int64_t now = nowMs();
    keys_->feedFrom(STDIN_FILENO, now);
    for (const KeyDecoder::Key& key : keys_->take(MAX_CODES_PER_STEP, now)) {
      ++taken;
      if (key.click) {
        deliverClick(key.x, key.y, 0);
      } else {
        deliverKey(key.code, 0);
      }
    }
  }
  // Then curses' own queue. Curses reads the terminal itself when its queue is empty,
  // and would wait there for the rest of a sequence: it is asked only while no byte
  // waits, and then told not to wait. Without an own terminal there is neither.
  if (GraphicsManager::hasOwnTerminal() && (keys_ == nullptr || !hasBytes(STDIN_FILENO))) {
    const int delay = get_escdelay();
    set_escdelay(0);
    for (; taken < MAX_CODES_PER_STEP; ++taken) {
      const int code = wgetch(stdscr);
      if (code == ERR) {
        break;
      }
      deliver(code);
    }
    set_escdelay(delay);
  }
  // Then each joined terminal, in joining order, with a share of its own. Its codes are
  // read whole before any is delivered: a handler may remove the terminal.
  for (const int terminal : graphics.getTerminals()) {
    JoinedTerminal* const joined = graphics.getJoined(terminal);
    if (joined == nullptr) {
      continue;
    }
    const char* const gone = joined->checkGone();
    if (gone != nullptr) {
      graphics.dropTerminal(terminal, gone);
      continue;
    }
    const bool resized = joined->updateSize();
    const std::vector<JoinedTerminal::Code> codes = joined->read(MAX_CODES_PER_STEP);
    if (resized) {
      deliverKey(KEY_RESIZE, terminal);
    }
    for (const JoinedTerminal::Code& code : codes) {
      if (code.code == KEY_MOUSE) {
        if (code.mouse && (code.state & BUTTON1_CLICKED) != 0) {
          deliverClick(code.x, code.y, terminal);
        }
      } else {
        deliverKey(code.code, terminal);
      }
    }
  }
}

void InputManager::deliverTerminalChanges() {
  for (const auto& change : GraphicsManager::getInstance().takeTerminalChanges()) {
    EventTerminal event(change.first, change.second);
    onEvent(&event);
  }
}

void InputManager::deliver(int code) {
  if (code == KEY_MOUSE) {
    // Every mouse report ends here: a wheel notch or another button, which curses
    // reports without an event to fetch, is no key press.
    MEVENT mouse{};
    if (getmouse(&mouse) == OK && (mouse.bstate & BUTTON1_CLICKED) != 0) {
      deliverClick(mouse.x, mouse.y, 0);
    }
    return;
  }
  deliverKey(code, 0);
}

void InputManager::deliverKey(int code, int terminal) {
  // A byte of a character beyond ASCII is no key.
  if (code >= 0x80 && code <= 0xFF) {
    return;
  }
  LogManager::getInstance().log("InputManager::getInput()", "key pressed --------- %i", code);
  EventKeyboard event;
  event.setKey(code);
  event.setTerminal(terminal);
  onEvent(&event);
}

void InputManager::deliverClick(int x, int y, int terminal) {
  EventMouse event;
  event.setMouseX(x);
  event.setMouseY(y);
  event.setMouseAction(MOUSE_CLICK);
  event.setTerminal(terminal);
  onEvent(&event);
}

}  // namespace brimstack

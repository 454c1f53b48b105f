#include "GraphicsManager.h"

#include <curses.h>

#include <signal.h>
#include <termios.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "Box.h"
#include "Frame.h"
#include "LogManager.h"
#include "Utility.h"
#include "WorldManager.h"

namespace brimstack {

namespace {

attr_t attributesOf(int look) { return static_cast<attr_t>(JoinedTerminal::attributesOf(look)); }

int looksOf(attr_t attributes) { return JoinedTerminal::looksOf(static_cast<std::uint32_t>(attributes)); }

// A string capability the terminal has: curses returns null for one it lacks and -1
// for a name that is no string capability.
bool hasCapability(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

// Writes the terminal's clear-screen sequence, which also puts the cursor at the top
// left, straight to the terminal. Padding marks such as "$<50>" ask for delays on slow
// serial lines and are left out. Fit for a signal handler: no allocation, plain writes.
void clearTerminal() {
  const char* const clear = tigetstr("clear");
  if (!hasCapability(clear)) {
    return;
  }
  char bytes[128];
  std::size_t length = 0;
  for (const char* c = clear; *c != '\0' && length < sizeof bytes; ++c) {
    if (c[0] == '$' && c[1] == '<') {
      const char* end = c + 2;
      while ((*end >= '0' && *end <= '9') || *end == '.' || *end == '*' || *end == '/') {
        ++end;
      }
      if (*end == '>') {
        c = end;
        continue;
      }
    }
    bytes[length++] = *c;
  }
  for (std::size_t sent = 0; sent < length;) {
    const ssize_t written = write(STDOUT_FILENO, bytes + sent, length - sent);
    if (written <= 0) {
      return;
    }
    sent += static_cast<std::size_t>(written);
  }
}

// Set where the terminal has no alternate screen: the game's last frame is blanked when
// curses ends on a signal.
volatile sig_atomic_t clearAfterSignal = 0;
// Set by a hang-up; the game loop ends the game at its next step.
volatile sig_atomic_t hangUp = 0;

// The terminal's modes before curses started, for a signal that ends the game.
termios shellModes{};
volatile sig_atomic_t haveShellModes = 0;

void exitAtOnce(int) { _exit(EXIT_FAILURE); }

void handleFromNowOn(int signal, void (*handler)(int));

// How many terminals are joined, for the signal handler to read.
volatile sig_atomic_t joinedCount = 0;
// The ending signal that the game loop is to act on; 0 while there is none.
volatile sig_atomic_t endingSignal = 0;
// Set where the manager runs without a terminal of its own: every ending signal goes to
// the game loop, which then gives the joined terminals back, if any.
volatile sig_atomic_t noOwnTerminal = 0;
// What setOwnTerminal asked for, taken by the start-up.
bool ownTerminalWanted = true;

// Does what curses' own handler does, ending curses and the process with status 1,
// and then blanks the screen that no alternate screen took away. A terminal that has
// stopped reading (CTRL + S, a stalled link) would hold curses' last writes forever:
// its modes are set back first, and the process ends a second later all the same.
void endNow(int) {
  if (haveShellModes != 0) {
    tcsetattr(STDOUT_FILENO, TCSANOW, &shellModes);
  }
  handleFromNowOn(SIGALRM, exitAtOnce);
  alarm(1);
  endwin();
  if (clearAfterSignal != 0) {
    clearTerminal();
  }
  _exit(EXIT_FAILURE);
}

// With terminals joined, the game loop ends the game at its next step, as q does, so
// that each is given back whole and told that the game is over. Should the loop not get
// there in two seconds (its own terminal has stopped reading, say), or should the signal
// come again, the game ends at once.
void endOnSignal(int signal) {
  if ((joinedCount > 0 || noOwnTerminal != 0) && endingSignal == 0) {
    endingSignal = signal;
    handleFromNowOn(SIGALRM, endNow);
    alarm(2);
    return;
  }
  endNow(signal);
}

void noteHangUp(int) { hangUp = 1; }

bool signalIsDefault(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_DFL;
}

void handleFromNowOn(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int blocked : {SIGINT, SIGTERM, SIGQUIT, SIGHUP}) {
    sigaddset(&action.sa_mask, blocked);
  }
  sigaction(signal, &action, nullptr);
}

// What a terminal type's entry says it cannot do, as a short phrase; null where curses
// can drive it: it moves the cursor to any cell and is no hardcopy or generic type.
// Uses the terminfo entry loaded last.
const char* loadedTerminalFault() {
  if (tigetflag("hc") > 0) {
    return GraphicsManager::HARDCOPY_TERMINAL;
  }
  if (tigetflag("gn") > 0) {
    return GraphicsManager::UNKNOWN_TERMINAL;
  }
  if (!hasCapability(tigetstr("cup"))) {
    return "cannot move the cursor";
  }
  return nullptr;
}

}  // namespace

GraphicsManager& GraphicsManager::getInstance() {
  static GraphicsManager instance;
  return instance;
}

bool GraphicsManager::terminalIsKnown() {
  const char* const term = std::getenv("TERM");
  return term != nullptr && terminalFault(term) != UNKNOWN_TERMINAL;
}

const char* GraphicsManager::terminalFault(const std::string& term) {
  if (term.empty()) {
    return UNKNOWN_TERMINAL;
  }
  // The entry loaded for the check is dropped again. No screen is current meanwhile:
  // loading an entry would replace a running screen's own.
  SCREEN* const screen = set_term(nullptr);
  TERMINAL* const running = cur_term;
  int status = 0;
  const char* fault = UNKNOWN_TERMINAL;
  if (setupterm(term.c_str(), STDERR_FILENO, &status) == OK) {
    fault = loadedTerminalFault();
    del_curterm(cur_term);
  } else {
    // An entry curses refuses may still have been loaded and made the current one (a
    // hardcopy one is).
    if (cur_term != nullptr && cur_term != running) {
      del_curterm(cur_term);
    }
    if (status == 1) {
      // Curses refuses a hardcopy entry; one it cannot find, or a generic one, reads 0.
      fault = HARDCOPY_TERMINAL;
    }
  }
  set_curterm(running);
  set_term(screen);
  return fault;
}

bool GraphicsManager::terminalIsUsable() {
  const char* const term = std::getenv("TERM");
  return terminalFault(term == nullptr ? "" : term) == nullptr;
}

void GraphicsManager::setOwnTerminal(bool own) { ownTerminalWanted = own; }

bool GraphicsManager::hasOwnTerminal() { return getInstance().ownTerminal_; }

bool GraphicsManager::hangUpReceived() { return hangUp != 0; }

int GraphicsManager::endingSignalReceived() { return endingSignal; }

GraphicsManager::GraphicsManager() {
  for (int& look : looks_) {
    look = LOOK_BOLD;
  }
  LogManager::getInstance();
  startUp();
}

GraphicsManager::~GraphicsManager() { GraphicsManager::shutDown(); }

int GraphicsManager::startUp() {
  LogManager& log = LogManager::getInstance();
  bool success = true;
  ownTerminal_ = ownTerminalWanted;
  noOwnTerminal = ownTerminal_ ? 0 : 1;
  // Curses would end the process on CTRL + C and on SIGTERM where the signal was left at
  // its default; our handler takes over under the same rule, before curses starts, so
  // that an end by signal never waits on a terminal that does not read.
  haveShellModes = ownTerminal_ && tcgetattr(STDOUT_FILENO, &shellModes) == 0 ? 1 : 0;
  for (const int signal : {SIGINT, SIGTERM}) {
    if (signalIsDefault(signal)) {
      handleFromNowOn(signal, endOnSignal);
    }
  }
  // Curses leaves CTRL + \ and a hang-up to their defaults, which end the process with
  // the terminal still in the game's modes. CTRL + \ ends the game as CTRL + C does; a
  // hang-up ends it through the game loop, so that the log is closed too.
  if (signalIsDefault(SIGQUIT)) {
    handleFromNowOn(SIGQUIT, endOnSignal);
  }
  if (signalIsDefault(SIGHUP)) {
    handleFromNowOn(SIGHUP, noteHangUp);
  }
  if (!ownTerminal_) {
    return startWithoutOwnTerminal();
  }
  stdScreen_ = initscr();
  buffer_ = newwin(0, 0, 0, 0);
  success = werase(buffer_) != ERR && success;
  // The cursor is hidden, so curses need not put it back after every update. A type
  // that cannot hide it (vt100) has it put in the bottom-right cell after each frame
  // instead, where it stays out of the game's way.
  hidesCursor_ = hasCapability(tigetstr("civis"));
  success = leaveok(buffer_, hidesCursor_ ? TRUE : FALSE) != ERR && success;
  // The first refresh repaints the whole terminal, whatever it showed before.
  success = clearok(buffer_, TRUE) != ERR && success;
  usesColor_ = false;
  const char* const noColor = std::getenv(NO_COLOR_VARIABLE);
  if (noColor != nullptr && *noColor != '\0') {
    // Curses sends no colour at all, not even a reset, when colours are never started.
    log.log("GraphicsManager::startUp()", "colors are turned off by NO_COLOR");
  } else if (has_colors()) {
    log.log("GraphicsManager::startUp()", "setting up colors");
    if (start_color() == OK) {
      usesColor_ = true;
      log.log("GraphicsManager::startUp()", "set up colors");
      for (short pair = 1; pair <= COLOR_COUNT; ++pair) {
        init_pair(pair, pair, COLOR_BLACK);
      }
    } else {
      log.log("GraphicsManager::startUp()", "could not set up colors");
    }
  } else {
    log.log("GraphicsManager::startUp()", "colors are not supported");
  }
  supportedLooks_ = looksOf(termattrs());
  // Without an alternate screen the game's last frame would stay behind the shell.
  alternateScreen_ = hasCapability(tigetstr("smcup"));
  clearAfterSignal = alternateScreen_ ? 0 : 1;
  success = wattr_on(buffer_, A_BOLD, nullptr) != ERR && success;
  log.log("GraphicsManager::startUp()", "SUCCESS");
  setStarted(success);
  return success ? 0 : -1;
}

int GraphicsManager::startWithoutOwnTerminal() {
  LogManager& log = LogManager::getInstance();
  log.log("GraphicsManager::startUp()", "no terminal of its own: serving joined terminals only");
  // No cell is drawn on a terminal of the process's own, so nothing limits the colours
  // and looks but NO_COLOR: each joined terminal shows what its own type can.
  const char* const noColor = std::getenv(NO_COLOR_VARIABLE);
  usesColor_ = noColor == nullptr || *noColor == '\0';
  if (!usesColor_) {
    log.log("GraphicsManager::startUp()", "colors are turned off by NO_COLOR");
  }
  supportedLooks_ = LOOK_BOLD | LOOK_UNDERLINE | LOOK_REVERSE | LOOK_DIM;
  alternateScreen_ = true;
  clearAfterSignal = 0;
  log.log("GraphicsManager::startUp()", "SUCCESS");
  setStarted(true);
  return 0;
}

int GraphicsManager::shutDown() {
  // Every joined terminal is given back before the own one, its lender told that the
  // game ends.
  while (!joined_.empty()) {
    const int terminal = joined_.front()->getNumber();
    LogManager::getInstance().log("GraphicsManager::removeTerminal()", "terminal %i left", terminal);
    release(terminal, true);
  }
  if (stdScreen_ != nullptr && !isendwin()) {
    endwin();
    if (!alternateScreen_) {
      // Whatever the program printed before goes out first and is cleared with the rest.
      std::fflush(stdout);
      clearTerminal();
    }
  }
  setStarted(false);
  return 0;
}

void GraphicsManager::setColorLook(int color, int look) {
  if (color >= 0 && color <= COLOR_COUNT) {
    looks_[color] = look;
  }
}

int GraphicsManager::getColorLook(int color) const {
  return color >= 0 && color <= COLOR_COUNT ? looks_[color] : LOOK_BOLD;
}

int GraphicsManager::swapBuffers() {
  LogManager& log = LogManager::getInstance();
  log.log("GraphicsManager::swapBuffers()", "drawing..");
  // Refresh, then erase: curses compares the buffer with what the terminal already
  // shows and writes only the difference; the blank buffer is redrawn by the next step.
  if (!hidesCursor_ && buffer_ != nullptr) {
    wmove(buffer_, getmaxy(buffer_) - 1, getmaxx(buffer_) - 1);
  }
  const bool refreshed = !ownTerminal_ || wrefresh(buffer_) != ERR;
  if (!joined_.empty()) {
    std::uint32_t attributes[COLOR_COUNT + 1];
    for (const int terminal : getTerminals()) {
      JoinedTerminal* const joined = getJoined(terminal);
      attributesFor(*joined, attributes);
      const Position offset = pictureOffset(terminal);
      joined->show(picture_, pictureWidth_, pictureHeight_, attributes, offset.getX(), offset.getY());
      if (joined->getFailure() != nullptr) {
        dropTerminal(terminal, joined->getFailure());
      }
    }
    std::fill(picture_.begin(), picture_.end(), PictureCell{});
  }
  const bool erased = !ownTerminal_ || werase(buffer_) != ERR;
  log.log("GraphicsManager::swapBuffers()", (refreshed && erased) ? "\tSUCCESS" : "\tFAILED");
  return 0;
}

int GraphicsManager::getHorizontal() const {
  int width = ownTerminal_ ? getmaxx(stdScreen_) : INT_MAX;
  for (const auto& joined : joined_) {
    if (!joined->isSpectator()) {
      width = std::min(width, joined->getHorizontal());
    }
  }
  return width == INT_MAX ? UNSEEN_COLUMNS : width;
}

int GraphicsManager::getVertical() const {
  int height = ownTerminal_ ? getmaxy(stdScreen_) : INT_MAX;
  for (const auto& joined : joined_) {
    if (!joined->isSpectator()) {
      height = std::min(height, joined->getVertical());
    }
  }
  return height == INT_MAX ? UNSEEN_ROWS : height;
}

int GraphicsManager::getHorizontal(int terminal) const {
  if (terminal == 0) {
    return ownTerminal_ ? getmaxx(stdScreen_) : 0;
  }
  const JoinedTerminal* const joined = getJoined(terminal);
  return joined == nullptr ? 0 : joined->getHorizontal();
}

int GraphicsManager::getVertical(int terminal) const {
  if (terminal == 0) {
    return ownTerminal_ ? getmaxy(stdScreen_) : 0;
  }
  const JoinedTerminal* const joined = getJoined(terminal);
  return joined == nullptr ? 0 : joined->getVertical();
}

int GraphicsManager::addTerminal(int ttyFd, const std::string& term, int linkFd, bool spectator,
                                 const std::string& tag) {
  LogManager& log = LogManager::getInstance();
  const char* const fault = terminalFault(term);
  if (fault != nullptr) {
    log.log("GraphicsManager::addTerminal()", "refused a terminal: type \"%s\" %s", term.c_str(), fault);
    return -1;
  }
  if (static_cast<int>(joined_.size()) + 1 >= MAX_TERMINALS || (ownTerminal_ ? stdScreen_ == nullptr : !isStarted())) {
    log.log("GraphicsManager::addTerminal()", "refused a terminal: %s", "no room for more terminals");
    return -1;
  }
  std::string why;
  std::unique_ptr<JoinedTerminal> joined = JoinedTerminal::open(nextTerminal_, ttyFd, term, linkFd, spectator, why);
  if (!joined) {
    log.log("GraphicsManager::addTerminal()", "refused a terminal: %s", why.c_str());
    return -1;
  }
  joined->setTag(tag);
  const int number = nextTerminal_++;
  log.log("GraphicsManager::addTerminal()", "terminal %i joined: type \"%s\", %i x %i%s", number, term.c_str(),
          joined->getHorizontal(), joined->getVertical(), spectator ? ", watching" : "");
  joined_.push_back(std::move(joined));
  joinedCount = static_cast<sig_atomic_t>(joined_.size());
  changes_.emplace_back(number, true);
  return number;
}

void GraphicsManager::release(int terminal, bool gameOver) {
  for (auto it = joined_.begin(); it != joined_.end(); ++it) {
    if ((*it)->getNumber() == terminal) {
      // Out of the table first: nothing reaches it while it is given back.
      std::unique_ptr<JoinedTerminal> leaving = std::move(*it);
      joined_.erase(it);
      joinedCount = static_cast<sig_atomic_t>(joined_.size());
      leaving->giveBack(gameOver);
      changes_.emplace_back(terminal, false);
      return;
    }
  }
}

void GraphicsManager::removeTerminal(int terminal) {
  if (getJoined(terminal) == nullptr) {
    return;
  }
  LogManager::getInstance().log("GraphicsManager::removeTerminal()", "terminal %i left", terminal);
  release(terminal);
}

void GraphicsManager::dropTerminal(int terminal, const char* why) {
  if (getJoined(terminal) == nullptr) {
    return;
  }
  LogManager::getInstance().log("GraphicsManager::dropTerminal()", "terminal %i dropped: %s", terminal,
                                why == nullptr ? "" : why);
  release(terminal);
}

bool GraphicsManager::hasTerminal(int terminal) const {
  return (terminal == 0 && ownTerminal_) || getJoined(terminal) != nullptr;
}

std::string GraphicsManager::getTerminalTag(int terminal) const {
  const JoinedTerminal* const joined = getJoined(terminal);
  return joined == nullptr ? std::string() : joined->getTag();
}

std::vector<int> GraphicsManager::getTerminals() const {
  std::vector<int> numbers;
  numbers.reserve(joined_.size());
  for (const auto& joined : joined_) {
    numbers.push_back(joined->getNumber());
  }
  return numbers;
}

bool GraphicsManager::isSpectator(int terminal) const {
  const JoinedTerminal* const joined = getJoined(terminal);
  return joined != nullptr && joined->isSpectator();
}

bool GraphicsManager::usesColor(int terminal) const {
  if (terminal == 0) {
    return usesColor_;
  }
  const JoinedTerminal* const joined = getJoined(terminal);
  return joined != nullptr && joined->usesColor();
}

bool GraphicsManager::isBehind(int terminal) const {
  const JoinedTerminal* const joined = getJoined(terminal);
  return joined != nullptr && joined->isBehind();
}

JoinedTerminal* GraphicsManager::getJoined(int terminal) const {
  for (const auto& joined : joined_) {
    if (joined->getNumber() == terminal) {
      return joined.get();
    }
  }
  return nullptr;
}

std::vector<std::pair<int, bool>> GraphicsManager::takeTerminalChanges() {
  std::vector<std::pair<int, bool>> changes;
  changes.swap(changes_);
  return changes;
}

void GraphicsManager::attributesFor(const JoinedTerminal& terminal, std::uint32_t attributes[]) const {
  for (int color = 0; color <= COLOR_COUNT; ++color) {
    if (terminal.usesColor()) {
      attributes[color] = static_cast<std::uint32_t>(A_BOLD | COLOR_PAIR(color));
    } else {
      attributes[color] = JoinedTerminal::attributesOf(getColorLook(color) & terminal.supportedLooks());
    }
  }
}

int GraphicsManager::drawStringOn(int terminal, Position world, std::string text, Justification justification,
                                  int color) {
  if (terminal == 0) {
    if (!ownTerminal_) {
      return -1;
    }
    recording_ = false;
    drawString(world, std::move(text), justification, color);
    recording_ = true;
    return 0;
  }
  JoinedTerminal* const joined = getJoined(terminal);
  if (joined == nullptr) {
    return -1;
  }
  const Position view = worldToView(world);
  const long long length = static_cast<long long>(text.size());
  long long start = view.getX();
  if (justification == ALIGN_CENTRE) {
    start -= length / 2;
  } else if (justification == ALIGN_RIGHT) {
    start -= length;
  }
  for (long long i = 0; i < length; ++i) {
    const long long column = start + i;
    const char ch = text[static_cast<size_t>(i)];
    // Cells off the terminal's screen are cut when the frame is shown, where the picture
    // is centred on it.
    if (column < INT_MIN || column > INT_MAX || ch == '\r') {
      continue;
    }
    joined->mark(static_cast<int>(column), view.getY(), ch, color < 0 || color > COLOR_COUNT ? 0 : color);
  }
  return 0;
}

Position GraphicsManager::pictureOffset(int terminal) const {
  if (!centred_) {
    return Position(0, 0);
  }
  int width = 0;
  int height = 0;
  if (terminal == 0) {
    if (!ownTerminal_) {
      return Position(0, 0);
    }
    width = getmaxx(buffer_);
    height = getmaxy(buffer_);
  } else if (const JoinedTerminal* const joined = getJoined(terminal)) {
    width = joined->getScreenColumns();
    height = joined->getScreenRows();
  } else {
    return Position(0, 0);
  }
  const long long x = (static_cast<long long>(width) - centred_->getHorizontal()) / 2 - centred_->getCorner().getX();
  const long long y = (static_cast<long long>(height) - centred_->getVertical()) / 2 - centred_->getCorner().getY();
  // Far enough to move any picture off any screen, near enough that adding a cell's
  // column or row to it cannot overflow.
  constexpr long long kFar = 1LL << 24;
  return Position(static_cast<int>(std::clamp(x, -kFar, kFar)), static_cast<int>(std::clamp(y, -kFar, kFar)));
}

Position GraphicsManager::screenToWorld(int terminal, Position cell) const {
  const Position offset = pictureOffset(terminal);
  return viewToWorld(Position(saturateToInt(static_cast<long long>(cell.getX()) - offset.getX()),
                              saturateToInt(static_cast<long long>(cell.getY()) - offset.getY())));
}

void GraphicsManager::pictureBase(int& width, int& height) const {
  if (ownTerminal_) {
    width = getmaxx(buffer_);
    height = getmaxy(buffer_);
    return;
  }
  // Every joined terminal is shown the picture from its top-left corner: it is as large
  // as the largest of them, so that none loses a cell drawn where it could show it.
  constexpr long long kMostCells = 1LL << 21;
  long long wide = 0;
  long long tall = 0;
  for (const auto& joined : joined_) {
    wide = std::max<long long>(wide, joined->getScreenColumns());
    tall = std::max<long long>(tall, joined->getScreenRows());
  }
  if (wide * tall > kMostCells || wide == 0 || tall == 0) {
    wide = getHorizontal();
    tall = getVertical();
  }
  width = static_cast<int>(wide);
  height = static_cast<int>(tall);
}

void GraphicsManager::record(Position view, char ch, int color) {
  // The picture holds terminal 0's screen (without one, the largest joined one's), and
  // the whole centred part where that is smaller, up to a size no terminal's screen
  // comes near.
  int width = 0;
  int height = 0;
  pictureBase(width, height);
  if (centred_) {
    constexpr long long kMostCells = 1LL << 21;
    const Position corner = centred_->getCorner();
    const long long right = std::max(0LL, static_cast<long long>(corner.getX()) + centred_->getHorizontal());
    const long long bottom = std::max(0LL, static_cast<long long>(corner.getY()) + centred_->getVertical());
    const long long wide = std::max<long long>(width, right);
    const long long tall = std::max<long long>(height, bottom);
    if (wide * tall <= kMostCells) {
      width = static_cast<int>(wide);
      height = static_cast<int>(tall);
    }
  }
  if (width != pictureWidth_ || height != pictureHeight_) {
    pictureWidth_ = width;
    pictureHeight_ = height;
    picture_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), PictureCell{});
  }
  if (ch == '\r' || view.getX() < 0 || view.getY() < 0 || view.getX() >= width || view.getY() >= height) {
    return;
  }
  PictureCell& cell = picture_[static_cast<size_t>(view.getY()) * static_cast<size_t>(width) +
                               static_cast<size_t>(view.getX())];
  cell.ch = ch;
  cell.color = static_cast<signed char>(color < 0 || color > COLOR_COUNT ? 0 : color);
}

int GraphicsManager::drawCh(Position world, char ch, int color) {
  const Position view = worldToView(world);
  if (!joined_.empty() && recording_) {
    record(view, ch, color);
  }
  if (!ownTerminal_) {
    return 0;
  }
  if (!usesColor_) {
    // The look replaces every attribute for this one cell, the bold of the buffer too.
    attr_t saved = A_NORMAL;
    short savedPair = 0;
    wattr_get(buffer_, &saved, &savedPair, nullptr);
    wattr_set(buffer_, attributesOf(shownLook(getColorLook(color))), 0, nullptr);
    putByte(view, ch);
    wattr_set(buffer_, saved, savedPair, nullptr);
    return 0;
  }
  const attr_t pair = static_cast<attr_t>(COLOR_PAIR(color));
  wattr_on(buffer_, pair, nullptr);
  putByte(view, ch);
  wattr_off(buffer_, pair, nullptr);
  return 0;
}

void GraphicsManager::putByte(Position view, char ch) {
  const Position offset = pictureOffset(0);
  const long long x = static_cast<long long>(view.getX()) + offset.getX();
  const long long y = static_cast<long long>(view.getY()) + offset.getY();
  if (x < 0 || y < 0 || x > INT_MAX || y > INT_MAX) {
    return;
  }
  if (wmove(buffer_, static_cast<int>(y), static_cast<int>(x)) != ERR) {
    // Bytes above 127 are not characters of their own in any locale we set up. Curses
    // acts on control bytes: it expands a tab to the next tab stop, clears the rest of
    // the row for a line feed and shows the others as two cells ("^A"), reaching
    // into cells other objects drew. They show as '?' in their own cell instead. A
    // carriage return, the separator of a frame's rows, only moves the cursor and stays
    // invisible.
    const unsigned char byte = static_cast<unsigned char>(ch);
    const bool printable = (byte >= ' ' && byte < 127) || byte == '\r';
    waddch(buffer_, printable ? byte : '?');
  }
}

int GraphicsManager::drawString(Position world, std::string text, Justification justification, int color) {
  const long long length = static_cast<long long>(text.size());
  long long start = world.getX();
  if (justification == ALIGN_CENTRE) {
    start -= length / 2;
  } else if (justification == ALIGN_RIGHT) {
    start -= length;
  }
  for (long long i = 0; i < length; ++i) {
    const long long column = start + i;
    if (column < INT_MIN || column > INT_MAX) {
      continue;
    }
    drawCh(Position(static_cast<int>(column), world.getY()), text[static_cast<size_t>(i)], color);
  }
  return 0;
}

int GraphicsManager::drawFrame(Position world, Frame frame, bool centered, int color) {
  const int width = frame.getWidth();
  const int height = frame.getHeight();
  if (width < 1 || height < 1) {
    LogManager::getInstance().log("GraphicsManager::drawFrame()", "width or height was zero");
    return -1;
  }
  const long long xOffset = centered ? width / 2 : 0;
  const long long yOffset = centered ? height / 2 : 0;
  const long long rowLength = static_cast<long long>(width) + 1;
  const std::string characters = frame.getFrame();
  for (size_t k = 0; k < characters.size(); ++k) {
    const long long row = static_cast<long long>(k) / rowLength;
    const long long column = static_cast<long long>(k) % rowLength;
    const long long x = world.getX() + column + 1 - xOffset;
    const long long y = world.getY() + row - yOffset;
    if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX) {
      continue;
    }
    drawCh(Position(static_cast<int>(x), static_cast<int>(y)), characters[k], color);
  }
  return 0;
}

// Coordinates far outside the screen saturate instead of overflowing; they are clipped
// all the same.
Position GraphicsManager::worldToView(Position world) const {
  const Position corner = WorldManager::getInstance().getView().getCorner();
  return Position(saturateToInt(static_cast<long long>(world.getX()) - corner.getX()),
                  saturateToInt(static_cast<long long>(world.getY()) - corner.getY()));
}

Position GraphicsManager::viewToWorld(Position view) const {
  const Position corner = WorldManager::getInstance().getView().getCorner();
  return Position(saturateToInt(static_cast<long long>(view.getX()) + corner.getX()),
                  saturateToInt(static_cast<long long>(view.getY()) + corner.getY()));
}

}  // namespace brimstack

#include "JoinedTerminal.h"

#include <curses.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "GraphicsManager.h"
#include "TerminalRequest.h"

namespace brimstack {

namespace {

static_assert(sizeof(attr_t) <= sizeof(std::uint32_t), "curses attributes fit 32 bits");

constexpr struct {
  int look;
  attr_t attribute;
} kLookAttributes[] = {
    {LOOK_BOLD, A_BOLD}, {LOOK_UNDERLINE, A_UNDERLINE}, {LOOK_REVERSE, A_REVERSE}, {LOOK_DIM, A_DIM}};

// The most bytes curses is taken to write for one cell of a frame: a cursor move, an
// attribute and colour change and the byte. A screen is never given more cells than
// its pipe holds at that rate, so that a refresh always fits the pipe: curses writes
// with a loop that would wait for a reader forever.
constexpr int kBytesPerCell = 64;
// Room in the pipe for what comes with a frame beside its cells.
constexpr int kPipeReserve = 4096;
constexpr int kPipeSize = 1 << 20;
// How long the bytes that give a terminal back may take to be written.
constexpr int kGiveBackMs = 200;

// The wait that BEHIND_LIMIT_VARIABLE sets, MAX_BEHIND_MS when it sets none that fits.
int behindLimitMs() {
  const char* const setting = std::getenv(JoinedTerminal::BEHIND_LIMIT_VARIABLE);
  if (setting == nullptr || *setting == '\0' || std::strlen(setting) > 4) {
    return JoinedTerminal::MAX_BEHIND_MS;
  }
  int value = 0;
  for (const char* c = setting; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') {
      return JoinedTerminal::MAX_BEHIND_MS;
    }
    value = value * 10 + (*c - '0');
  }
  return value >= 1 && value <= JoinedTerminal::MAX_BEHIND_MS ? value : JoinedTerminal::MAX_BEHIND_MS;
}

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Makes a terminal's screen the current one for its lifetime, then the earlier one
// again: curses' screen-wide calls (stdscr, getmouse, endwin) act on the current one.
class CurrentScreen {
 public:
  explicit CurrentScreen(SCREEN* screen) : earlier_(set_term(screen)) {}
  ~CurrentScreen() { set_term(earlier_); }
  CurrentScreen(const CurrentScreen&) = delete;
  CurrentScreen& operator=(const CurrentScreen&) = delete;

 private:
  SCREEN* earlier_;
};

bool hasCapability(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

// The current type's clear-screen sequence without its padding marks ("$<50>").
std::string clearSequence() {
  const char* const clear = tigetstr("clear");
  std::string bytes;
  if (!hasCapability(clear)) {
    return bytes;
  }
  for (const char* c = clear; *c != '\0'; ++c) {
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
    bytes += *c;
  }
  return bytes;
}

// A byte shown in a cell of its own: as the own terminal shows it.
chtype printable(char ch) {
  const unsigned char byte = static_cast<unsigned char>(ch);
  return (byte >= ' ' && byte < 127) ? byte : '?';
}

void closeFd(int& fd) {
  if (fd >= 0) {
    close(fd);
    fd = -1;
  }
}

}  // namespace

struct JoinedTerminal::Curses {
  SCREEN* screen = nullptr;
  WINDOW* input = nullptr;
  WINDOW* buffer = nullptr;
  // Screens no longer used; curses keeps them in its list of screens.
  std::vector<SCREEN*> retired;
};

JoinedTerminal::JoinedTerminal() : curses_(std::make_unique<Curses>()) {}

std::uint32_t JoinedTerminal::attributesOf(int look) {
  attr_t attributes = A_NORMAL;
  for (const auto& entry : kLookAttributes) {
    if ((look & entry.look) != 0) {
      attributes |= entry.attribute;
    }
  }
  return static_cast<std::uint32_t>(attributes);
}

int JoinedTerminal::looksOf(std::uint32_t attributes) {
  int look = LOOK_PLAIN;
  for (const auto& entry : kLookAttributes) {
    if ((static_cast<attr_t>(attributes) & entry.attribute) != 0) {
      look |= entry.look;
    }
  }
  return look;
}

std::unique_ptr<JoinedTerminal> JoinedTerminal::open(int number, int ttyFd, const std::string& term, int linkFd,
                                                     bool spectator, std::string& why) {
  auto terminal = std::make_unique<JoinedTerminal>();
  terminal->number_ = number;
  terminal->maxBehindMs_ = behindLimitMs();
  terminal->type_ = term;
  terminal->spectator_ = spectator;
  if (tcgetattr(ttyFd, &terminal->saved_) != 0) {
    why = "not a terminal";
    return nullptr;
  }
  // Writes go through a description of their own: O_NONBLOCK on the lent one would
  // reach the lender's process too, which shares it.
  const std::string path = "/proc/self/fd/" + std::to_string(ttyFd);
  const int writeFd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (writeFd < 0) {
    why = "cannot open the terminal for writing";
    return nullptr;
  }
  int pipeFds[2] = {-1, -1};
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    close(writeFd);
    why = "no pipe";
    return nullptr;
  }
  fcntl(pipeFds[1], F_SETPIPE_SZ, kPipeSize);
  fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  const int pipeSize = fcntl(pipeFds[1], F_GETPIPE_SZ);
  // The descriptor curses reads keys from; closing its stream closes it.
  const int inputFd = fcntl(ttyFd, F_DUPFD_CLOEXEC, 0);
  std::FILE* const pipeWrite = fdopen(pipeFds[1], "w");
  std::FILE* const input = inputFd < 0 ? nullptr : fdopen(inputFd, "r");
  if (pipeWrite == nullptr || input == nullptr) {
    if (pipeWrite != nullptr) {
      std::fclose(pipeWrite);
    } else {
      close(pipeFds[1]);
    }
    if (input != nullptr) {
      std::fclose(input);
    } else if (inputFd >= 0) {
      close(inputFd);
    }
    close(pipeFds[0]);
    close(writeFd);
    why = "no streams";
    return nullptr;
  }
  terminal->writeFd_ = writeFd;
  terminal->pipeRead_ = pipeFds[0];
  terminal->pipeWrite_ = pipeWrite;
  terminal->input_ = input;
  terminal->mostCells_ = std::max(1, (std::max(pipeSize, kPipeReserve * 2) - kPipeReserve) / kBytesPerCell);

  // From here on the terminal is ours: its fds are closed with it.
  terminal->ttyFd_ = ttyFd;
  terminal->linkFd_ = linkFd;
  winsize size{};
  if (ioctl(ttyFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    terminal->columns_ = size.ws_col;
    terminal->rows_ = size.ws_row;
  } else {
    terminal->columns_ = 80;
    terminal->rows_ = 24;
  }
  if (!terminal->build()) {
    why = "curses cannot drive the type";
    terminal->ttyFd_ = -1;
    terminal->linkFd_ = -1;
    terminal->giveBack();
    // The caller keeps its fds: only the ones made here were closed.
    return nullptr;
  }

  // Curses cannot set the modes of a terminal it writes to through a pipe: they are
  // set here. Keys come at once and unechoed, carriage returns untranslated; CTRL + C
  // and the like still signal the lender's processes.
  termios modes = terminal->saved_;
  modes.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | IEXTEN));
  modes.c_lflag |= ISIG;
  modes.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(ttyFd, TCSANOW, &modes);
  terminal->drain();
  terminal->flush();
  return terminal;
}

bool JoinedTerminal::build() {
  const int width = std::min(columns_, mostCells_);
  const int height = std::max(1, std::min(rows_, mostCells_ / width));
  // A screen written to through a pipe cannot ask the terminal for its size: curses
  // takes it from LINES and COLUMNS, set for the moment it starts.
  const char* const linesValue = std::getenv("LINES");
  const char* const cols = std::getenv("COLUMNS");
  const std::string savedLines = linesValue == nullptr ? "" : linesValue;
  const std::string savedColumns = cols == nullptr ? "" : cols;
  setenv("LINES", std::to_string(height).c_str(), 1);
  setenv("COLUMNS", std::to_string(width).c_str(), 1);
  // No screen is current while the new one is made: loading its type would otherwise
  // replace the own screen's terminal description.
  SCREEN* const own = set_term(nullptr);
  SCREEN* const screen = newterm(type_.c_str(), pipeWrite_, input_);
  if (linesValue == nullptr) {
    unsetenv("LINES");
  } else {
    setenv("LINES", savedLines.c_str(), 1);
  }
  if (cols == nullptr) {
    unsetenv("COLUMNS");
  } else {
    setenv("COLUMNS", savedColumns.c_str(), 1);
  }
  if (screen == nullptr) {
    set_term(own);
    return false;
  }
  // Curses deletes every screen's windows with any one screen (and resizes them all
  // with one), so a screen it made is never deleted or resized: one that no longer
  // fits is retired and a new one made.
  if (curses_->screen != nullptr) {
    curses_->retired.push_back(curses_->screen);
  }
  curses_->screen = screen;
  // Curses would check for typed keys during a refresh and put the refresh off.
  typeahead(-1);
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  curs_set(0);
  mousemask(BUTTON1_CLICKED, nullptr);
  curses_->input = stdscr;
  curses_->buffer = newwin(height, width, 0, 0);
  leaveok(curses_->buffer, TRUE);
  clearok(curses_->buffer, TRUE);
  usesColor_ = has_colors() && start_color() == OK;
  if (usesColor_) {
    for (short pair = 1; pair <= COLOR_COUNT; ++pair) {
      init_pair(pair, pair, COLOR_BLACK);
    }
  }
  supportedLooks_ = looksOf(static_cast<std::uint32_t>(termattrs()));
  alternateScreen_ = hasCapability(tigetstr("smcup"));
  screenColumns_ = width;
  screenRows_ = height;
  set_term(own);
  return true;
}

bool JoinedTerminal::fits() {
  if (getmaxx(curses_->buffer) == screenColumns_ && getmaxy(curses_->buffer) == screenRows_ &&
      getmaxx(curses_->input) == screenColumns_ && getmaxy(curses_->input) == screenRows_) {
    return true;
  }
  // Another screen's resize reached this one's windows.
  if (!build()) {
    failure_ = "its screen could not be made again";
    return false;
  }
  return true;
}

JoinedTerminal::~JoinedTerminal() { giveBack(); }

bool JoinedTerminal::updateSize() {
  winsize size{};
  if (ioctl(ttyFd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return false;
  }
  const int width = size.ws_col;
  const int height = size.ws_row;
  if (width == columns_ && height == rows_) {
    seenColumns_ = width;
    seenRows_ = height;
    return false;
  }
  // A size is taken once two reads in a row agree: dragging a window's edge sends many
  // sizes, and each taken one costs a new screen.
  if (width != seenColumns_ || height != seenRows_) {
    seenColumns_ = width;
    seenRows_ = height;
    return false;
  }
  columns_ = width;
  rows_ = height;
  if (!build()) {
    failure_ = "its screen could not be made again";
  }
  return true;
}

const char* JoinedTerminal::checkGone() const {
  pollfd watched[2] = {{ttyFd_, POLLIN, 0}, {linkFd_, POLLIN, 0}};
  const nfds_t count = linkFd_ >= 0 ? 2 : 1;
  if (poll(watched, count, 0) <= 0) {
    return nullptr;
  }
  if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    return "the terminal hung up";
  }
  if (count == 2 && watched[1].revents != 0) {
    return "its link closed";
  }
  return nullptr;
}

void JoinedTerminal::mark(int x, int y, char ch, int color) { marks_.push_back(Mark{x, y, ch, color}); }

void JoinedTerminal::show(const std::vector<PictureCell>& picture, int width, int height,
                          const std::uint32_t attributes[]) {
  if (givenBack_ || failure_ != nullptr) {
    return;
  }
  flush();
  if (!backlog_.empty() || failure_ != nullptr || !fits()) {
    marks_.clear();
    return;
  }
  {
    CurrentScreen current(curses_->screen);
    werase(curses_->buffer);
    const int shownWidth = std::min(width, getmaxx(curses_->buffer));
    const int shownHeight = std::min(height, getmaxy(curses_->buffer));
    for (int y = 0; y < shownHeight; ++y) {
      for (int x = 0; x < shownWidth; ++x) {
        const PictureCell& cell = picture[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
        if (cell.color >= 0) {
          mvwaddch(curses_->buffer, y, x, printable(cell.ch) | static_cast<attr_t>(attributes[cell.color]));
        }
      }
    }
    for (const Mark& m : marks_) {
      if (m.color >= 0 && m.color <= COLOR_COUNT) {
        mvwaddch(curses_->buffer, m.y, m.x, printable(m.ch) | static_cast<attr_t>(attributes[m.color]));
      }
    }
    wrefresh(curses_->buffer);
  }
  marks_.clear();
  drain();
  flush();
}

std::vector<JoinedTerminal::Code> JoinedTerminal::read(int limit) {
  std::vector<Code> codes;
  if (givenBack_ || failure_ != nullptr || !fits()) {
    return codes;
  }
  CurrentScreen current(curses_->screen);
  for (int taken = 0; taken < limit; ++taken) {
    const int code = wgetch(curses_->input);
    if (code == ERR) {
      break;
    }
    Code read{code, false, 0, 0, 0};
    if (code == KEY_MOUSE) {
      MEVENT mouse{};
      if (getmouse(&mouse) == OK) {
        read.mouse = true;
        read.x = mouse.x;
        read.y = mouse.y;
        read.state = static_cast<std::uint64_t>(mouse.bstate);
      }
    }
    codes.push_back(read);
  }
  // Keypad and mouse switches are written when curses reads: they go out with the
  // next frame.
  drain();
  return codes;
}

void JoinedTerminal::drain() {
  char bytes[65536];
  for (;;) {
    const ssize_t got = ::read(pipeRead_, bytes, sizeof bytes);
    if (got > 0) {
      backlog_.append(bytes, static_cast<size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

void JoinedTerminal::flush() {
  size_t sent = 0;
  while (sent < backlog_.size()) {
    const ssize_t written = write(writeFd_, backlog_.data() + sent, backlog_.size() - sent);
    if (written > 0) {
      sent += static_cast<size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        failure_ = "a write failed";
      }
      break;
    }
  }
  backlog_.erase(0, sent);
  if (backlog_.empty()) {
    behindSince_ = -1;
  } else if (behindSince_ < 0) {
    behindSince_ = nowMs();
  } else if (failure_ == nullptr && nowMs() - behindSince_ > maxBehindMs_) {
    failure_ = "it fell too far behind";
  }
}

void JoinedTerminal::giveBack() {
  if (givenBack_) {
    return;
  }
  givenBack_ = true;
  bool givenBackWhole = false;
  if (curses_->screen != nullptr) {
    {
      CurrentScreen current(curses_->screen);
      endwin();
      if (!alternateScreen_) {
        drain();
        backlog_ += clearSequence();
      }
    }
    drain();
    // What is left goes out while the terminal takes it, for a short while at most.
    const std::int64_t deadline = nowMs() + kGiveBackMs;
    size_t sent = 0;
    while (sent < backlog_.size() && failure_ == nullptr) {
      const ssize_t written = write(writeFd_, backlog_.data() + sent, backlog_.size() - sent);
      if (written > 0) {
        sent += static_cast<size_t>(written);
        continue;
      }
      if (written < 0 && errno == EINTR) {
        continue;
      }
      const std::int64_t left = deadline - nowMs();
      if ((written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) || left <= 0) {
        break;
      }
      pollfd ready{writeFd_, POLLOUT, 0};
      poll(&ready, 1, static_cast<int>(left));
    }
    const bool whole = sent == backlog_.size() && failure_ == nullptr;
    backlog_.clear();
    if (ttyFd_ >= 0) {
      givenBackWhole = tcsetattr(ttyFd_, TCSANOW, &saved_) == 0 && whole;
    }
    // The screen itself stays: deleting it would delete the other screens' windows.
    curses_->retired.push_back(curses_->screen);
    curses_->screen = nullptr;
  }
  if (pipeWrite_ != nullptr) {
    std::fclose(pipeWrite_);
    pipeWrite_ = nullptr;
  }
  if (input_ != nullptr) {
    std::fclose(input_);
    input_ = nullptr;
  }
  closeFd(pipeRead_);
  closeFd(writeFd_);
  closeFd(ttyFd_);
  // Last: the lender takes its closing as the sign that its terminal is its own again,
  // and the line before it as the sign that the game set it right. The link is a
  // socket, or else (a pipe, say) nothing is sent.
  if (givenBackWhole && linkFd_ >= 0) {
    const std::string line = std::string(TERMINAL_REPLY_GIVEN_BACK) + "\n";
    const ssize_t ignored = send(linkFd_, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    (void)ignored;
  }
  closeFd(linkFd_);
}

}  // namespace brimstack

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
#include "InputManager.h"
#include "TerminalRequest.h"
#include "TerminalReset.h"

namespace brimstack {

namespace {

static_assert(sizeof(attr_t) <= sizeof(std::uint32_t), "curses attributes fit 32 bits");

constexpr struct {
  int look;
  attr_t attribute;
} kLookAttributes[] = {
    {LOOK_BOLD, A_BOLD}, {LOOK_UNDERLINE, A_UNDERLINE}, {LOOK_REVERSE, A_REVERSE}, {LOOK_DIM, A_DIM}};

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

bool hasCapability(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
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

// The keys a joined terminal's entry names, with the codes curses gives them.
constexpr struct {
  const char* name;
  int code;
} kKeys[] = {
    {"kcuu1", KEY_UP},   {"kcud1", KEY_DOWN}, {"kcub1", KEY_LEFT},     {"kcuf1", KEY_RIGHT}, {"khome", KEY_HOME},
    {"kend", KEY_END},   {"kbs", KEY_BACKSPACE}, {"kdch1", KEY_DC},    {"kich1", KEY_IC},    {"knp", KEY_NPAGE},
    {"kpp", KEY_PPAGE},  {"kent", KEY_ENTER}, {"kcbt", KEY_BTAB},      {"kb2", KEY_B2},      {"ka1", KEY_A1},
    {"ka3", KEY_A3},     {"kc1", KEY_C1},     {"kc3", KEY_C3},
};
constexpr int kFunctionKeys = 63;

}  // namespace

struct JoinedTerminal::Capabilities {
  std::string enter;       // smcup: onto the alternate screen
  std::string leave;       // rmcup
  std::string hide;        // civis
  std::string show;        // cnorm
  std::string keypadOn;    // smkx
  std::string keypadOff;   // rmkx
  std::string plain;       // sgr0
  std::string bold;
  std::string underline;   // smul
  std::string reverse;     // rev
  std::string dim;
  std::string clear;
  std::string move;        // cup, with its parameters
  std::string foreground;  // setaf
  std::string background;  // setab
  std::string original;    // op: the default colours
  std::string mouse;       // kmous: a mouse report's start
  std::string mouseSwitch; // XM, with its parameter; empty for the common switch
  // Whether writing the bottom-right cell scrolls the screen (am without xenl).
  bool scrollsAtLastCell = false;
  std::vector<std::pair<std::string, int>> keys;
};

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

JoinedTerminal::JoinedTerminal() = default;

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
  // The type's entry is read once, while no screen is current, and let go again: the
  // own screen's entry stays the loaded one.
  SCREEN* const own = set_term(nullptr);
  TERMINAL* const running = cur_term;
  int status = 0;
  const bool loaded = setupterm(term.c_str(), ttyFd, &status) == OK;
  if (loaded) {
    terminal->caps_ = loadCapabilities();
    del_curterm(cur_term);
  } else if (cur_term != nullptr && cur_term != running) {
    del_curterm(cur_term);
  }
  set_curterm(running);
  set_term(own);
  if (!loaded || terminal->caps_->move.empty()) {
    why = "curses cannot drive the type";
    return nullptr;
  }
  const Capabilities& caps = *terminal->caps_;
  terminal->usesColor_ = !caps.foreground.empty() && !caps.background.empty();
  terminal->supportedLooks_ = (caps.bold.empty() ? 0 : LOOK_BOLD) | (caps.underline.empty() ? 0 : LOOK_UNDERLINE) |
                              (caps.reverse.empty() ? 0 : LOOK_REVERSE) | (caps.dim.empty() ? 0 : LOOK_DIM);
  terminal->alternateScreen_ = !caps.enter.empty();
  terminal->keys_ = KeyDecoder(caps.keys, caps.mouse.empty() ? -1 : KEY_MOUSE, ESCAPE_DELAY_MS, mouseinterval(-1));

  // Writes go through a description of their own: O_NONBLOCK on the lent one would
  // reach the lender's process too, which shares it.
  const std::string path = "/proc/self/fd/" + std::to_string(ttyFd);
  const int writeFd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (writeFd < 0) {
    why = "cannot open the terminal for writing";
    return nullptr;
  }
  // From here on the terminal is ours: its fds are closed with it.
  terminal->writeFd_ = writeFd;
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
  terminal->resize();

  const termios modes = terminal->gameModes();
  tcsetattr(ttyFd, TCSANOW, &modes);
  terminal->hidesCursor_ = !caps.hide.empty();
  terminal->enterGame();
  terminal->flush();
  return terminal;
}

termios JoinedTerminal::gameModes() const {
  // Keys come at once and unechoed, all eight bits of each byte, carriage returns
  // untranslated; CTRL + C, CTRL + Z and the like still signal the lender's processes.
  termios modes = saved_;
  modes.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | IEXTEN));
  modes.c_lflag |= ISIG;
  modes.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
  modes.c_cflag = (modes.c_cflag & static_cast<tcflag_t>(~CSIZE)) | CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

void JoinedTerminal::enterGame() {
  // Onto the alternate screen, the cursor hidden, the keypad sending its sequences and
  // first-button clicks reported; the next frame clears the screen.
  const Capabilities& caps = *caps_;
  backlog_ += caps.enter + caps.hide + caps.keypadOn;
  if (!caps.mouse.empty()) {
    backlog_ += caps.mouseSwitch.empty() ? std::string("\x1b[?1000h")
                                         : TerminalReset::withoutPadding(tiparm(caps.mouseSwitch.c_str(), 1));
  }
}

std::unique_ptr<JoinedTerminal::Capabilities> JoinedTerminal::loadCapabilities() {
  auto caps = std::make_unique<Capabilities>();
  // A terminal that cannot be driven has no cursor motion: the caller refuses it.
  if (tigetflag("hc") > 0 || tigetflag("gn") > 0) {
    return caps;
  }
  const auto string = [](const char* name) { return TerminalReset::withoutPadding(tigetstr(name)); };
  caps->enter = string("smcup");
  caps->leave = string("rmcup");
  caps->hide = string("civis");
  caps->show = string("cnorm");
  caps->keypadOn = string("smkx");
  caps->keypadOff = string("rmkx");
  caps->plain = string("sgr0");
  caps->bold = string("bold");
  caps->underline = string("smul");
  caps->reverse = string("rev");
  caps->dim = string("dim");
  caps->clear = string("clear");
  caps->move = string("cup");
  if (tigetnum("colors") >= COLOR_COUNT + 1) {
    caps->foreground = string("setaf");
    caps->background = string("setab");
    caps->original = string("op");
  }
  caps->scrollsAtLastCell = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  caps->mouse = string("kmous");
  caps->mouseSwitch = string("XM");
  for (const auto& key : kKeys) {
    const std::string sequence = string(key.name);
    if (!sequence.empty()) {
      caps->keys.emplace_back(sequence, key.code);
    }
  }
  for (int n = 1; n <= kFunctionKeys; ++n) {
    const std::string name = "kf" + std::to_string(n);
    const std::string sequence = string(name.c_str());
    if (!sequence.empty()) {
      caps->keys.emplace_back(sequence, KEY_F(n));
    }
  }
  if (!caps->mouse.empty()) {
    caps->keys.emplace_back(caps->mouse, KEY_MOUSE);
  }
  return caps;
}

void JoinedTerminal::screenSize(int& width, int& height) const {
  // A terminal reports at most 65535 rows (an unsigned short), so every row fits with at
  // least a column each; the cap cuts columns only.
  static_assert(MOST_CELLS / 65535 >= 1, "every row a terminal can have fits the cap");
  height = std::max(1, rows_);
  width = std::max(1, std::min(columns_, MOST_CELLS / height));
}

void JoinedTerminal::resize() {
  screenSize(screenColumns_, screenRows_);
  shown_.assign(static_cast<size_t>(screenColumns_) * static_cast<size_t>(screenRows_), Shown{' ', 0});
  shown_.shrink_to_fit();
  repaint_ = true;
}

KeyDecoder JoinedTerminal::keysOfCurrentScreen(int delayMs) {
  // Every key curses knows for the type, its extended ones (numbered above KEY_MAX)
  // too.
  constexpr int kExtendedKeys = 512;
  std::vector<std::pair<std::string, int>> sequences;
  for (int code = KEY_MIN; code <= KEY_MAX + kExtendedKeys; ++code) {
    for (int count = 0;; ++count) {
      char* const bound = keybound(code, count);
      if (bound == nullptr) {
        break;
      }
      sequences.emplace_back(bound, code);
      std::free(bound);
    }
  }
  const char* const mouse = tigetstr("kmous");
  if (hasCapability(mouse)) {
    sequences.emplace_back(mouse, KEY_MOUSE);
  }
  return KeyDecoder(std::move(sequences), KEY_MOUSE, delayMs, mouseinterval(-1));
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
  // sizes, and each taken one costs a frame drawn whole.
  if (width != seenColumns_ || height != seenRows_) {
    seenColumns_ = width;
    seenRows_ = height;
    return false;
  }
  columns_ = width;
  rows_ = height;
  resize();
  return true;
}

const char* JoinedTerminal::checkGone() {
  pollfd watched[2] = {{ttyFd_, POLLIN, 0}, {linkFd_, POLLIN, 0}};
  const nfds_t count = linkFd_ >= 0 ? 2 : 1;
  if (poll(watched, count, 0) <= 0) {
    return nullptr;
  }
  if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    return "the terminal hung up";
  }
  if (count == 2 && watched[1].revents != 0) {
    // A few bytes a step at most: a stop and a continue come one each per stop.
    char bytes[16];
    const ssize_t got = ::read(linkFd_, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) {
      return nullptr;
    }
    if (got <= 0) {
      return "its link closed";
    }
    for (ssize_t i = 0; i < got; ++i) {
      if (bytes[i] == TERMINAL_LINK_STOP) {
        suspend();
      } else if (bytes[i] == TERMINAL_LINK_CONTINUE) {
        resume();
      } else {
        return "its link closed";
      }
    }
  }
  return nullptr;
}

void JoinedTerminal::mark(int x, int y, char ch, int color) { marks_.push_back(Mark{x, y, ch, color}); }

void JoinedTerminal::moveTo(int x, int y) {
  if (x == cursorX_ && y == cursorY_) {
    return;
  }
  backlog_ += TerminalReset::withoutPadding(tiparm(caps_->move.c_str(), y, x));
  cursorX_ = x;
  cursorY_ = y;
}

void JoinedTerminal::setAttributes(std::uint32_t attributes) {
  if (attributes == current_) {
    return;
  }
  const attr_t bits = static_cast<attr_t>(attributes);
  backlog_ += caps_->plain;
  if ((bits & A_BOLD) != 0) {
    backlog_ += caps_->bold;
  }
  if ((bits & A_UNDERLINE) != 0) {
    backlog_ += caps_->underline;
  }
  if ((bits & A_REVERSE) != 0) {
    backlog_ += caps_->reverse;
  }
  if ((bits & A_DIM) != 0) {
    backlog_ += caps_->dim;
  }
  const int pair = static_cast<int>(PAIR_NUMBER(bits));
  if (usesColor_ && pair > 0) {
    // Each colour on black, as the own terminal's colour pairs are.
    backlog_ += TerminalReset::withoutPadding(tiparm(caps_->foreground.c_str(), pair));
    backlog_ += TerminalReset::withoutPadding(tiparm(caps_->background.c_str(), COLOR_BLACK));
  }
  current_ = attributes;
}

void JoinedTerminal::show(const std::vector<PictureCell>& picture, int width, int height,
                          const std::uint32_t attributes[], int offsetX, int offsetY) {
  if (givenBack_ || failure_ != nullptr || suspended_) {
    marks_.clear();
    return;
  }
  flush();
  if (!backlog_.empty() || failure_ != nullptr) {
    marks_.clear();
    return;
  }
  std::vector<Shown> frame(shown_.size(), Shown{' ', 0});
  // The picture's cells that land on the screen, in picture columns and rows.
  const int firstX = std::max(0, -offsetX);
  const int firstY = std::max(0, -offsetY);
  const int endX = std::min(width, screenColumns_ - offsetX);
  const int endY = std::min(height, screenRows_ - offsetY);
  for (int y = firstY; y < endY; ++y) {
    for (int x = firstX; x < endX; ++x) {
      const PictureCell& cell = picture[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      if (cell.color >= 0) {
        frame[static_cast<size_t>(y + offsetY) * static_cast<size_t>(screenColumns_) + static_cast<size_t>(x + offsetX)] =
            Shown{static_cast<char>(printable(cell.ch)), attributes[cell.color]};
      }
    }
  }
  for (const Mark& m : marks_) {
    const int x = m.x + offsetX;
    const int y = m.y + offsetY;
    if (m.color >= 0 && m.color <= COLOR_COUNT && x >= 0 && y >= 0 && x < screenColumns_ && y < screenRows_) {
      frame[static_cast<size_t>(y) * static_cast<size_t>(screenColumns_) + static_cast<size_t>(x)] =
          Shown{static_cast<char>(printable(m.ch)), attributes[m.color]};
    }
  }
  marks_.clear();
  if (repaint_) {
    // A blank terminal first: what it showed before, at any size, is gone.
    backlog_ += caps_->plain + caps_->original + caps_->clear;
    current_ = 0;
    cursorX_ = -1;
    cursorY_ = -1;
    std::fill(shown_.begin(), shown_.end(), Shown{' ', 0});
    repaint_ = false;
  }
  for (int y = 0; y < screenRows_; ++y) {
    for (int x = 0; x < screenColumns_; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(screenColumns_) + static_cast<size_t>(x);
      if (!(frame[at] != shown_[at])) {
        continue;
      }
      // Where the bottom-right cell would scroll the screen, it stays blank.
      if (caps_->scrollsAtLastCell && x == columns_ - 1 && y == rows_ - 1) {
        continue;
      }
      moveTo(x, y);
      setAttributes(frame[at].attributes);
      backlog_ += frame[at].ch;
      shown_[at] = frame[at];
      // At the last column the terminal waits to wrap: the next cell is moved to.
      cursorX_ = x + 1 < columns_ ? x + 1 : -1;
    }
  }
  // A cursor that stays in sight rests in the bottom-right cell, off the game's cells.
  if (!hidesCursor_) {
    moveTo(columns_ - 1, rows_ - 1);
  }
  flush();
}

std::vector<JoinedTerminal::Code> JoinedTerminal::read(int limit) {
  std::vector<Code> codes;
  // While suspended, what is typed is for whoever has the terminal meanwhile.
  if (givenBack_ || failure_ != nullptr || suspended_) {
    return codes;
  }
  const std::int64_t now = nowMs();
  keys_.feedFrom(ttyFd_, now);
  for (const KeyDecoder::Key& key : keys_.take(limit, now)) {
    codes.push_back(
        Code{key.code, key.click, key.x, key.y, key.click ? static_cast<std::uint64_t>(BUTTON1_CLICKED) : 0});
  }
  return codes;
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

bool JoinedTerminal::leaveGame() {
  const Capabilities& caps = *caps_;
  // An unfinished frame's bytes go first, so that what follows is not cut into it.
  if (!caps.mouse.empty()) {
    backlog_ += caps.mouseSwitch.empty() ? std::string("\x1b[?1000l")
                                         : TerminalReset::withoutPadding(tiparm(caps.mouseSwitch.c_str(), 0));
  }
  backlog_ += caps.keypadOff + caps.plain + caps.original;
  if (alternateScreen_) {
    backlog_ += TerminalReset::withoutPadding(tiparm(caps.move.c_str(), screenRows_ - 1, 0)) + caps.show + caps.leave;
  } else {
    backlog_ += caps.clear + caps.show;
  }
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
  behindSince_ = -1;
  return whole;
}

void JoinedTerminal::suspend() {
  if (givenBack_ || caps_ == nullptr || writeFd_ < 0) {
    return;
  }
  if (!suspended_) {
    suspended_ = true;
    const bool whole = leaveGame();
    marks_.clear();
    suspendedWhole_ = tcsetattr(ttyFd_, TCSANOW, &saved_) == 0 && whole;
  }
  // The lender waits for this line, after every stop it sends, before it stops; it sets
  // the modes back itself in any case, and without the line its terminal's screen too.
  if (linkFd_ >= 0 && suspendedWhole_) {
    const std::string line = std::string(TERMINAL_REPLY_STOPPED) + "\n";
    const ssize_t ignored = send(linkFd_, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    (void)ignored;
  }
}

void JoinedTerminal::resume() {
  if (givenBack_ || caps_ == nullptr || writeFd_ < 0) {
    return;
  }
  suspended_ = false;
  const termios modes = gameModes();
  tcsetattr(ttyFd_, TCSANOW, &modes);
  // Whatever the terminal showed meanwhile is not the game's: it is drawn whole again,
  // after what is still waiting of an earlier frame, which the lender never stopped for.
  enterGame();
  repaint_ = true;
  cursorX_ = -1;
  cursorY_ = -1;
  current_ = 0;
  flush();
}

void JoinedTerminal::giveBack(bool gameOver) {
  if (givenBack_) {
    return;
  }
  givenBack_ = true;
  bool givenBackWhole = false;
  if (suspended_) {
    // The terminal is the lender's shell's now, set as it was at the stop: nothing
    // more is written to it, and its modes are left alone.
    givenBackWhole = failure_ == nullptr;
  } else if (caps_ != nullptr && writeFd_ >= 0) {
    const bool whole = leaveGame();
    if (ttyFd_ >= 0) {
      givenBackWhole = tcsetattr(ttyFd_, TCSANOW, &saved_) == 0 && whole;
    }
  }
  backlog_.clear();
  backlog_.shrink_to_fit();
  shown_.clear();
  shown_.shrink_to_fit();
  closeFd(writeFd_);
  closeFd(ttyFd_);
  // Last: the lender takes its closing as the sign that its terminal is its own again,
  // and the line before it as the sign that the game set it right. The link is a
  // socket, or else (a pipe, say) nothing is sent.
  if (linkFd_ >= 0 && (givenBackWhole || gameOver)) {
    const std::string line = (gameOver ? std::string(TERMINAL_REPLY_GAME_OVER) + "\n" : std::string()) +
                             (givenBackWhole ? std::string(TERMINAL_REPLY_GIVEN_BACK) + "\n" : std::string());
    const ssize_t ignored = send(linkFd_, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    (void)ignored;
  }
  closeFd(linkFd_);
}

}  // namespace brimstack

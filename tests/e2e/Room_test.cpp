// A room of the arcade: the real quazor --room, started by the test as the arcade starts
// it (pipes on its standard input and output, a working folder of its own, TERM of no
// use), with real pseudo-terminals lent to it through its socket as quazor --visit lends
// them, each with its tag.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <brimstack/TerminalLender.h>
#include <brimstack/TerminalRequest.h>

namespace {

namespace fs = std::filesystem;
using brimstack::TerminalLender;
using brimstack::TerminalRequest;

constexpr int kWaitMs = 20000;
const std::string kTerm = "xterm-256color";
// What xterm-256color's entry sends to leave the alternate screen and to show the
// cursor, as the game gives a terminal back.
const std::string kLeaveAlternateScreen = "\x1b[?1049l";
const std::string kShowCursor = "\x1b[?25h";
const std::string kHideCursor = "\x1b[?25l";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The screen of an xterm-like terminal, kept from the bytes the game writes: cursor
// motion, clearing and printable bytes; attributes and modes are passed over.
class ScreenModel {
 public:
  ScreenModel(int columns, int rows)
      : columns_(columns), cells_(static_cast<size_t>(columns) * static_cast<size_t>(rows), ' ') {}
  void feed(const std::string& fresh) {
    const std::string bytes = pending_ + fresh;
    pending_.clear();
    const int rows = static_cast<int>(cells_.size()) / columns_;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] != '\x1b') {
        if (bytes[i] >= ' ' && bytes[i] < 127 && x_ < columns_ && y_ < rows) {
          cells_[static_cast<size_t>(y_) * static_cast<size_t>(columns_) + static_cast<size_t>(x_++)] = bytes[i];
        }
        continue;
      }
      const size_t start = i;
      if (i + 2 >= bytes.size()) {
        pending_ = bytes.substr(start);
        return;
      }
      const char kind = bytes[++i];
      if (kind == '(' || kind == ')') {
        ++i;  // a character set: one byte more
        continue;
      }
      if (kind != '[') {
        continue;
      }
      std::vector<int> numbers{0};
      bool isPrivate = false;
      while (++i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';' || bytes[i] == '?')) {
        if (bytes[i] == ';') {
          numbers.push_back(0);
        } else if (bytes[i] == '?') {
          isPrivate = true;
        } else {
          numbers.back() = numbers.back() * 10 + (bytes[i] - '0');
        }
      }
      if (i >= bytes.size()) {
        pending_ = bytes.substr(start);
        return;
      }
      if (!isPrivate && bytes[i] == 'H') {
        y_ = std::max(1, numbers[0]) - 1;
        x_ = numbers.size() > 1 ? std::max(1, numbers[1]) - 1 : 0;
      } else if (!isPrivate && bytes[i] == 'J' && numbers[0] == 2) {
        std::fill(cells_.begin(), cells_.end(), ' ');
      }
    }
  }
  std::string row(int y) const {
    return std::string(cells_.begin() + static_cast<long>(y) * columns_,
                       cells_.begin() + static_cast<long>(y + 1) * columns_);
  }
  int rows() const { return static_cast<int>(cells_.size()) / columns_; }
  std::string text() const {
    std::string all;
    for (int y = 0; y < rows(); ++y) {
      all += row(y) + "\n";
    }
    return all;
  }
  // The width of the arena's border once a match runs: from the first '#' of a row to
  // its last, on the row where that is widest (the room's own lines stand on the border's
  // top and bottom rows, between its corners).
  int borderWidth() const {
    int widest = 0;
    for (int y = 0; y < rows(); ++y) {
      const std::string line = row(y);
      const size_t first = line.find('#');
      if (first != std::string::npos) {
        widest = std::max(widest, static_cast<int>(line.rfind('#') - first + 1));
      }
    }
    return widest;
  }

 private:
  int columns_;
  std::vector<char> cells_;
  std::string pending_;
  int x_ = 0;
  int y_ = 0;
};

// A pseudo-terminal lent to the room, whose other side the test reads as a visitor's
// terminal would be read.
struct Terminal {
  Terminal(int columns, int rows) : screen(columns, rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    fcntl(master, F_SETFL, O_NONBLOCK);
    EXPECT_EQ(tcgetattr(slave, &before), 0);
  }
  ~Terminal() {
    close(master);
    close(slave);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void drain() {
    char bytes[65536];
    for (ssize_t got; (got = read(master, bytes, sizeof bytes)) > 0;) {
      const std::string fresh(bytes, static_cast<size_t>(got));
      output += fresh;
      screen.feed(fresh);
    }
  }
  void type(const std::string& keys) {
    EXPECT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // Whether the terminal's modes are those it had before it was lent.
  bool modesAsBefore() const {
    termios now{};
    return tcgetattr(slave, &now) == 0 && now.c_iflag == before.c_iflag && now.c_oflag == before.c_oflag &&
           now.c_cflag == before.c_cflag && now.c_lflag == before.c_lflag &&
           std::memcmp(now.c_cc, before.c_cc, sizeof now.c_cc) == 0;
  }
  // What was written after the game last hid the cursor: the give-back.
  std::string lastWords() const {
    const size_t hidden = output.rfind(kHideCursor);
    return hidden == std::string::npos ? output : output.substr(hidden);
  }

  int master = -1;
  int slave = -1;
  termios before{};
  std::string output;
  ScreenModel screen;
  TerminalLender lender;
};

class Room : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quazor-room-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // The room plays in its folder as it finds it, as an uninstalled game does.
    ASSERT_EQ(symlink((std::string(QUAZOR_SOURCE_DIR) + "/sprites").c_str(), (folder_ + "/sprites").c_str()), 0);
    ASSERT_EQ(mkdir((folder_ + "/run").c_str(), 0700), 0);
    socket_ = folder_ + "/run/room-2";
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : {toRoom_[0], toRoom_[1], fromRoom_[0], fromRoom_[1]}) {
      if (fd >= 0) {
        close(fd);
      }
    }
    if (!HasFailure()) {
      std::error_code ignored;
      fs::remove_all(folder_, ignored);
    }
  }

  // Starts the room as the arcade does: never through a shell, its standard input a
  // pipe from the test (or /dev/null), its standard output a pipe to it, its errors into
  // a file. The test keeps its own copies of the room's ends, to see their flags.
  void start(bool inputFromDevNull = false) {
    ASSERT_EQ(pipe2(toRoom_, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(fromRoom_, O_CLOEXEC), 0);
    inFlags_ = fcntl(toRoom_[0], F_GETFL);
    outFlags_ = fcntl(fromRoom_[1], F_GETFL);
    fcntl(fromRoom_[0], F_SETFL, O_NONBLOCK);
    const std::string err = folder_ + "/err";
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      const int input = inputFromDevNull ? open("/dev/null", O_RDONLY) : toRoom_[0];
      const int errors = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (chdir(folder_.c_str()) != 0 || input < 0 || errors < 0 || dup2(input, 0) < 0 || dup2(fromRoom_[1], 1) < 0 ||
          dup2(errors, 2) < 0) {
        _exit(127);
      }
      // A room never looks at its own terminal type.
      setenv("TERM", "dumb", 1);
      unsetenv("BRIMSTACK_LOG_LIMIT");
      execl(QUAZOR_BINARY, "quazor", "--room", "2", "--room-socket", socket_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  // Lends a new terminal to the room, connecting as soon as the room listens; the room's
  // answer must be the one given.
  Terminal& join(int columns, int rows, bool spectator, const std::string& tag,
                 const std::string& expected = brimstack::TERMINAL_REPLY_OK) {
    terminals_.push_back(std::make_unique<Terminal>(columns, rows));
    Terminal& terminal = *terminals_.back();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (terminal.lender.connect(socket_) != TerminalLender::Connected::YES &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(terminal.lender.lend(terminal.slave, TerminalRequest(spectator, kTerm, tag)));
    std::string answer;
    EXPECT_EQ(terminal.lender.waitForAnswer(-1, kWaitMs, answer), TerminalLender::Waited::READY);
    EXPECT_EQ(answer, expected) << log();
    return terminal;
  }

  // Reads every terminal, as their visitors' terminals would, until ready says so.
  bool until(const std::function<bool()>& ready, int milliseconds = kWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      for (const auto& terminal : terminals_) {
        terminal->drain();
      }
      if (ready()) {
        return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // The room's exit status (128 + the signal for one that ended it), reading the
  // terminals meanwhile; -1 when it is still running after the wait.
  int waitForEnd() {
    int status = -1;
    const bool ended = until([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) {
      return -1;
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Waits until the room has closed every terminal's link.
  bool everyLinkClosed() {
    std::vector<bool> closed(terminals_.size(), false);
    return until([&] {
      bool all = true;
      for (size_t i = 0; i < terminals_.size(); ++i) {
        closed[i] = closed[i] || terminals_[i]->lender.waitForClose(-1, 0) == TerminalLender::Waited::CLOSED;
        all = all && closed[i];
      }
      return all;
    });
  }
  // What the room wrote on its standard output so far.
  std::string said() {
    char bytes[4096];
    for (ssize_t got; (got = read(fromRoom_[0], bytes, sizeof bytes)) > 0;) {
      said_.append(bytes, static_cast<size_t>(got));
    }
    return said_;
  }
  std::string log() const { return readFile(folder_ + "/brimstack.log"); }
  std::string errors() const { return readFile(folder_ + "/err"); }
  bool socketExists() const {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(socket_, ignored));
  }

  std::string folder_;
  std::string socket_;
  pid_t pid_ = -1;
  int toRoom_[2] = {-1, -1};
  int fromRoom_[2] = {-1, -1};
  int inFlags_ = 0;
  int outFlags_ = 0;
  std::string said_;
  std::vector<std::unique_ptr<Terminal>> terminals_;
};

TEST_F(Room, TaggedTerminalsJoinAndEachSeesTheGameLaidOutForTheSmallestPlayer) {
  start();
  Terminal& first = join(100, 40, false, "v1");
  Terminal& watcher = join(120, 45, true, "v2");
  ASSERT_TRUE(until([&] { return contains(first.screen.text(), "Room 2") && contains(watcher.screen.text(), "Room 2"); }))
      << first.screen.text();
  Terminal& second = join(70, 30, false, "v3");
  ASSERT_TRUE(until([&] { return contains(second.screen.text(), "Room 2"); })) << second.screen.text();

  // The room starts its match by itself, laid out on the smallest player's size: its
  // border is as wide on every terminal, whatever the watcher's size.
  ASSERT_TRUE(until([&] {
    return first.screen.borderWidth() == 70 && second.screen.borderWidth() == 70 && watcher.screen.borderWidth() == 70;
  }))
      << "first:\n" << first.screen.text() << "watcher:\n" << watcher.screen.text();

  for (const char* line : {" joined as a player, TERM xterm-256color, tag v1 (process ",
                           " joined as a spectator, TERM xterm-256color, tag v2 (process ",
                           " joined as a player, TERM xterm-256color, tag v3 (process "}) {
    EXPECT_TRUE(contains(log(), line)) << line;
  }
  EXPECT_TRUE(contains(log(), "room 2: serving joined terminals only"));
  EXPECT_EQ(said(), "") << "the room wrote to its standard output";
  EXPECT_EQ(fcntl(toRoom_[0], F_GETFL), inFlags_) << "the room changed its standard input's flags";
  EXPECT_EQ(fcntl(fromRoom_[1], F_GETFL), outFlags_) << "the room changed its standard output's flags";
}

// How the room is ended: by a signal, or by the arcade closing the room's input (0).
struct Ending {
  const char* name;
  int signal;
  int status;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class RoomEnding : public Room, public testing::WithParamInterface<Ending> {};

// However the room is ended, every terminal comes back whole, told that the game is
// over, and the room leaves nothing behind but its log.
TEST_P(RoomEnding, GivesEveryTerminalBackWhole) {
  const Ending& ending = GetParam();
  start();
  Terminal& player = join(80, 24, false, "v1");
  Terminal& other = join(90, 30, false, "v2");
  Terminal& watcher = join(80, 24, true, "v3");
  ASSERT_TRUE(until([&] {
    return contains(player.screen.text(), "SPACE") && contains(other.screen.text(), "SPACE") &&
           contains(watcher.screen.text(), "SPACE");
  }));
  if (ending.signal != 0) {
    ASSERT_EQ(kill(pid_, ending.signal), 0);
  } else {
    close(toRoom_[1]);
    toRoom_[1] = -1;
  }
  ASSERT_TRUE(everyLinkClosed()) << log();
  for (const auto& terminal : terminals_) {
    EXPECT_TRUE(terminal->lender.wasGameOver()) << "not told 'over'";
    EXPECT_TRUE(terminal->lender.wasGivenBack()) << "not told 'back'";
    EXPECT_TRUE(terminal->modesAsBefore());
    EXPECT_TRUE(contains(terminal->lastWords(), kShowCursor)) << "the cursor stays hidden";
    EXPECT_TRUE(contains(terminal->lastWords(), kLeaveAlternateScreen)) << "left on the alternate screen";
  }
  EXPECT_EQ(waitForEnd(), ending.status);
  EXPECT_FALSE(socketExists()) << "the socket stays behind";
  EXPECT_EQ(said(), "");
  EXPECT_EQ(errors(), "");
  EXPECT_TRUE(contains(log(), ending.signal != 0 ? "signal " + std::to_string(ending.signal) + ": ending the game"
                                                 : std::string("the arcade has gone; ending the room")))
      << log().substr(log().size() > 4000 ? log().size() - 4000 : 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, RoomEnding,
                         testing::Values(Ending{"SIGTERM", SIGTERM, 1}, Ending{"SIGINT", SIGINT, 1},
                                         Ending{"EndOfInput", 0, 0}),
                         [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// A room seats 4 players and 8 watchers, all of them joined terminals.
TEST_F(Room, TakesFourPlayersAndEightWatchers) {
  start();
  int tag = 0;
  for (int seat = 0; seat < 4; ++seat) {
    join(80, 24, false, "v" + std::to_string(++tag));
  }
  join(80, 24, false, "v" + std::to_string(++tag), brimstack::TERMINAL_REPLY_FULL);
  for (int place = 0; place < 8; ++place) {
    join(80, 24, true, "v" + std::to_string(++tag));
  }
  join(80, 24, true, "v" + std::to_string(++tag), brimstack::TERMINAL_REPLY_FULL);
  // The refusal's log line is written as the answer goes out: it may be whole a moment
  // after the answer has come.
  EXPECT_TRUE(until([&] { return contains(log(), "every seat is taken"); })) << log();
  EXPECT_TRUE(until([&] { return contains(log(), "every spectator's place is taken"); })) << log();
}

// A room keeps less log than a game in the source tree: with BRIMSTACK_LOG_LIMIT unset,
// 8M, so brimstack.log is renamed to brimstack.log.1 once it would pass 4M.
TEST_F(Room, ItsLogIsHeldToEightMegabytes) {
  start();
  Terminal& player = join(80, 24, false, "v1");
  const std::string rotated = folder_ + "/brimstack.log.1";
  // Keys the game does nothing with, each with its log lines, fill the log fast.
  const std::string keys(4096, 'k');
  ASSERT_TRUE(until(
      [&] {
        // A terminal whose input is full takes the rest later.
        const ssize_t typed = write(player.master, keys.data(), keys.size());
        static_cast<void>(typed);
        return fs::exists(rotated);
      },
      60000))
      << "the log never rotated";
  const auto size = fs::file_size(rotated);
  EXPECT_LE(size, 4U << 20);
  EXPECT_GT(size, 3U << 20);
}

// An arcade that gives the room no input at all ends it at once, cleanly.
TEST_F(Room, AnInputAtItsEndFromTheStartEndsTheRoomAtOnce) {
  start(true);
  EXPECT_EQ(waitForEnd(), 0);
  EXPECT_EQ(said(), "");
  EXPECT_EQ(errors(), "");
  EXPECT_FALSE(socketExists());
  EXPECT_TRUE(contains(log(), "the arcade has gone; ending the room"));
}

// The socket is the room's: a second room at the same path is refused with one line
// and status 1, before its engine starts, and the first plays on.
TEST_F(Room, ASecondRoomAtTheSameSocketIsRefused) {
  start();
  Terminal& player = join(80, 24, false, "v1");
  const std::string second = folder_ + "/second";
  ASSERT_EQ(mkdir(second.c_str(), 0700), 0);
  const std::string command = "cd '" + second + "' && '" + QUAZOR_BINARY + "' --room 2 --room-socket '" + socket_ +
                              "' < /dev/null > out 2> err";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string err = readFile(second + "/err");
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_TRUE(contains(err, "quazor: room 2 cannot listen at " + socket_)) << err;
  EXPECT_EQ(readFile(second + "/out"), "");
  EXPECT_FALSE(fs::exists(second + "/brimstack.log"));
  EXPECT_TRUE(until([&] { return contains(player.screen.text(), "SPACE"); }));
  EXPECT_TRUE(socketExists());
}

}  // namespace

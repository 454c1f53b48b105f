// A hosted game and the terminals that join it, each a tmux pane of its own: the game
// program from the build, started with QUAZOR_HOST_SOCKET as quazor --host starts it, in
// one pane, and the join program from the build, as quazor --join runs it, in others of
// other sizes and types. The game does not run inside tmux: a pane is just a terminal.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "GameFixture.h"
#include "Tmux.h"

namespace {

namespace fs = std::filesystem;
using e2e::countOf;
using e2e::shellQuote;

constexpr int kWait = 30000;  // generous: sanitizer builds on a busy machine step slowly
const std::string kTitlePrompt = "Press SPACE to start, CTRL + C to exit";
const std::string kMenuPrompt = "press SPACE to play";

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Polls until ready() holds or the time is up.
bool waitUntil(const std::function<bool()>& ready, int milliseconds = kWait) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return ready();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The text's column on the screen, -1 when it is not there.
int columnOf(e2e::Tmux& tmux, const std::string& text) {
  for (const std::string& row : tmux.rows()) {
    if (const size_t at = row.find(text); at != std::string::npos) {
      return static_cast<int>(at);
    }
  }
  return -1;
}

// A terminal that runs a command in rounds: each round notes the terminal's modes
// before and after it, its exit status and its standard error in files of its own, and
// then waits for Enter to run the command again. A shell in front of it outlives CTRL + C
// and CTRL + \, as a login shell does.
class Terminal {
 public:
  Terminal(int columns, int rows) : tmux_(columns, rows), dir_(e2e::makeTempDir("quazor-terminal")) {}

  void run(const std::string& command, const std::string& term) {
    const std::string script =
        "trap : INT QUIT; n=1; while :; do stty -a > before.$n; " + command +
        " 2> err.$n; s=$?; stty -a > after.$n; echo $s > status.$n; echo \"round $n over\"; n=$((n + 1)); "
        "read -r line || exit 0; done";
    tmux_.start("/bin/sh -c " + shellQuote(script), dir_, term);
  }
  // The next round.
  void again() { tmux_.keys({"Enter"}); }

  e2e::Tmux& tmux() { return tmux_; }
  // The round's exit status once it is there, -1 when the time ran out.
  int status(int round = 1) {
    const std::string path = dir_ + "/status." + std::to_string(round);
    if (!waitUntil([&] { return !readAll(path).empty(); })) {
      return -1;
    }
    return std::atoi(readAll(path).c_str());
  }
  std::string err(int round = 1) { return readAll(dir_ + "/err." + std::to_string(round)); }
  std::string modesBefore(int round = 1) { return readAll(dir_ + "/before." + std::to_string(round)); }
  std::string modesAfter(int round = 1) { return readAll(dir_ + "/after." + std::to_string(round)); }

  // The terminal as it was before the round: its modes, the cursor shown, and the
  // shell's screen, not the game's.
  void expectGivenBack(int round = 1) {
    EXPECT_FALSE(modesBefore(round).empty());
    EXPECT_EQ(modesAfter(round), modesBefore(round));
    EXPECT_NE(modesAfter(round).find(" icanon "), std::string::npos) << modesAfter(round);
    EXPECT_NE(modesAfter(round).find(" echo "), std::string::npos) << modesAfter(round);
    EXPECT_TRUE(tmux_.waitFor("round " + std::to_string(round) + " over", kWait)) << tmux_.screen();
    EXPECT_EQ(tmux_.format("#{alternate_on}"), "0");
    EXPECT_EQ(tmux_.format("#{cursor_flag}"), "1");
    EXPECT_EQ(tmux_.screen().find("SPACE"), std::string::npos) << tmux_.screen();
  }

 private:
  e2e::Tmux tmux_;
  std::string dir_;
};

class JoinedTerminals : public e2e::GameFixture<> {
 protected:
  void SetUp() override {
    open(100, 30);
    sockets_ = e2e::makeTempDir("quazor-sockets");
    socket_ = sockets_ + "/socket";
  }
  void TearDown() override {
    joined_.clear();
    host_.reset();
    e2e::GameFixture<>::TearDown();
  }

  // The game hosted at the socket, in a terminal of that size.
  void host(int columns = 100, int rows = 30) {
    host_ = std::make_unique<Terminal>(columns, rows);
    host_->run(hostCommand(), "screen-256color");
    ASSERT_TRUE(host_->tmux().waitFor(kTitlePrompt, kWait)) << host_->tmux().screen();
  }
  std::string hostCommand() const {
    // In a subshell: the round's files stay in the terminal's own folder.
    return "(cd " + shellQuote(dir_) + " && exec env QUAZOR_HOST_SOCKET=" + shellQuote(socket_) + " " +
           shellQuote(e2e::quazorBinary()) + ")";
  }
  // A terminal of the size and type that joins the game.
  Terminal& join(int columns, int rows, const std::string& term) {
    joined_.push_back(std::make_unique<Terminal>(columns, rows));
    joined_.back()->run(shellQuote(e2e::joinBinary()) + " " + shellQuote(socket_), term);
    return *joined_.back();
  }
  // A terminal of the size and type that watches the game.
  Terminal& watch(int columns, int rows, const std::string& term) {
    joined_.push_back(std::make_unique<Terminal>(columns, rows));
    joined_.back()->run(shellQuote(e2e::joinBinary()) + " --spectator " + shellQuote(socket_), term);
    return *joined_.back();
  }
  int joinedLines() const { return countOf(log(), " joined as a player, TERM "); }
  // Waits until the game has read the key (by its curses code) count times in all.
  bool waitForKey(int code, int count) const {
    return waitUntil([&] { return countOf(log(), "key pressed --------- " + std::to_string(code) + "\n") >= count; });
  }
  // The processes running the game program in the game's folder.
  int gameProcesses() const { return static_cast<int>(gamePids().size()); }
  std::vector<pid_t> gamePids() const {
    std::vector<pid_t> pids;
    std::error_code error;
    const fs::path program = fs::canonical(e2e::quazorBinary(), error);
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
      std::error_code gone;
      if (fs::read_symlink(entry.path() / "exe", gone) == program &&
          fs::read_symlink(entry.path() / "cwd", gone) == fs::canonical(dir_, gone)) {
        pids.push_back(static_cast<pid_t>(std::atoi(entry.path().filename().c_str())));
      }
    }
    return pids;
  }

  std::string sockets_;
  std::string socket_;
  std::unique_ptr<Terminal> host_;
  std::vector<std::unique_ptr<Terminal>> joined_;
};

// Whether a cell of the screen has a colour of its own.
bool anyColour(e2e::Tmux& tmux) {
  for (const std::vector<e2e::Cell>& row : tmux.cells()) {
    for (const e2e::Cell& cell : row) {
      if (cell.ch != ' ' && cell.foreground != -1) {
        return true;
      }
    }
  }
  return false;
}

TEST_F(JoinedTerminals, OneGameServesBothTerminalsEachWithItsOwnColours) {
  host();
  Terminal& friendly = join(80, 24, "vt100");
  ASSERT_TRUE(friendly.tmux().waitFor(kTitlePrompt, kWait)) << friendly.tmux().screen();
  EXPECT_EQ(gameProcesses(), 1);
  EXPECT_EQ(countOf(log(), " joined as a player, TERM vt100 (process "), 1) << log();

  // The menu opens from the joined terminal's Space, on both screens, laid out for the
  // smaller one.
  friendly.tmux().keys({"Space"});
  ASSERT_TRUE(host_->tmux().waitFor(kMenuPrompt, kWait)) << host_->tmux().screen();
  ASSERT_TRUE(friendly.tmux().waitFor(kMenuPrompt, kWait)) << friendly.tmux().screen();
  EXPECT_EQ(columnOf(host_->tmux(), kMenuPrompt), columnOf(friendly.tmux(), kMenuPrompt));
  EXPECT_TRUE(anyColour(host_->tmux())) << host_->tmux().screenWithColours();
  EXPECT_FALSE(anyColour(friendly.tmux())) << friendly.tmux().screenWithColours();

  // q on the host's menu ends the game and gives both terminals back.
  host_->tmux().keys({"q"});
  EXPECT_EQ(host_->status(), 0) << host_->err();
  EXPECT_EQ(friendly.status(), 0) << friendly.err();
  host_->expectGivenBack();
  friendly.expectGivenBack();
  EXPECT_EQ(friendly.err(), "");
  EXPECT_TRUE(waitUntil([&] { return gameProcesses() == 0; }));
  EXPECT_NE(log().find("Log Closed"), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::symlink_status(socket_))) << "the socket outlived the game";
}

// The cells of the screen drawn in a colour (see e2e::Cell), as column and row.
std::vector<std::pair<int, int>> cellsIn(e2e::Tmux& tmux, int colour) {
  std::vector<std::pair<int, int>> found;
  const e2e::Grid grid = tmux.cells();
  for (size_t row = 0; row < grid.size(); ++row) {
    for (size_t column = 0; column < grid[row].size(); ++column) {
      if (grid[row][column].ch != ' ' && grid[row][column].foreground == colour) {
        found.emplace_back(static_cast<int>(column), static_cast<int>(row));
      }
    }
  }
  return found;
}
bool anyOffRow(const std::vector<std::pair<int, int>>& cells, int row) {
  return std::any_of(cells.begin(), cells.end(), [row](const auto& cell) { return cell.second != row; });
}
// Whether the cells that lie off the row all lie in one column.
bool offRowInOneColumn(const std::vector<std::pair<int, int>>& cells, int row) {
  int column = -1;
  for (const auto& cell : cells) {
    if (cell.second == row) {
      continue;
    }
    if (column >= 0 && cell.first != column) {
      return false;
    }
    column = cell.first;
  }
  return column >= 0;
}

// The host's arrows steer player 1 (green) and the joined terminal's arrows player 2
// (red); once a terminal has joined, the host's w a s d steer nothing. The terminals are
// tall, so that a bike turned across the arena is still riding when the next key comes.
TEST_F(JoinedTerminals, EachTerminalsArrowsSteerItsOwnBike) {
  constexpr int kGreen = 2;
  constexpr int kRed = 1;
  host(110, 44);
  Terminal& friendly = join(100, 40, "vt100");
  ASSERT_TRUE(friendly.tmux().waitFor(kTitlePrompt, kWait)) << friendly.tmux().screen();
  friendly.tmux().keys({"Space"});
  ASSERT_TRUE(host_->tmux().waitFor(kMenuPrompt, kWait)) << host_->tmux().screen();
  host_->tmux().keys({"Space"});
  e2e::Tmux& screen = host_->tmux();
  ASSERT_TRUE(waitUntil([&] { return !cellsIn(screen, kGreen).empty() && !cellsIn(screen, kRed).empty(); }))
      << screen.screenWithColours();
  const int greenRow = cellsIn(screen, kGreen).front().second;
  const int redRow = cellsIn(screen, kRed).front().second;
  ASSERT_LT(greenRow, redRow);

  // The host's w (player 2's up on a keyboard of its own) and then its Down: player 1
  // turns down, player 2 rides on along its row.
  screen.keys({"w", "Down"});
  ASSERT_TRUE(waitUntil([&] { return anyOffRow(cellsIn(screen, kGreen), greenRow); })) << screen.screenWithColours();
  EXPECT_FALSE(anyOffRow(cellsIn(screen, kRed), redRow)) << screen.screenWithColours();

  // The joined terminal's Left (player 1's way out of its column, were it steering
  // player 1) and then its Up: player 2 turns up, player 1 rides on down its column.
  friendly.tmux().keys({"Left", "Up"});
  ASSERT_TRUE(waitUntil([&] { return anyOffRow(cellsIn(screen, kRed), redRow); })) << screen.screenWithColours();
  EXPECT_TRUE(offRowInOneColumn(cellsIn(screen, kGreen), greenRow)) << screen.screenWithColours();
  EXPECT_TRUE(offRowInOneColumn(cellsIn(screen, kRed), redRow)) << screen.screenWithColours();
}

// q, CTRL + C, CTRL + \ and a hang-up on the joined side give that terminal back and
// the game plays on; the terminal can join again later.
struct Leaving {
  const char* name;
  std::vector<std::string> keys;  // none: the terminal hangs up
  int status;                     // quazor-join's
};

void PrintTo(const Leaving& leaving, std::ostream* out) { *out << leaving.name; }

class JoinedTerminalLeaves : public JoinedTerminals, public testing::WithParamInterface<Leaving> {};

TEST_P(JoinedTerminalLeaves, TheJoinedTerminalLeavesAndTheGamePlaysOn) {
  host();
  Terminal& friendly = join(80, 24, "vt100");
  ASSERT_TRUE(friendly.tmux().waitFor(kTitlePrompt, kWait)) << friendly.tmux().screen();
  if (GetParam().keys.empty()) {
    friendly.tmux().hangUp();
  } else {
    friendly.tmux().keys(GetParam().keys);
    EXPECT_EQ(friendly.status(), GetParam().status) << friendly.err();
    EXPECT_EQ(friendly.err(), "");
    friendly.expectGivenBack();
  }
  EXPECT_TRUE(waitUntil([&] { return countOf(log(), "terminal 1 left the game") == 1; })) << log();
  host_->tmux().keys({"Space"});
  EXPECT_TRUE(host_->tmux().waitFor(kMenuPrompt, kWait)) << host_->tmux().screen();
  EXPECT_EQ(gameProcesses(), 1);

  // Again, mid-run: the same terminal, or a new one after a hang-up.
  Terminal& back = GetParam().keys.empty() ? join(80, 24, "vt100") : friendly;
  const int round = GetParam().keys.empty() ? 1 : 2;
  if (!GetParam().keys.empty()) {
    back.again();
  }
  EXPECT_TRUE(back.tmux().waitFor(kMenuPrompt, kWait)) << back.tmux().screen();
  EXPECT_EQ(joinedLines(), 2) << log();
  host_->tmux().keys({"q"});
  EXPECT_EQ(host_->status(), 0);
  EXPECT_EQ(back.status(round), 0) << back.err(round);
  back.expectGivenBack(round);
}

INSTANTIATE_TEST_SUITE_P(Ways, JoinedTerminalLeaves,
                         testing::Values(Leaving{"Q", {"q"}, 0}, Leaving{"CtrlC", {"C-c"}, 1},
                                         Leaving{"CtrlBackslash", {"C-\\"}, 1}, Leaving{"HangUp", {}, 1}),
                         [](const testing::TestParamInfo<Leaving>& info) { return std::string(info.param.name); });

// The hosted game's lines of a join and of a leave are written when they happen, each
// once: none before the join, no leave while the terminal plays, and the leave after
// the join, steps later.
TEST_F(JoinedTerminals, TheJoinAndLeaveLinesComeOnlyWhenTheyHappen) {
  const std::string joinedLine = "Message: \t TerminalListener::poll() \t\t\t\t\t\tterminal 1 joined as a player, TERM vt100 (process ";
  const std::string leftLine = "Message: \t HostedGame::eventHandler() \t\t\t\t\t\tterminal 1 left the game\n";
  const std::string stepLine = "Message: \t GameManager::run() \t\t\t\t\t\tRun step ";
  host();
  ASSERT_TRUE(waitUntil([&] { return countOf(log(), stepLine) >= 10; })) << log();
  EXPECT_EQ(countOf(log(), " joined as a "), 0);
  EXPECT_EQ(countOf(log(), " left the game"), 0);

  Terminal& friendly = join(80, 24, "vt100");
  ASSERT_TRUE(friendly.tmux().waitFor(kTitlePrompt, kWait)) << friendly.tmux().screen();
  const int stepsAtJoin = countOf(log(), stepLine);
  ASSERT_TRUE(waitUntil([&] { return countOf(log(), stepLine) >= stepsAtJoin + 10; }));
  EXPECT_EQ(countOf(log(), joinedLine), 1) << log();
  EXPECT_EQ(countOf(log(), " joined as a "), 1);
  EXPECT_EQ(countOf(log(), " left the game"), 0);

  friendly.tmux().keys({"q"});
  EXPECT_EQ(friendly.status(), 0) << friendly.err();
  ASSERT_TRUE(waitUntil([&] { return countOf(log(), leftLine) == 1; })) << log();
  const std::string text = log();
  const size_t joinedAt = text.find(joinedLine);
  const size_t leftAt = text.find(leftLine);
  ASSERT_LT(joinedAt, leftAt);
  EXPECT_GE(countOf(text.substr(joinedAt, leftAt - joinedAt), stepLine), 10);
  EXPECT_EQ(countOf(text, " left the game"), 1);
  EXPECT_EQ(countOf(text, " joined as a "), 1);
}

// A game that dies cannot give the terminal back: the joining command puts the modes
// back itself and says what is left to do.
TEST_F(JoinedTerminals, AJoinedTerminalOfAGameThatDiesIsToldSo) {
  host();
  Terminal& friendly = join(80, 24, "vt100");
  ASSERT_TRUE(friendly.tmux().waitFor(kTitlePrompt, kWait)) << friendly.tmux().screen();
  const std::vector<pid_t> games = gamePids();
  ASSERT_EQ(games.size(), 1U);
  ASSERT_EQ(kill(games.front(), SIGKILL), 0);
  EXPECT_EQ(friendly.status(), 1);
  EXPECT_EQ(friendly.err(),
            "quazor: the hosted game ended without giving this terminal back; type reset to set it right\n");
  EXPECT_EQ(friendly.modesAfter(), friendly.modesBefore());
}

// The engine reads a joined terminal's size every step: nothing needs to pass it on.
TEST_F(JoinedTerminals, AJoinedTerminalsNewSizeReachesTheGame) {
  host();
  Terminal& friendly = join(90, 26, "xterm-256color");
  ASSERT_TRUE(friendly.tmux().waitFor(kTitlePrompt, kWait)) << friendly.tmux().screen();
  friendly.tmux().keys({"Space"});
  ASSERT_TRUE(host_->tmux().waitFor(kMenuPrompt, kWait));
  ASSERT_TRUE(waitUntil([&] { return columnOf(host_->tmux(), kMenuPrompt) >= 0; }));
  const int wide = columnOf(host_->tmux(), kMenuPrompt);
  friendly.tmux().resize(70, 22);
  // The menu is laid out for the smaller terminal again: its prompt moves left on the
  // host's screen too.
  EXPECT_TRUE(waitUntil([&] {
    const int now = columnOf(host_->tmux(), kMenuPrompt);
    return now >= 0 && now < wide && now == columnOf(friendly.tmux(), kMenuPrompt);
  })) << host_->tmux().screen()
      << friendly.tmux().screen();
  // xterm-256color has colours of its own.
  EXPECT_TRUE(anyColour(friendly.tmux())) << friendly.tmux().screenWithColours();
}

// Each refusal: one line on the joining terminal's standard error, status 1, the
// terminal as it was, and the game plays on.
TEST_F(JoinedTerminals, AJoiningTerminalOfATypeCursesCannotDriveIsRefused) {
  host();
  struct Case {
    const char* term;
    std::string message;
  };
  const Case cases[] = {
      {"no-such-terminal",
       "quazor: the hosted game cannot drive a terminal of type \"no-such-terminal\"; set TERM to your terminal (for "
       "example xterm-256color)\n"},
      {"../../x", "quazor: TERM is not the name of a terminal type; set it to your terminal (for example "
                  "xterm-256color)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    Terminal& refused = join(80, 24, c.term);
    EXPECT_EQ(refused.status(), 1);
    EXPECT_EQ(refused.err(), c.message);
    EXPECT_EQ(refused.modesAfter(), refused.modesBefore());
  }
  EXPECT_EQ(countOf(log(), "refused a request from process "), 1) << log();
  host_->tmux().keys({"Space"});
  EXPECT_TRUE(host_->tmux().waitFor(kMenuPrompt, kWait)) << host_->tmux().screen();
}

TEST_F(JoinedTerminals, AFifthTerminalIsRefusedOnceFourPlay) {
  host();
  for (int seat = 2; seat <= 4; ++seat) {
    Terminal& player = join(80, 24, "vt100");
    ASSERT_TRUE(player.tmux().waitFor(kTitlePrompt, kWait)) << "player " << seat << "\n" << player.tmux().screen();
  }
  Terminal& fifth = join(80, 24, "vt100");
  EXPECT_EQ(fifth.status(), 1);
  EXPECT_EQ(fifth.err(), "quazor: every seat of the hosted game is taken (4 terminals play)\n");
  EXPECT_EQ(fifth.modesAfter(), fifth.modesBefore());
  EXPECT_EQ(joinedLines(), 3);
  EXPECT_EQ(countOf(log(), ": full: every seat is taken"), 1) << log();
}

// A second joined terminal takes computer bike 1's seat: it is Player3 in the menu, its
// key 3 lets it take part, and its arrows steer that bike, a player's bike now.
TEST_F(JoinedTerminals, AThirdTerminalIsPlayer3AndSteersBike3) {
  constexpr int kBlue = 4;
  host();
  join(80, 24, "vt100");
  Terminal& third = join(80, 24, "vt100");
  ASSERT_TRUE(third.tmux().waitFor(kTitlePrompt, kWait)) << third.tmux().screen();
  EXPECT_EQ(countOf(log(), "Terminal 2 takes the seat of Player3"), 1) << log();
  third.tmux().keys({"Space"});
  ASSERT_TRUE(host_->tmux().waitFor("Player3", kWait)) << host_->tmux().screen();
  EXPECT_EQ(host_->tmux().screen().find("Bot1"), std::string::npos) << host_->tmux().screen();
  third.tmux().keys({"3"});
  ASSERT_TRUE(host_->tmux().waitUntil([](const std::string& screen) { return countOf(screen, "ENABLED") == 3; },
                                      kWait))
      << host_->tmux().screen();
  third.tmux().keys({"Space"});
  e2e::Tmux& screen = host_->tmux();
  ASSERT_TRUE(waitUntil([&] { return !cellsIn(screen, kBlue).empty(); })) << screen.screenWithColours();
  EXPECT_TRUE(waitUntil([&] { return countOf(log(), "inside bikePlayer") == 3; })) << "bike 3 is no player's bike";
  const int blueRow = cellsIn(screen, kBlue).front().second;
  third.tmux().keys({"Up"});
  EXPECT_TRUE(waitUntil([&] { return anyOffRow(cellsIn(screen, kBlue), blueRow); })) << screen.screenWithColours();
}

// A spectator sees every screen, takes no seat and never shrinks the game: its Space and
// its 1 change nothing, and a match larger than its terminal says how large to make it.
// Its keys are seen to have been read (the log) before the host's next key, whose effect
// on the screen shows that the spectator's came and went.
TEST_F(JoinedTerminals, ASpectatorSeesTheGameAndMovesNothing) {
  host(100, 30);
  const int titleColumn = columnOf(host_->tmux(), kTitlePrompt);
  Terminal& watcher = watch(60, 20, "xterm-256color");
  // The title's picture; its prompt lies below the spectator's last row.
  ASSERT_TRUE(watcher.tmux().waitFor("###    ###", kWait)) << watcher.tmux().screen();
  EXPECT_EQ(countOf(log(), " joined as a spectator, TERM xterm-256color (process "), 1) << log();
  EXPECT_EQ(countOf(log(), " takes the seat of "), 0) << log();
  EXPECT_EQ(columnOf(host_->tmux(), kTitlePrompt), titleColumn) << "the spectator shrank the title";

  watcher.tmux().keys({"Space"});
  ASSERT_TRUE(waitForKey(' ', 1)) << log();
  host_->tmux().keys({"Space"});
  ASSERT_TRUE(host_->tmux().waitFor(kMenuPrompt, kWait)) << host_->tmux().screen();
  EXPECT_TRUE(watcher.tmux().waitFor("Wall Length", kWait)) << watcher.tmux().screen();

  watcher.tmux().keys({"1"});
  ASSERT_TRUE(waitForKey('1', 1)) << log();
  host_->tmux().keys({"Down"});
  ASSERT_TRUE(host_->tmux().waitFor("49", kWait)) << host_->tmux().screen();
  EXPECT_EQ(countOf(host_->tmux().screen(), "ENABLED"), 2) << host_->tmux().screen();

  host_->tmux().keys({"Space"});
  EXPECT_TRUE(watcher.tmux().waitFor("make it at least 100 x 30", kWait)) << watcher.tmux().screen();
  EXPECT_EQ(host_->tmux().rows().front(), std::string(100, '#')) << host_->tmux().screen();

  // q leaves, and gives the terminal back; the game plays on.
  watcher.tmux().keys({"q"});
  EXPECT_EQ(watcher.status(), 0) << watcher.err();
  watcher.expectGivenBack();
  EXPECT_FALSE(host_->tmux().dead());
  EXPECT_EQ(gameProcesses(), 1);
}

TEST_F(JoinedTerminals, ANinthSpectatorIsRefused) {
  host();
  for (int place = 1; place <= 8; ++place) {
    watch(40, 12, "vt100");
  }
  ASSERT_TRUE(waitUntil([&] { return countOf(log(), " joined as a spectator, TERM vt100 ") == 8; })) << log();
  Terminal& ninth = watch(40, 12, "vt100");
  EXPECT_EQ(ninth.status(), 1);
  EXPECT_EQ(ninth.err(), "quazor: the hosted game has all the spectators it takes (8)\n");
  EXPECT_EQ(ninth.modesAfter(), ninth.modesBefore());
  EXPECT_EQ(countOf(log(), ": full: every spectator's place is taken"), 1) << log();
  // The players' seats are apart from the spectators' places.
  Terminal& player = join(80, 24, "vt100");
  EXPECT_TRUE(player.tmux().waitFor(kTitlePrompt, kWait)) << player.tmux().screen();
  EXPECT_EQ(joinedLines(), 1);
}

// The most codes of one key that a single step of the game read, from the log: the
// key lines between two "checking for input..." lines.
int mostPerStep(const std::string& log, int code) {
  int most = 0;
  int step = 0;
  const std::string key = "key pressed --------- " + std::to_string(code);
  for (const std::string& line : e2e::linesOf(log)) {
    if (line.find("checking for input...") != std::string::npos) {
      step = 0;
    } else if (line.size() >= key.size() && line.compare(line.size() - key.size(), key.size(), key) == 0) {
      most = std::max(most, ++step);
    }
  }
  return most;
}

// A friend's terminal that sends an Escape every 12 ms: each step takes only the
// Escapes that came before it, and the game goes on for everyone.
TEST_F(JoinedTerminals, AnEscapeStreamFromAFriendHoldsUpNoStep) {
  host();
  Terminal& friendly = join(80, 24, "xterm-256color");
  ASSERT_TRUE(friendly.tmux().waitFor(kTitlePrompt, kWait)) << friendly.tmux().screen();
  constexpr int kEscapes = 60;
  for (int i = 0; i < kEscapes; ++i) {
    friendly.tmux().type("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(12));
  }
  ASSERT_TRUE(waitForKey(27, kEscapes)) << log();
  EXPECT_LE(mostPerStep(log(), 27), 4) << "a step took Escapes that came while it waited";
  host_->tmux().keys({"Space"});
  EXPECT_TRUE(host_->tmux().waitFor(kMenuPrompt, kWait)) << host_->tmux().screen();
  EXPECT_TRUE(friendly.tmux().waitFor(kMenuPrompt, kWait)) << friendly.tmux().screen();
}

// Characters beyond ASCII typed on a friend's terminal are no game keys: ñ is no C and
// 1, à no C and Space, an emoji no p; the friend stays, the title stays.
TEST_F(JoinedTerminals, NonAsciiKeysOnAFriendsTerminalAreNoGameKeys) {
  host();
  Terminal& friendly = join(80, 24, "xterm-256color");
  ASSERT_TRUE(friendly.tmux().waitFor(kTitlePrompt, kWait)) << friendly.tmux().screen();
  friendly.tmux().type("\xC3\xB1\xC3\xA0\xF0\x9F\x98\x80\xC3\xB1");
  friendly.tmux().type("z");
  ASSERT_TRUE(waitForKey('z', 1)) << log();
  for (const int code : {int{'C'}, int{' '}, int{'1'}, int{'p'}, int{'q'}, 0xC3, 0xF0}) {
    EXPECT_EQ(countOf(log(), "key pressed --------- " + std::to_string(code) + "\n"), 0) << code;
  }
  EXPECT_TRUE(friendly.tmux().waitFor(kTitlePrompt, 1000)) << friendly.tmux().screen();
  EXPECT_EQ(friendly.tmux().screen().find(kMenuPrompt), std::string::npos);
  EXPECT_EQ(joinedLines(), 1);
  EXPECT_EQ(countOf(log(), " left"), 0) << log();
}

// CTRL + S on the host's terminal stops nothing: the game reads and draws on, CTRL + Q
// is a key like any other, and the terminal's flow control is back once it ends.
TEST_F(JoinedTerminals, CtrlSOnTheHostFreezesNothing) {
  host();
  Terminal& friendly = join(80, 24, "vt100");
  ASSERT_TRUE(friendly.tmux().waitFor(kTitlePrompt, kWait)) << friendly.tmux().screen();
  ASSERT_NE(host_->modesBefore().find(" ixon"), std::string::npos) << host_->modesBefore();
  host_->tmux().keys({"C-s"});
  ASSERT_TRUE(waitForKey(19, 1)) << log();
  host_->tmux().keys({"Space"});
  EXPECT_TRUE(host_->tmux().waitFor(kMenuPrompt, kWait)) << host_->tmux().screen();
  EXPECT_TRUE(friendly.tmux().waitFor(kMenuPrompt, kWait)) << friendly.tmux().screen();
  host_->tmux().keys({"C-q", "q"});
  EXPECT_EQ(host_->status(), 0) << host_->err();
  host_->expectGivenBack();
  EXPECT_EQ(friendly.status(), 0) << friendly.err();
}

// SIGTERM ends the game even while its terminal takes no output (stopped as CTRL + S
// once stopped it, here from the terminal's other side): the game's last writes do not
// hold it.
TEST_F(JoinedTerminals, SigtermEndsTheGameWhileItsTerminalTakesNoOutput) {
  host();
  host_->tmux().keys({"Space"});
  ASSERT_TRUE(host_->tmux().waitFor(kMenuPrompt, kWait)) << host_->tmux().screen();
  host_->tmux().keys({"Space"});
  const std::vector<pid_t> pids = gamePids();
  ASSERT_EQ(pids.size(), 1u);
  const std::string tty = host_->tmux().format("#{pane_tty}");
  const int fd = ::open(tty.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0) << tty;
  ASSERT_EQ(tcflow(fd, TCOOFF), 0);
  // A match writes every frame: its output fills the stopped terminal's queue.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_EQ(kill(pids[0], SIGTERM), 0);
  const bool ended = waitUntil([&] { return gameProcesses() == 0; }, 5000);
  tcflow(fd, TCOON);
  close(fd);
  EXPECT_TRUE(ended) << "the game still runs 5 s after SIGTERM";
  EXPECT_TRUE(waitUntil([&] { return gameProcesses() == 0; }));
  EXPECT_EQ(host_->status(), 1) << host_->err();
  EXPECT_NE(host_->modesAfter().find(" icanon "), std::string::npos) << host_->modesAfter();
  EXPECT_NE(host_->modesAfter().find(" ixon "), std::string::npos) << host_->modesAfter();
}

// A figure of /proc/PID/status in kB ("VmRSS"), -1 when it cannot be read.
long statusKb(pid_t pid, const std::string& name) {
  std::istringstream status(readAll("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(name + ":", 0) == 0) {
      return std::atol(line.c_str() + name.size() + 1);
    }
  }
  return -1;
}

int openFds(pid_t pid) {
  std::error_code error;
  int count = 0;
  for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
       !error && it != fs::directory_iterator(); it.increment(error)) {
    ++count;
  }
  return count;
}

// A watcher's window resized 500 times and 20 more watchers come and gone (the engine's
// own test has 200): the host's resident memory stays within a few MB of where it was,
// and its descriptors as many.
TEST_F(JoinedTerminals, FiveHundredResizesAndTwentyJoinsKeepTheHostsMemory) {
  host();
  Terminal& watcher = watch(200, 50, "xterm-256color");
  ASSERT_TRUE(watcher.tmux().waitFor(kTitlePrompt, kWait)) << watcher.tmux().screen();
  const std::vector<pid_t> pids = gamePids();
  ASSERT_EQ(pids.size(), 1u);
  const pid_t game = pids[0];
  // The sizes are set on the watcher's terminal itself, as its window would set them:
  // tmux spaces out the resizes it passes on.
  const std::string tty = watcher.tmux().format("#{pane_tty}");
  const int fd = ::open(tty.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0) << tty;
  const auto setSize = [fd](int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    return ioctl(fd, TIOCSWINSZ, &size) == 0;
  };
  int resizes = countOf(log(), "key pressed --------- 410\n");
  // A first round, so that what is made once is made.
  for (const int columns : {199, 200}) {
    ASSERT_TRUE(setSize(columns, 50));
    ASSERT_TRUE(waitForKey(410, ++resizes));
  }
  const long before = statusKb(game, "VmRSS");
  const int fdsBefore = openFds(game);
  ASSERT_GT(before, 0);
  // Sizes a few steps apart, until the game has taken 500 of them.
  const int target = resizes + 500;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(6 * kWait);
  for (int i = 0; resizes < target && std::chrono::steady_clock::now() < deadline; ++i) {
    ASSERT_TRUE(setSize(i % 2 == 0 ? 199 : 200, 48 + i % 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    if (i % 25 == 24) {
      resizes = countOf(log(), "key pressed --------- 410\n");
    }
  }
  close(fd);
  ASSERT_TRUE(waitForKey(410, target)) << "the game took " << resizes - (target - 500) << " sizes";
  const long afterResizes = statusKb(game, "VmRSS");
  // Watchers that join and are ended by a hang-up, one after the other, in one more
  // terminal.
  Terminal& guests = *joined_.emplace_back(std::make_unique<Terminal>(200, 50));
  const int left = countOf(log(), " left the game");
  guests.run("for i in $(seq 20); do " + shellQuote(e2e::joinBinary()) + " --spectator " + shellQuote(socket_) +
                 " < /dev/tty & p=$!; sleep 0.2; kill -HUP $p; wait $p; done",
             "xterm-256color");
  EXPECT_TRUE(waitUntil([&] { return countOf(log(), " left the game") >= left + 20; }, 2 * kWait))
      << log().substr(log().size() > 3000 ? log().size() - 3000 : 0);
  const long after = statusKb(game, "VmRSS");
  std::fprintf(stderr, "host resident memory: %ld kB before, %ld kB after 500 resizes, %ld kB after 20 joins\n",
               before, afterResizes, after);
#ifndef __SANITIZE_ADDRESS__
  EXPECT_LE(afterResizes - before, 4 * 1024) << before << " kB grew to " << afterResizes << " kB";
  EXPECT_LE(after - before, 4 * 1024) << before << " kB grew to " << after << " kB";
#else
  // The game is built as this test is: AddressSanitizer keeps freed memory resident in
  // its quarantine, so the bound is checked in the plain build.
#endif
  EXPECT_EQ(openFds(game), fdsBefore);
}

TEST_F(JoinedTerminals, NothingToJoinAndASecondHostAreRefused) {
  Terminal& lonely = join(80, 24, "vt100");
  EXPECT_EQ(lonely.status(), 1);
  EXPECT_EQ(lonely.err(), "quazor: no game is hosted; start one with quazor --host\n");
  EXPECT_EQ(lonely.modesAfter(), lonely.modesBefore());

  host();
  Terminal second(80, 24);
  second.run(hostCommand(), "screen-256color");
  EXPECT_EQ(second.status(), 1);
  EXPECT_EQ(second.err(), "quazor: a hosted game is already running; join it with quazor --join\n");
  EXPECT_EQ(second.modesAfter(), second.modesBefore());
  EXPECT_EQ(gameProcesses(), 1);
  host_->tmux().keys({"Space"});
  EXPECT_TRUE(host_->tmux().waitFor(kMenuPrompt, kWait)) << host_->tmux().screen();

  // Nobody joined: the steps of the hosted game hold no line of its socket or its seats.
  host_->tmux().keys({"q"});
  EXPECT_EQ(host_->status(), 0) << host_->err();
  const std::string all = log();
  EXPECT_NE(all.find("Log Closed"), std::string::npos);
  EXPECT_NE(all.find("State is now MENU"), std::string::npos);
  EXPECT_EQ(countOf(all, "OBJECT TYPE = hostedgame"), 0);
  EXPECT_EQ(countOf(all, "OBJECT TYPE = seats"), 0);
}

}  // namespace

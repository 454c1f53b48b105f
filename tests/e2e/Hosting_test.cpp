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
#include "Waiting.h"

namespace {

namespace fs = std::filesystem;
using e2e::countOf;
using e2e::shellQuote;

constexpr int kWait = 30000;  // generous: sanitizer builds on a busy machine step slowly
const std::string kTitlePrompt = "Press SPACE to start, CTRL + C to exit";
const std::string kMenuPrompt = "press SPACE to play";

using support::readAll;

// Polls until ready() holds or the time is up.
bool waitUntil(const std::function<bool()>& ready, int milliseconds = kWait) {
  return support::waitUntil(ready, milliseconds, 50);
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

// The text's column and row on the screen, (-1, -1) when it is not there.
std::pair<int, int> placeOf(e2e::Tmux& tmux, const std::string& text) {
  const std::vector<std::string> rows = tmux.rows();
  for (size_t row = 0; row < rows.size(); ++row) {
    if (const size_t at = rows[row].find(text); at != std::string::npos) {
      return {static_cast<int>(at), static_cast<int>(row)};
    }
  }
  return {-1, -1};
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
  // The folder the terminal's programs start in.
  const std::string& dir() const { return dir_; }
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
  // smaller one and centred on the larger.
  friendly.tmux().keys({"Space"});
  ASSERT_TRUE(host_->tmux().waitFor(kMenuPrompt, kWait)) << host_->tmux().screen();
  ASSERT_TRUE(friendly.tmux().waitFor(kMenuPrompt, kWait)) << friendly.tmux().screen();
  const std::pair<int, int> shown = placeOf(friendly.tmux(), kMenuPrompt);
  EXPECT_EQ(placeOf(host_->tmux(), kMenuPrompt), std::make_pair(shown.first + 10, shown.second + 3));
  EXPECT_TRUE(anyColour(host_->tmux())) << host_->tmux().screenWithColours();
  EXPECT_FALSE(anyColour(friendly.tmux())) << friendly.tmux().screenWithColours();

  // q on the host's menu ends the game and gives both terminals back.
  host_->tmux().keys({"q"});
  EXPECT_EQ(host_->status(), 0) << host_->err();
  EXPECT_EQ(friendly.status(), 0) << friendly.err();
  host_->expectGivenBack();
  friendly.expectGivenBack();
  EXPECT_EQ(friendly.err(), "");
  // The friend is told why their terminal came back, on the line above the shell's.
  EXPECT_TRUE(friendly.tmux().waitFor("quazor: the host ended the game\nround 1 over", kWait))
      << friendly.tmux().screen();
  EXPECT_TRUE(waitUntil([&] { return gameProcesses() == 0; }));
  EXPECT_NE(log().find("Log Closed"), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::symlink_status(socket_))) << "the socket outlived the game";
}

// Every way the host's game ends by a signal gives each friend's terminal back as q
// does, and tells them that the host ended the game.
struct HostEnding {
  const char* name;
  std::vector<std::string> keys;  // none: SIGTERM from outside
};

void PrintTo(const HostEnding& ending, std::ostream* out) { *out << ending.name; }

class HostEndings : public JoinedTerminals, public testing::WithParamInterface<HostEnding> {};

TEST_P(HostEndings, GiveEveryFriendTheirTerminalBackWhole) {
  host();
  Terminal& friendly = join(80, 24, "xterm-256color");
  ASSERT_TRUE(friendly.tmux().waitFor(kTitlePrompt, kWait)) << friendly.tmux().screen();
  friendly.tmux().keys({"Space"});
  ASSERT_TRUE(friendly.tmux().waitFor(kMenuPrompt, kWait)) << friendly.tmux().screen();
  if (GetParam().keys.empty()) {
    const std::vector<pid_t> games = gamePids();
    ASSERT_EQ(games.size(), 1U);
    ASSERT_EQ(kill(games.front(), SIGTERM), 0);
  } else {
    host_->tmux().keys(GetParam().keys);
  }
  EXPECT_EQ(host_->status(), 1) << host_->err();
  EXPECT_EQ(friendly.status(), 0) << friendly.err();
  EXPECT_EQ(friendly.err(), "");
  friendly.expectGivenBack();
  EXPECT_EQ(friendly.tmux().format("#{keypad_flag}#{keypad_cursor_flag}"), "00");
  EXPECT_EQ(friendly.tmux().format("#{mouse_any_flag}#{mouse_standard_flag}#{mouse_sgr_flag}"), "000");
  EXPECT_TRUE(friendly.tmux().waitFor("quazor: the host ended the game\nround 1 over", kWait))
      << friendly.tmux().screen();
  host_->expectGivenBack();
  EXPECT_TRUE(waitUntil([&] { return gameProcesses() == 0; }));
  EXPECT_NE(log().find("Log Closed"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Ways, HostEndings,
                         testing::Values(HostEnding{"CtrlC", {"C-c"}}, HostEnding{"CtrlBackslash", {"C-\\"}},
                                         HostEnding{"Sigterm", {}}),
                         [](const testing::TestParamInfo<HostEnding>& info) { return std::string(info.param.name); });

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

// quazor --join brings the friend's own keys from the friend's settings: their i j k l
// and z q s d steer their bike, the host's keys of player 2 do not, q turns and never
// leaves, and x leaves.
TEST_F(JoinedTerminals, AFriendJoinsWithTheKeysOfTheirOwnSettings) {
  constexpr int kRed = 1;
  const std::string runtime = e2e::makeTempDir("quazor-runtime");
  ASSERT_TRUE(fs::create_directory(runtime + "/quazor"));
  fs::permissions(runtime + "/quazor", fs::perms::owner_all);
  socket_ = runtime + "/quazor/socket";
  host(110, 44);
  joined_.push_back(std::make_unique<Terminal>(100, 40));
  Terminal& friendly = *joined_.back();
  fs::create_directories(e2e::configHome(friendly.dir()) + "/quazor");
  std::ofstream(e2e::configHome(friendly.dir()) + "/quazor/settings")
      << "keyboard = azerty\nplayer1.up = i\nplayer1.left = j\nplayer1.down = k\nplayer1.right = l\n";
  friendly.run("env XDG_RUNTIME_DIR=" + shellQuote(runtime) + " " + shellQuote(e2e::quazorBinary()) + " --join",
               "vt100");
  ASSERT_TRUE(friendly.tmux().waitFor("You: Player2, i j k l or z q s d   p: pause   x: leave", kWait))
      << friendly.tmux().screen() << friendly.err();
  EXPECT_TRUE(host_->tmux().waitFor("You: Player1, arrow keys   p: pause   q: quit", kWait)) << host_->tmux().screen();
  friendly.tmux().keys({"Space"});
  ASSERT_TRUE(host_->tmux().waitFor(kMenuPrompt, kWait)) << host_->tmux().screen();
  host_->tmux().keys({"Space"});
  e2e::Tmux& screen = host_->tmux();
  ASSERT_TRUE(waitUntil([&] { return !cellsIn(screen, kRed).empty(); })) << screen.screenWithColours();
  const int redRow = cellsIn(screen, kRed).front().second;
  const auto below = [&] {
    for (const auto& cell : cellsIn(screen, kRed)) {
      if (cell.second > redRow) {
        return true;
      }
    }
    return false;
  };
  // w would turn the bike up, were it the friend's, and the k after it would then be
  // the reverse of up: the bike turns down, by k alone.
  friendly.tmux().type("w");
  ASSERT_TRUE(waitForKey('w', 1)) << log();
  friendly.tmux().type("k");
  ASSERT_TRUE(waitUntil(below)) << screen.screenWithColours();
  EXPECT_TRUE(offRowInOneColumn(cellsIn(screen, kRed), redRow)) << screen.screenWithColours();
  friendly.tmux().type("q");
  ASSERT_TRUE(waitForKey('q', 1)) << log();
  EXPECT_EQ(countOf(log(), " leaves"), 0) << log();
  friendly.tmux().type("x");
  EXPECT_EQ(friendly.status(), 0) << friendly.err();
  EXPECT_TRUE(waitUntil([&] { return countOf(log(), "Terminal 1 leaves\n") == 1; })) << log();
  friendly.expectGivenBack();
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
    EXPECT_EQ(friendly.tmux().screen().find("host ended"), std::string::npos) << "the game goes on";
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

// A friend who leaves mid-match loses their bike, trail and all, as in a crash: with
// only the host's bike left, the host wins. Red is player 2's colour.
class JoinedTerminalLeavesMidMatch : public JoinedTerminals, public testing::WithParamInterface<Leaving> {};

TEST_P(JoinedTerminalLeavesMidMatch, TheFriendsBikeIsDestroyedAndTheHostWins) {
  constexpr int kRed = 1;
  host(100, 40);
  Terminal& friendly = join(100, 40, "xterm-256color");
  ASSERT_TRUE(friendly.tmux().waitFor(kTitlePrompt, kWait)) << friendly.tmux().screen();
  host_->tmux().keys({"Space"});
  ASSERT_TRUE(host_->tmux().waitFor(kMenuPrompt, kWait)) << host_->tmux().screen();
  host_->tmux().keys({"Space"});
  e2e::Tmux& screen = host_->tmux();
  ASSERT_TRUE(waitUntil([&] { return cellsIn(screen, kRed).size() >= 3; })) << screen.screenWithColours();
  if (GetParam().keys.empty()) {
    friendly.tmux().hangUp();
  } else {
    friendly.tmux().keys(GetParam().keys);
  }
  EXPECT_TRUE(screen.waitFor("Player 1 WINS!", kWait)) << screen.screen() << log();
  EXPECT_EQ(countOf(log(), "terminal 1 left the match: its bike is destroyed"), 1) << log();
  EXPECT_EQ(screen.screen().find("Player 2 WINS!"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Ways, JoinedTerminalLeavesMidMatch,
                         testing::Values(Leaving{"Q", {"q"}, 0}, Leaving{"CtrlC", {"C-c"}, 1},
                                         Leaving{"HangUp", {}, 1}),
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

// A game that dies cannot give the terminal back: the joining command sets it right
// itself, modes and screen, from its type's terminfo entry, and says the game has gone.
class JoinedTerminalOfAGameThatDies : public JoinedTerminals, public testing::WithParamInterface<const char*> {};

TEST_P(JoinedTerminalOfAGameThatDies, IsSetRightByTheJoiningCommand) {
  host();
  Terminal& friendly = join(80, 24, GetParam());
  ASSERT_TRUE(friendly.tmux().waitFor(kTitlePrompt, kWait)) << friendly.tmux().screen();
  // In the menu the game has asked for mouse reports and the keypad's codes.
  friendly.tmux().keys({"Space"});
  ASSERT_TRUE(friendly.tmux().waitFor(kMenuPrompt, kWait)) << friendly.tmux().screen();
  const std::vector<pid_t> games = gamePids();
  ASSERT_EQ(games.size(), 1U);
  ASSERT_EQ(kill(games.front(), SIGKILL), 0);
  EXPECT_EQ(friendly.status(), 1);
  EXPECT_EQ(friendly.err(), "quazor: the hosted game has gone; this terminal is set right again\n");
  EXPECT_EQ(friendly.modesAfter(), friendly.modesBefore());
  ASSERT_TRUE(friendly.tmux().waitFor("round 1 over", kWait)) << friendly.tmux().screen();
  EXPECT_EQ(friendly.tmux().format("#{alternate_on}"), "0");
  EXPECT_EQ(friendly.tmux().format("#{cursor_flag}"), "1");
  EXPECT_EQ(friendly.tmux().format("#{keypad_flag}#{keypad_cursor_flag}"), "00");
  EXPECT_EQ(friendly.tmux().format("#{mouse_any_flag}#{mouse_standard_flag}#{mouse_sgr_flag}"), "000");
  // The game's picture is gone, and the shell's next line starts in the first column.
  const std::string screen = friendly.tmux().screen();
  EXPECT_EQ(screen.find("SPACE"), std::string::npos) << screen;
  EXPECT_NE(("\n" + screen).find("\nround 1 over"), std::string::npos) << screen;
}

// An xterm (a second screen, the mouse switched by its own capability), screen (mouse
// reports without one) and a vt100 (no second screen: its screen is cleared).
INSTANTIATE_TEST_SUITE_P(Types, JoinedTerminalOfAGameThatDies,
                         testing::Values("xterm-256color", "screen-256color", "vt100"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

// The engine reads a joined terminal's size every step: nothing needs to pass it on.
// Job control of the joining command under an interactive shell: CTRL + Z gives the
// shell its terminal as it was (modes, main screen, cursor); SIGSTOP, which the
// command cannot see coming, leaves it to the shell too; and after fg the game sets
// its modes again and draws its screen whole, and keys reach it at once, unechoed.
struct Stopping {
  const char* name;
  bool caught;  // CTRL + Z, against SIGSTOP
};

void PrintTo(const Stopping& stopping, std::ostream* out) { *out << stopping.name; }

class JoinedTerminalStops : public JoinedTerminals, public testing::WithParamInterface<Stopping> {
 protected:
  // The modes of the terminal open in the pane, as stty shows them.
  static std::string modesOf(e2e::Tmux& tmux) {
    const std::string tty = tmux.format("#{pane_tty}");
    std::string modes;
    FILE* const out = popen(("stty -a -F " + shellQuote(tty) + " 2>&1").c_str(), "r");
    if (out == nullptr) {
      return modes;
    }
    char buffer[512];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, out)) > 0) {
      modes.append(buffer, got);
    }
    pclose(out);
    return modes;
  }
  // The join program's process whose standard input is the pane's terminal.
  static pid_t joinPid(e2e::Tmux& tmux) {
    std::error_code error;
    const fs::path program = fs::canonical(e2e::joinBinary(), error);
    const fs::path tty = tmux.format("#{pane_tty}");
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
      std::error_code gone;
      if (fs::read_symlink(entry.path() / "exe", gone) == program &&
          fs::read_symlink(entry.path() / "fd" / "0", gone) == tty) {
        return static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
      }
    }
    return -1;
  }
};

TEST_P(JoinedTerminalStops, TheShellHasTheTerminalUntilFgAndThenTheGameDrawsItWhole) {
  host();
  const std::string home = e2e::makeTempDir("quazor-shell");
  e2e::Tmux shell(90, 28);
  shell.start("env PS1='shell> ' HISTFILE=/dev/null bash --norc --noprofile -i", home, "xterm-256color");
  ASSERT_TRUE(shell.waitFor("shell>", kWait)) << shell.screen();
  // The modes the shell runs its commands in.
  shell.type("stty -a > before");
  shell.keys({"Enter"});
  ASSERT_TRUE(waitUntil([&] { return !readAll(home + "/before").empty(); }));
  const std::string before = readAll(home + "/before");
  ASSERT_NE(before.find(" icanon "), std::string::npos) << before;
  shell.type(shellQuote(e2e::joinBinary()) + " " + shellQuote(socket_));
  shell.keys({"Enter"});
  ASSERT_TRUE(shell.waitFor(kTitlePrompt, kWait)) << shell.screen();
  ASSERT_TRUE(waitUntil([&] { return countOf(log(), " joined as a player, TERM ") == 1; })) << log();

  if (GetParam().caught) {
    shell.keys({"C-z"});
  } else {
    const pid_t pid = joinPid(shell);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
  }
  ASSERT_TRUE(shell.waitFor("Stopped", kWait)) << shell.screen();
  if (GetParam().caught) {
    // The terminal as it was before the join, the shell's prompt on its own line.
    EXPECT_TRUE(waitUntil([&] { return shell.format("#{alternate_on}") == "0"; })) << shell.screen();
    EXPECT_EQ(shell.format("#{cursor_flag}"), "1");
    EXPECT_EQ(shell.screen().find("SPACE"), std::string::npos) << shell.screen();
    shell.type("stty -a > during");
    shell.keys({"Enter"});
    EXPECT_TRUE(waitUntil([&] { return !readAll(home + "/during").empty(); }));
    EXPECT_EQ(readAll(home + "/during"), before);
    // Continued in the background, it lets the terminal be and stops again.
    shell.type("clear");
    shell.keys({"Enter"});
    ASSERT_TRUE(shell.waitForGone("Stopped", kWait)) << shell.screen();
    shell.type("bg");
    shell.keys({"Enter"});
    // The shell's jobs tell the new stop (by SIGTTIN) from the first.
    EXPECT_TRUE(waitUntil([&] {
      shell.type("jobs -l > jobs");
      shell.keys({"Enter"});
      waitUntil([&] { return !readAll(home + "/jobs").empty(); }, 1000);
      return readAll(home + "/jobs").find("Stopped (tty input)") != std::string::npos;
    })) << readAll(home + "/jobs");
    EXPECT_EQ(shell.format("#{alternate_on}"), "0");
    EXPECT_EQ(shell.screen().find("SPACE"), std::string::npos) << shell.screen();
  }
  // Nobody left the game.
  EXPECT_EQ(countOf(log(), " left the game"), 0) << log();
  EXPECT_EQ(countOf(log(), " dropped: "), 0) << log();

  shell.type("fg");
  shell.keys({"Enter"});
  // The game's screen drawn whole again over whatever the shell showed.
  ASSERT_TRUE(shell.waitFor(kTitlePrompt, kWait)) << shell.screen();
  EXPECT_TRUE(shell.waitForGone("shell>", kWait)) << shell.screen();
  EXPECT_EQ(shell.format("#{alternate_on}"), "1");
  EXPECT_EQ(shell.format("#{cursor_flag}"), "0");
  const std::string during = modesOf(shell);
  EXPECT_NE(during.find("-icanon"), std::string::npos) << during;
  EXPECT_NE(during.find("-echo "), std::string::npos) << during;
  // A key reaches the game without Enter and shows nothing of itself.
  shell.keys({"Space"});
  EXPECT_TRUE(host_->tmux().waitFor(kMenuPrompt, kWait)) << host_->tmux().screen();
  shell.keys({"Up"});
  EXPECT_TRUE(waitForKey(259, 1)) << log();
  EXPECT_EQ(shell.screen().find("^["), std::string::npos) << shell.screen();

  // q leaves as ever: the modes of before the join, and the shell's prompt.
  shell.keys({"q"});
  EXPECT_TRUE(shell.waitFor("shell>", kWait)) << shell.screen();
  EXPECT_EQ(shell.format("#{alternate_on}"), "0");
  EXPECT_EQ(shell.format("#{cursor_flag}"), "1");
  shell.type("stty -a > after");
  shell.keys({"Enter"});
  EXPECT_TRUE(waitUntil([&] { return !readAll(home + "/after").empty(); }));
  EXPECT_EQ(readAll(home + "/after"), before);
  shell.type("exit");
  shell.keys({"Enter"});
}

INSTANTIATE_TEST_SUITE_P(Ways, JoinedTerminalStops,
                         testing::Values(Stopping{"CtrlZ", true}, Stopping{"Sigstop", false}),
                         [](const testing::TestParamInfo<Stopping>& info) { return std::string(info.param.name); });

TEST_F(JoinedTerminals, AJoinedTerminalsNewSizeReachesTheGame) {
  host();
  Terminal& friendly = join(90, 26, "xterm-256color");
  ASSERT_TRUE(friendly.tmux().waitFor(kTitlePrompt, kWait)) << friendly.tmux().screen();
  friendly.tmux().keys({"Space"});
  ASSERT_TRUE(host_->tmux().waitFor(kMenuPrompt, kWait));
  ASSERT_TRUE(waitUntil([&] { return columnOf(host_->tmux(), "Player1") >= 0; }));
  EXPECT_EQ(placeOf(host_->tmux(), "Player1"), std::make_pair(2 + 5, 4 + 2)) << host_->tmux().screen();
  friendly.tmux().resize(70, 22);
  // The menu is laid out for the smaller terminal again, and centred on the host's:
  // player 1's corner moves in on the host's screen.
  EXPECT_TRUE(waitUntil([&] {
    return placeOf(friendly.tmux(), "Player1") == std::make_pair(2, 4) &&
           placeOf(host_->tmux(), "Player1") == std::make_pair(2 + 15, 4 + 4);
  })) << host_->tmux().screen()
      << friendly.tmux().screen();
  // xterm-256color has colours of its own.
  EXPECT_TRUE(anyColour(friendly.tmux())) << friendly.tmux().screenWithColours();
}

// Each terminal shows the game's picture in its middle, by its own size: a 120 x 40 host
// with an 80 x 24 friend shows the title, the menu and the arena 20 columns and 8 rows
// in (a 100 x 30 friend 10 and 3), and a window that grows mid-match has the arena
// moved to its new middle.
TEST_F(JoinedTerminals, EachTerminalShowsTheGameInItsMiddle) {
  host(120, 40);
  Terminal& friendly = join(80, 24, "xterm-256color");
  Terminal& larger = join(100, 30, "vt100");
  e2e::Tmux& screen = host_->tmux();
  ASSERT_TRUE(larger.tmux().waitFor(kTitlePrompt, kWait)) << larger.tmux().screen();
  EXPECT_TRUE(waitUntil([&] { return placeOf(screen, kTitlePrompt) == std::make_pair(21 + 20, 17 + 8); }))
      << screen.screen();
  EXPECT_EQ(placeOf(friendly.tmux(), kTitlePrompt), std::make_pair(21, 17)) << friendly.tmux().screen();
  EXPECT_TRUE(waitUntil([&] { return placeOf(larger.tmux(), kTitlePrompt) == std::make_pair(21 + 10, 17 + 3); }))
      << larger.tmux().screen();

  friendly.tmux().keys({"Space"});
  ASSERT_TRUE(screen.waitFor(kMenuPrompt, kWait)) << screen.screen();
  EXPECT_EQ(placeOf(screen, kMenuPrompt), std::make_pair(31 + 20, 19 + 8)) << screen.screen();
  EXPECT_EQ(placeOf(screen, "Player1"), std::make_pair(2 + 20, 4 + 8)) << screen.screen();

  friendly.tmux().keys({"Space"});
  const std::string border(80, '#');
  ASSERT_TRUE(waitUntil([&] { return placeOf(screen, border) == std::make_pair(20, 8); })) << screen.screen();
  EXPECT_EQ(placeOf(friendly.tmux(), border), std::make_pair(0, 0)) << friendly.tmux().screen();
  const std::vector<std::string> rows = screen.rows();
  ASSERT_EQ(rows.size(), 40U);
  EXPECT_EQ(rows[31].substr(20, 80), border) << screen.screen();
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(rows[static_cast<size_t>(row)].find_first_not_of(' '), std::string::npos) << "row " << row;
  }

  screen.resize(140, 44);
  EXPECT_TRUE(waitUntil([&] { return placeOf(screen, border) == std::make_pair(30, 10); })) << screen.screen();
  EXPECT_EQ(placeOf(friendly.tmux(), border), std::make_pair(0, 0)) << friendly.tmux().screen();
}

// A terminal whose type cannot hide the cursor (vt100) has it put in its bottom-right
// cell after every frame, the host's as well as a friend's, on the menu and in the
// match; one that can hide it has it hidden.
TEST_F(JoinedTerminals, TheCursorRestsInTheCornerOfATerminalThatCannotHideIt) {
  host_ = std::make_unique<Terminal>(90, 30);
  host_->run(hostCommand(), "vt100");
  ASSERT_TRUE(host_->tmux().waitFor(kTitlePrompt, kWait)) << host_->tmux().screen();
  Terminal& plain = join(80, 24, "vt100");
  Terminal& hiding = join(80, 24, "xterm-256color");
  ASSERT_TRUE(hiding.tmux().waitFor(kTitlePrompt, kWait)) << hiding.tmux().screen();
  const auto cursor = [](e2e::Tmux& tmux) { return tmux.format("#{cursor_x} #{cursor_y}"); };
  const auto inCorner = [&] { return cursor(host_->tmux()) == "89 29" && cursor(plain.tmux()) == "79 23"; };
  EXPECT_TRUE(waitUntil(inCorner)) << cursor(host_->tmux()) << " / " << cursor(plain.tmux());
  plain.tmux().keys({"Space"});
  ASSERT_TRUE(host_->tmux().waitFor(kMenuPrompt, kWait)) << host_->tmux().screen();
  // The menu's prompts blink: frames go on being written.
  for (int look = 0; look < 5; ++look) {
    EXPECT_TRUE(waitUntil(inCorner)) << cursor(host_->tmux()) << " / " << cursor(plain.tmux());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  plain.tmux().keys({"Space"});
  ASSERT_TRUE(plain.tmux().waitFor(std::string(80, '#'), kWait)) << plain.tmux().screen();
  for (int look = 0; look < 5; ++look) {
    EXPECT_TRUE(waitUntil(inCorner)) << cursor(host_->tmux()) << " / " << cursor(plain.tmux());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  EXPECT_EQ(hiding.tmux().format("#{cursor_flag}"), "0");
  EXPECT_EQ(plain.tmux().format("#{cursor_flag}"), "1");
}

// A 10 x 5 friend is too small for a match: the host's Space starts none, and the
// host's screen and the friend's say whose window it is and the size it needs. Once the
// friend's window has grown, Space starts the match with both bikes.
TEST_F(JoinedTerminals, ATenByFiveFriendStartsNoMatchUntilTheirWindowGrows) {
  constexpr int kRed = 1;
  constexpr int kGreen = 2;
  host(100, 30);
  Terminal& tiny = join(10, 5, "xterm-256color");
  ASSERT_TRUE(waitUntil([&] { return joinedLines() == 1; })) << log();
  e2e::Tmux& screen = host_->tmux();
  screen.keys({"Space"});
  ASSERT_TRUE(waitUntil([&] { return countOf(log(), "State is now MENU") >= 2; })) << log();
  screen.keys({"Space"});
  const std::string why = "Player2's window is too small for this match";
  EXPECT_TRUE(screen.waitFor(why, kWait)) << screen.screen();
  EXPECT_TRUE(screen.waitFor("make it at least 5 x 6", kWait)) << screen.screen();
  EXPECT_TRUE(tiny.tmux().waitFor("window", kWait)) << tiny.tmux().screen();
  EXPECT_EQ(countOf(log(), "State is now GAME"), 0) << log();

  tiny.tmux().resize(80, 24);
  EXPECT_TRUE(screen.waitForGone(why, kWait)) << screen.screen();
  screen.keys({"Space"});
  EXPECT_TRUE(waitUntil([&] { return !cellsIn(screen, kGreen).empty() && !cellsIn(screen, kRed).empty(); }))
      << screen.screenWithColours();
}

// Each terminal's title names its own keys, and no terminal another's.
TEST_F(JoinedTerminals, EachTerminalsTitleNamesItsOwnKeys) {
  host(100, 30);
  Terminal& friendly = join(80, 24, "xterm-256color");
  Terminal& watcher = watch(60, 20, "xterm-256color");
  const std::string hostKeys = "You: Player1, arrow keys   p: pause   q: quit";
  const std::string friendKeys = "You: Player2, arrow keys or w a s d   p: pause   q: leave";
  const std::string watcherKeys = "You watch   q: leave";
  EXPECT_TRUE(host_->tmux().waitFor(hostKeys, kWait)) << host_->tmux().screen();
  EXPECT_TRUE(friendly.tmux().waitFor(friendKeys, kWait)) << friendly.tmux().screen();
  EXPECT_TRUE(watcher.tmux().waitFor(watcherKeys, kWait)) << watcher.tmux().screen();
  for (Terminal* terminal : {host_.get(), &friendly, &watcher}) {
    const std::string shown = terminal->tmux().screen();
    EXPECT_EQ(countOf(shown, "Player 2: w a s d"), 0) << shown;
    EXPECT_EQ(countOf(shown, "You"), 1) << shown;
  }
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

// Three friends ride beside the host: the first takes player 2, the next two the
// computer bikes' seats as Player3 and Player4, which their joining switches on. The
// match starts with four player bikes, and the arrows of friends 3 and 4 steer theirs.
// Once they leave, the menu has the computer bikes back, off as before.
TEST_F(JoinedTerminals, ThreeFriendsRideWithTheHost) {
  constexpr int kBlue = 4;
  constexpr int kYellow = 3;
  host(100, 40);
  join(80, 30, "vt100");
  Terminal& third = join(80, 30, "vt100");
  Terminal& fourth = join(80, 30, "vt100");
  ASSERT_TRUE(fourth.tmux().waitFor(kTitlePrompt, kWait)) << fourth.tmux().screen();
  EXPECT_EQ(countOf(log(), "Terminal 2 takes the seat of Player3"), 1) << log();
  EXPECT_EQ(countOf(log(), "Terminal 3 takes the seat of Player4"), 1) << log();
  third.tmux().keys({"Space"});
  ASSERT_TRUE(host_->tmux().waitFor("Player4", kWait)) << host_->tmux().screen();
  EXPECT_EQ(host_->tmux().screen().find("Bot1"), std::string::npos) << host_->tmux().screen();
  EXPECT_TRUE(host_->tmux().waitUntil([](const std::string& screen) { return countOf(screen, "ENABLED") == 4; },
                                      kWait))
      << host_->tmux().screen();
  fourth.tmux().keys({"Space"});
  e2e::Tmux& screen = host_->tmux();
  ASSERT_TRUE(waitUntil([&] { return !cellsIn(screen, kBlue).empty() && !cellsIn(screen, kYellow).empty(); }))
      << screen.screenWithColours();
  EXPECT_TRUE(waitUntil([&] { return countOf(log(), "inside bikePlayer") == 4; })) << "a friend rides no player's bike";
  const int blueRow = cellsIn(screen, kBlue).front().second;
  const int yellowRow = cellsIn(screen, kYellow).front().second;
  third.tmux().keys({"Up"});
  fourth.tmux().keys({"Down"});
  EXPECT_TRUE(waitUntil([&] { return anyOffRow(cellsIn(screen, kBlue), blueRow); })) << screen.screenWithColours();
  EXPECT_TRUE(waitUntil([&] { return anyOffRow(cellsIn(screen, kYellow), yellowRow); }))
      << screen.screenWithColours();

  third.tmux().keys({"q"});
  fourth.tmux().keys({"q"});
  EXPECT_EQ(third.status(), 0) << third.err();
  EXPECT_EQ(fourth.status(), 0) << fourth.err();
  // Back to the menu, from the match or, where it has ended meanwhile, its game over.
  for (int press = 0; press < 4 && !host_->tmux().waitFor(kMenuPrompt, press == 0 ? 0 : 3000); ++press) {
    host_->tmux().keys({"Space"});
  }
  EXPECT_TRUE(host_->tmux().waitUntil(
      [](const std::string& shown) {
        return countOf(shown, kMenuPrompt) == 1 && countOf(shown, "Bot1") == 1 && countOf(shown, "Bot2") == 1;
      },
      kWait))
      << host_->tmux().screen();
  EXPECT_TRUE(host_->tmux().waitUntil([](const std::string& shown) { return countOf(shown, "ENABLED") == 2; }, kWait))
      << host_->tmux().screen();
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

// A friend's terminal as wide and low as the host's, 3000 x 9, shows every row of the
// menu as the host's does, and nothing else.
TEST_F(JoinedTerminals, AVeryWideLowFriendSeesEveryRowOfTheGame) {
  host(3000, 9);
  Terminal& wide = watch(3000, 9, "xterm-256color");
  ASSERT_TRUE(waitUntil([&] { return countOf(log(), " joined as a spectator, TERM ") == 1; })) << log();
  host_->tmux().keys({"Space"});
  ASSERT_TRUE(host_->tmux().waitFor(kMenuPrompt, kWait)) << host_->tmux().screen();
  const std::vector<std::string> rows = host_->tmux().rows();
  ASSERT_EQ(rows.size(), 9U);
  // The menu's texts stand from its fourth row to its last.
  for (const size_t row : {3U, 5U, 7U, 8U}) {
    EXPECT_NE(rows[row].find_first_not_of(' '), std::string::npos) << "row " << row << "\n" << host_->tmux().screen();
  }
  EXPECT_TRUE(waitUntil([&] { return wide.tmux().rows() == rows; }))
      << "host:\n" << host_->tmux().screen() << "\nfriend:\n" << wide.tmux().screen();
}

// A spectator narrower than the notice gets it broken at its spaces, from the middle row
// down, each line centred with a blank cell at either side inside the terminal, so that
// it reads over the border and the trails; down to a width of the longest word and two.
TEST_F(JoinedTerminals, ANarrowSpectatorsNoticeKeepsABlankCellAtEitherSide) {
  host(100, 30);
  struct Case {
    int columns;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {7, {"make", "it at", "least", "100 x", "30"}},
      {12, {"make it at", "least 100", "x 30"}},
      {13, {"make it at", "least 100 x", "30"}},
      {24, {"make it at least 100 x", "30"}},
  };
  constexpr int kRows = 12;
  std::vector<Terminal*> watchers;
  for (const Case& c : cases) {
    watchers.push_back(&watch(c.columns, kRows, "xterm-256color"));
  }
  ASSERT_TRUE(waitUntil([&] {
    return countOf(log(), " joined as a spectator, TERM xterm-256color (process ") == static_cast<int>(watchers.size());
  })) << log();
  host_->tmux().keys({"Space"});
  ASSERT_TRUE(host_->tmux().waitFor(kMenuPrompt, kWait)) << host_->tmux().screen();
  host_->tmux().keys({"Space"});
  for (size_t i = 0; i < watchers.size(); ++i) {
    const Case& c = cases[i];
    e2e::Tmux& tmux = watchers[i]->tmux();
    SCOPED_TRACE(std::to_string(c.columns) + " columns");
    // The capture leaves out blanks at the end of a row.
    const auto rows = [&] {
      std::vector<std::string> padded = tmux.rows();
      for (std::string& row : padded) {
        row.resize(static_cast<size_t>(std::max(c.columns, static_cast<int>(row.size()))), ' ');
      }
      return padded;
    };
    // Read once the last line is there: the frame that drew the notice is whole.
    const int first = kRows / 2 - 1;
    const size_t last = static_cast<size_t>(first) + c.lines.size() - 1;
    ASSERT_TRUE(waitUntil([&] { return rows()[last].find(c.lines.back()) != std::string::npos; })) << tmux.screen();
    const std::vector<std::string> shown = rows();
    for (size_t line = 0; line < c.lines.size(); ++line) {
      const std::string& row = shown[static_cast<size_t>(first) + line];
      const std::string& text = c.lines[line];
      SCOPED_TRACE("\"" + row + "\"");
      const size_t at = row.find(text);
      ASSERT_NE(at, std::string::npos) << tmux.screen();
      ASSERT_GE(at, 1U) << "no cell left of the line";
      EXPECT_EQ(row[at - 1], ' ');
      ASSERT_LT(at + text.size(), static_cast<size_t>(c.columns)) << "no cell right of the line";
      EXPECT_EQ(row[at + text.size()], ' ');
      // Centred: the blanks included, as many cells left as right, or one fewer.
      const int left = static_cast<int>(at) - 1;
      const int right = c.columns - static_cast<int>(at + text.size()) - 1;
      EXPECT_TRUE(left == right || left + 1 == right || left == right + 1) << left << " and " << right;
    }
  }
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

// An empty QUAZOR_HOST_SOCKET names no socket: the game plays as with the variable unset,
// a game that nobody joins, and does not refuse to start over a path it cannot bind.
TEST_F(JoinedTerminals, AnEmptyHostSocketVariableCountsAsUnset) {
  host_ = std::make_unique<Terminal>(100, 30);
  host_->run("(cd " + shellQuote(dir_) + " && exec env QUAZOR_HOST_SOCKET= " + shellQuote(e2e::quazorBinary()) + ")",
             "screen-256color");
  ASSERT_TRUE(host_->tmux().waitFor(kTitlePrompt, kWait)) << host_->tmux().screen() << host_->err();
  host_->tmux().keys({"Space"});
  ASSERT_TRUE(host_->tmux().waitFor(kMenuPrompt, kWait)) << host_->tmux().screen();
  host_->tmux().keys({"q"});
  EXPECT_EQ(host_->status(), 0) << host_->err();
  EXPECT_EQ(host_->err(), "");
  EXPECT_NE(log().find("Log Closed"), std::string::npos) << log();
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

// A hosted game and the terminals that join it, each a tmux pane of its own: the game
// program from the build, started with QUAZOR_HOST_SOCKET as quazor --host starts it, in
// one pane, and the join program from the build, as quazor --join runs it, in others of
// other sizes and types. The game does not run inside tmux: a pane is just a terminal.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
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
// then waits for Enter to run the command again. A shell in front of it ignores CTRL + C,
// as a login shell does.
class Terminal {
 public:
  Terminal(int columns, int rows) : tmux_(columns, rows), dir_(e2e::makeTempDir("quazor-terminal")) {}

  void run(const std::string& command, const std::string& term) {
    const std::string script =
        "trap : INT; n=1; while :; do stty -a > before.$n; " + command +
        " 2> err.$n; echo $? > status.$n; stty -a > after.$n; echo \"round $n over\"; n=$((n + 1)); "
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

  // The game hosted at the socket, in the fixture's 100 x 30 pane.
  void host() {
    host_ = std::make_unique<Terminal>(100, 30);
    host_->run(hostCommand(), "screen-256color");
    ASSERT_TRUE(host_->tmux().waitFor(kTitlePrompt, kWait)) << host_->tmux().screen();
  }
  std::string hostCommand() const {
    return "cd " + shellQuote(dir_) + " && env QUAZOR_HOST_SOCKET=" + shellQuote(socket_) + " " +
           shellQuote(e2e::quazorBinary());
  }
  // A terminal of the size and type that joins the game.
  Terminal& join(int columns, int rows, const std::string& term) {
    joined_.push_back(std::make_unique<Terminal>(columns, rows));
    joined_.back()->run(shellQuote(e2e::joinBinary()) + " " + shellQuote(socket_), term);
    return *joined_.back();
  }
  int joinedLines() const { return countOf(log(), " joined as a player, TERM "); }
  // The processes running the game program in the game's folder.
  int gameProcesses() const {
    int count = 0;
    std::error_code error;
    const fs::path program = fs::canonical(e2e::quazorBinary(), error);
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
      std::error_code gone;
      if (fs::read_symlink(entry.path() / "exe", gone) == program &&
          fs::read_symlink(entry.path() / "cwd", gone) == fs::canonical(dir_, gone)) {
        ++count;
      }
    }
    return count;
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

// CTRL + C, CTRL + \ and a hang-up on the joined side give that terminal back and the
// game plays on; the terminal can join again later.
struct Leaving {
  const char* name;
  std::vector<std::string> keys;  // none: the terminal hangs up
};

class JoinedTerminalLeaves : public JoinedTerminals, public testing::WithParamInterface<Leaving> {};

TEST_P(JoinedTerminalLeaves, TheJoinedTerminalLeavesAndTheGamePlaysOn) {
  host();
  Terminal& friendly = join(80, 24, "vt100");
  ASSERT_TRUE(friendly.tmux().waitFor(kTitlePrompt, kWait)) << friendly.tmux().screen();
  if (GetParam().keys.empty()) {
    friendly.tmux().hangUp();
  } else {
    friendly.tmux().keys(GetParam().keys);
    EXPECT_EQ(friendly.status(), 1) << friendly.err();
    EXPECT_EQ(friendly.err(), "");
    friendly.expectGivenBack();
  }
  EXPECT_TRUE(waitUntil([&] { return countOf(log(), "terminal 1 left") == 1; })) << log();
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
                         testing::Values(Leaving{"CtrlC", {"C-c"}}, Leaving{"CtrlBackslash", {"C-\\"}},
                                         Leaving{"HangUp", {}}),
                         [](const testing::TestParamInfo<Leaving>& info) { return std::string(info.param.name); });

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
}

}  // namespace

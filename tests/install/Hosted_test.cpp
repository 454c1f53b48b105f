// A game for two players on two terminals: quazor --host runs the installed game in a
// tmux session of its own and prints how to join it; quazor --join, from another
// terminal of the same user, attaches to it. Each player's terminal is a tmux pane here,
// with its own outer tmux server, so both commands also run inside a tmux session of
// the player's own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/ScreenLayout.h"
#include "Installed.h"

namespace {

namespace fs = std::filesystem;
using installed::kWait;
using installed::makeTempDir;
using installed::shellQuote;

const std::string kPressEnter = "Press Enter to start the game.";
const std::string kMenuPrompt = "press SPACE to play";

// An installation, a player's home and a private folder for tmux's sockets: everything
// that both players' commands share.
class Hosting : public testing::Test {
 protected:
  void SetUp() override {
    prefix_ = installed::installScratch();
    ASSERT_FALSE(prefix_.empty());
    home_ = makeTempDir("quazor-home");
    // A name that the command printed for the friend has to quote.
    sockets_ = makeTempDir("quazor 'sockets'");
  }
  void TearDown() override {
    // A game left running by a failed test ends with its tmux server.
    installed::run(tmux("kill-server"));
  }

  // The command line of the installed quazor with its arguments, in the players'
  // environment with the changes given.
  std::string quazor(const std::string& arguments, std::vector<std::string> changes = {}) const {
    changes.insert(changes.begin(), {"-u", "XDG_STATE_HOME", "HOME=" + home_, "TMUX_TMPDIR=" + sockets_});
    return installed::commandLine(prefix_ + "/" + installed::kCommand, changes) + " " + arguments;
  }
  // A command line for the hosted game's tmux server.
  std::string tmux(const std::string& arguments) const {
    return "TMUX_TMPDIR=" + shellQuote(sockets_) + " tmux -L quazor " + arguments;
  }
  // The size of the hosted game's window, "COLUMNSxROWS".
  std::string windowSize() const {
    std::string size = installed::run(tmux("display-message -p -t =quazor: '#{window_width}x#{window_height}'")).out;
    size.erase(size.find_last_not_of('\n') + 1);
    return size;
  }
  // The installed title picture, as the title screen shows it.
  std::string titlePicture() const { return prefix_ + "/" + installed::kSpriteDir + "/spr-quazor.txt"; }
  // Whether any process runs the installed game program.
  bool programRuns() const {
    std::error_code error;
    const fs::path program = fs::canonical(prefix_ + "/" + installed::kProgram, error);
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
      if (installed::linkTarget(entry.path().string() + "/exe") == program.string()) {
        return true;
      }
    }
    return false;
  }
  std::string log() const { return installed::readFile(home_ + "/.local/state/quazor/brimstack.log"); }

  // Starts quazor --host in the session, with the environment changes, and presses Enter
  // at its prompt; returns the command it printed for the friend.
  std::string host(installed::Session& session, const std::vector<std::string>& changes = {}) {
    session.start(quazor("--host", changes), makeTempDir("quazor-cwd"));
    EXPECT_TRUE(session.tmux().waitFor(kPressEnter, kWait)) << session.tmux().screen();
    std::string command;
    for (const std::string& line : session.tmux().rows()) {
      if (line.find(" --join") != std::string::npos) {
        command = line.substr(line.find_first_not_of(' '));
      }
    }
    session.tmux().keys({"Enter"});
    return command;
  }
  // The windows and panes of the hosted game's session, one line each, and what runs in
  // each pane.
  std::string layout() const {
    return installed::run(tmux("list-panes -s -t =quazor -F '#{window_index}.#{pane_index} #{pane_current_command}'"))
        .out;
  }

  std::string prefix_;
  std::string home_;
  std::string sockets_;
};

// Whether a bike of the colour shows its head, ch, anywhere inside the border.
bool headShown(installed::Session& session, int color, char ch) {
  for (const std::vector<e2e::Cell>& row : session.tmux().cells()) {
    for (const e2e::Cell& cell : row) {
      if (cell.ch == ch && cell.foreground == color) {
        return true;
      }
    }
  }
  return false;
}

// The host's terminal is larger than the friend's (and wide enough for the command the
// host is shown on one line); both see the title, the menu that the
// friend's Space opens, and a match in which each steers a bike with their own keys.
TEST_F(Hosting, TwoTerminalsShowOneGameAndEachSteersItsOwnBike) {
  installed::Session hosting(120, 30);
  installed::Session joining(80, 24);
  const std::string joinCommand = host(hosting);
  ASSERT_FALSE(joinCommand.empty()) << "no command for the friend:\n" << hosting.tmux().screen();
  EXPECT_EQ(joinCommand,
            "TMUX_TMPDIR=" + shellQuote(sockets_) + " " + prefix_ + "/" + installed::kCommand + " --join");
  const std::string picture = titlePicture();
  ASSERT_TRUE(hosting.waitForTitle(picture)) << hosting.tmux().screen();

  // The friend types exactly what the host was shown, in a shell without the socket
  // folder in its environment.
  joining.start("/bin/sh -c " + shellQuote(joinCommand), makeTempDir("quazor-cwd"));
  ASSERT_TRUE(joining.waitForTitle(picture)) << joining.tmux().screen();
  // The game's window takes the smaller terminal, whole: no status line takes a row.
  EXPECT_EQ(windowSize(), "80x24");
  // The larger terminal shows the game's 80 columns and, beyond them, tmux's filling.
  std::string keyLine = hosting.tmux().rows()[19].substr(0, 80);
  keyLine.erase(keyLine.find_last_not_of(' ') + 1);
  EXPECT_EQ(keyLine, joining.tmux().rows()[19]);
  EXPECT_EQ(keyLine.find_first_not_of(' '), static_cast<size_t>(screen::kTitleKeys.x)) << keyLine;

  joining.tmux().keys({"Space"});
  EXPECT_TRUE(hosting.tmux().waitFor(kMenuPrompt, kWait)) << hosting.tmux().screen();
  EXPECT_TRUE(joining.tmux().waitFor(kMenuPrompt, kWait)) << joining.tmux().screen();

  // Player 1, heading right at the top, turns down on the host's arrow key; player 2,
  // heading left at the bottom, turns up on the friend's w.
  hosting.tmux().keys({"Space"});
  ASSERT_TRUE(hosting.tmux().waitForGone(kMenuPrompt, kWait)) << hosting.tmux().screen();
  hosting.tmux().keys({"Down"});
  joining.tmux().keys({"w"});
  bool playerOneTurned = false;
  bool playerTwoTurned = false;
  joining.tmux().waitUntil(
      [&](const std::string&) {
        playerOneTurned = playerOneTurned || headShown(joining, screen::kGreen, 'v');
        playerTwoTurned = playerTwoTurned || headShown(hosting, screen::kRed, '^');
        return playerOneTurned && playerTwoTurned;
      },
      kWait);
  EXPECT_TRUE(playerOneTurned) << "player 1 did not turn down:\n" << joining.tmux().screen();
  EXPECT_TRUE(playerTwoTurned) << "player 2 did not turn up:\n" << hosting.tmux().screen();
  EXPECT_EQ(e2e::countOf(log(), "key pressed --------- 258\n"), 1) << "the host's Down";
  EXPECT_EQ(e2e::countOf(log(), "key pressed --------- 119\n"), 1) << "the friend's w";

  // q on the game-over screen ends the game, and with it the session and both commands.
  ASSERT_TRUE(hosting.playUntil([&] { return hosting.tmux().screen().find("press SPACE to continue") !=
                                             std::string::npos; },
                                kWait))
      << hosting.tmux().screen();
  // The window keeps the smaller size when the larger terminal was the last to type
  // (Escape means nothing).
  hosting.tmux().keys({"Escape"});
  EXPECT_TRUE(hosting.tmux().waitUntil(
      [&](const std::string&) { return e2e::countOf(log(), "key pressed --------- 27\n") == 1; }, kWait));
  EXPECT_EQ(windowSize(), "80x24");
  joining.tmux().keys({"q"});
  EXPECT_EQ(joining.waitForStatus(), 0);
  EXPECT_EQ(hosting.waitForStatus(), 0);
  EXPECT_NE(installed::run(tmux("has-session -t =quazor")).status, 0) << "the session outlived the game";
  EXPECT_NE(log().find("Log Closed"), std::string::npos) << "the game did not end the normal way";
}

// A player who closes their terminal leaves the game to the other; once neither is left,
// the game ends, and a new one can be hosted.
TEST_F(Hosting, TheGameEndsOnceNoTerminalIsAttached) {
  installed::Session hosting(90, 30);
  installed::Session joining(80, 24);
  // With the installed command on the PATH, the friend is told to type just quazor.
  const char* path = std::getenv("PATH");
  const std::string joinCommand =
      host(hosting, {"PATH=" + prefix_ + "/" + fs::path(installed::kCommand).parent_path().string() + ":" +
                     (path == nullptr ? "/usr/bin:/bin" : path)});
  EXPECT_EQ(joinCommand, "TMUX_TMPDIR=" + shellQuote(sockets_) + " quazor --join");
  ASSERT_TRUE(hosting.tmux().waitFor(installed::kTitlePrompt, kWait)) << hosting.tmux().screen();
  joining.start(quazor("--join"), makeTempDir("quazor-cwd"));
  ASSERT_TRUE(joining.tmux().waitFor(installed::kTitlePrompt, kWait)) << joining.tmux().screen();
  const auto clients = [&] { return installed::run(tmux("list-clients -F '#{client_width}'")).out; };
  ASSERT_TRUE(joining.tmux().waitUntil([&](const std::string&) { return clients() == "90\n80\n"; }, kWait))
      << clients();
  ASSERT_TRUE(programRuns());

  // The host's terminal goes, as a closed one does: its tmux client is detached.
  installed::run(tmux("detach-client -t \"$(" + tmux("list-clients -F '#{client_width} #{client_tty}'") +
                      " | sed -n 's/^90 //p')\""));
  EXPECT_EQ(hosting.waitForStatus(), 0);
  EXPECT_EQ(clients(), "80\n");
  joining.tmux().keys({"Space"});
  EXPECT_TRUE(joining.tmux().waitFor(kMenuPrompt, kWait)) << joining.tmux().screen();

  installed::run(tmux("detach-client -s =quazor"));
  EXPECT_EQ(joining.waitForStatus(), 0);
  EXPECT_TRUE(joining.tmux().waitUntil(
      [&](const std::string&) { return installed::run(tmux("has-session -t =quazor")).status != 0; }, kWait))
      << "the game outlived its players";
  EXPECT_TRUE(joining.tmux().waitUntil([&](const std::string&) { return !programRuns(); }, kWait))
      << "the game program still runs";
  installed::Session again;
  host(again);
  EXPECT_TRUE(again.tmux().waitFor(installed::kTitlePrompt, kWait)) << again.tmux().screen();
}

// The keys that open a window, a shell or tmux's command prompt in a usual tmux session,
// its default prefix's and those of the player's own configuration, lead nowhere: the
// session holds the game alone, still on its title screen.
TEST_F(Hosting, OffersNoWayToAShell) {
  // A configuration of the player's own, as tmux reads it from both its places.
  const std::string bindings =
      "set -g prefix C-a\n"
      "bind c new-window\n"
      "bind -n F12 new-window\n"
      "bind -n F11 split-window\n"
      "set-hook -g client-attached new-window\n";
  for (const std::string& path : {home_ + "/.tmux.conf", home_ + "/.config/tmux/tmux.conf"}) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << bindings;
  }
  installed::Session hosting;
  installed::Session joining;
  host(hosting);
  const std::string picture = titlePicture();
  ASSERT_TRUE(hosting.waitForTitle(picture)) << hosting.tmux().screen();
  joining.start(quazor("--join"), makeTempDir("quazor-cwd"));
  ASSERT_TRUE(joining.waitForTitle(picture)) << joining.tmux().screen();
  const std::string alone = layout();
  ASSERT_EQ(alone, "0.0 quazor\n");

  for (installed::Session* player : {&hosting, &joining}) {
    e2e::Tmux& keys = player->tmux();
    keys.keys({"C-b", "c"});
    keys.keys({"C-b", "\""});
    keys.keys({"C-b", "%"});
    keys.keys({"C-a", "c"});
    keys.keys({"F12"});
    keys.keys({"F11"});
    // Were the command prompt open, this would make a window.
    keys.keys({"C-b", ":"});
    keys.type("new-window");
    keys.keys({"Enter"});
  }
  // The last of those keys, Enter, has reached the game from both: it logs every key it
  // reads, and reads Enter as a carriage return.
  const std::string last = "key pressed --------- 13\n";
  EXPECT_TRUE(joining.tmux().waitUntil([&](const std::string&) { return e2e::countOf(log(), last) >= 2; }, kWait))
      << log();
  EXPECT_EQ(layout(), alone);
  EXPECT_TRUE(hosting.waitForTitle(picture)) << hosting.tmux().screen();
  EXPECT_EQ(installed::run(tmux("show-options -g prefix")).out, "prefix None\n");
  EXPECT_EQ(installed::run(tmux("list-keys")).out, "");
}

// The command's failures: one line on standard error, the status, and no game.
TEST_F(Hosting, JoiningWithNoGameHostedFails) {
  // Also after a hosted game has come and gone, which leaves tmux's socket behind.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "nothing hosted yet" : "after a hosted game");
    const installed::Result result = installed::run(quazor("--join"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "quazor: no game is hosted; start one with quazor --host\n");
    installed::Session hosting;
    host(hosting);
    ASSERT_TRUE(hosting.tmux().waitFor(installed::kTitlePrompt, kWait)) << hosting.tmux().screen();
    hosting.tmux().keys({"q"});
    ASSERT_EQ(hosting.waitForStatus(), 0);
  }
}

TEST_F(Hosting, HostingWhileAGameIsHostedFails) {
  installed::Session hosting;
  host(hosting);
  ASSERT_TRUE(hosting.tmux().waitFor(installed::kTitlePrompt, kWait)) << hosting.tmux().screen();
  const installed::Result result = installed::run(quazor("--host"));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "quazor: a hosted game is already running; join it with quazor --join\n");
  // The hosted game plays on, alone in its session.
  EXPECT_EQ(layout(), "0.0 quazor\n");
  hosting.tmux().keys({"Space"});
  EXPECT_TRUE(hosting.tmux().waitFor(kMenuPrompt, kWait)) << hosting.tmux().screen();
}

// With a PATH that holds every command of the system but tmux.
TEST_F(Hosting, WithoutTmuxBothOptionsNameThePackage) {
  const std::string bin = makeTempDir("quazor-bin");
  for (const char* dir : {"/usr/bin", "/bin"}) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
      const std::string name = entry.path().filename().string();
      if (name != "tmux" && !fs::exists(bin + "/" + name)) {
        fs::create_symlink(entry.path(), bin + "/" + name, error);
      }
    }
  }
  ASSERT_TRUE(fs::exists(bin + "/sh"));
  for (const std::string option : {"--host", "--join"}) {
    SCOPED_TRACE(option);
    const installed::Result result = installed::run("PATH=" + shellQuote(bin) + " " + quazor(option));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "quazor: " + option + " needs tmux, which is not installed; install the package tmux\n");
  }
  EXPECT_EQ(installed::entries(home_), std::vector<std::string>()) << "the command made its state folder";
}

TEST_F(Hosting, AnotherArgumentBesideTheOptionIsRefused) {
  for (const std::string arguments : {"--host --join", "--join --version"}) {
    SCOPED_TRACE(arguments);
    const installed::Result result = installed::run(quazor(arguments));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "quazor: " + arguments.substr(0, arguments.find(' ')) + " takes no other argument; see quazor --help\n");
  }
}

}  // namespace

// A test that ctest kills at its timeout must leave nothing running: not its tmux
// server, which daemonised and is no child of the test, nor the game in it. Each case
// starts a game the way tests start one, in a child process that stands for the test,
// kills that child with SIGKILL, and waits for the server and the game to be gone.
// The robustness suite's GameSession puts a shell in front of the game, so there the
// game is a child of the pane's program, not the program itself.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Command.h"
#include "GameSession.h"
#include "Tmux.h"
#include "Watchdog.h"

namespace {

constexpr int kWait = 30000;

struct Started {
  pid_t server = 0;
  pid_t game = 0;
  std::string socket;
};

// How the child starts the game: through the tmux driver, through GameSession, or with
// a command line that starts a tmux server of its own (as tools/soak.sh does).
enum class Way { Driver, Session, CommandLine };
const char* nameOf(Way way) {
  switch (way) {
    case Way::Driver:
      return "Driver";
    case Way::Session:
      return "GameSession";
    case Way::CommandLine:
      return "CommandLine";
  }
  return "Unknown";
}
void PrintTo(Way way, std::ostream* out) { *out << nameOf(way); }

// The newest child of a process, 0 when it has none.
pid_t childOf(pid_t parent) {
  const command::Result found = command::run("pgrep -n -P " + std::to_string(parent));
  return found.status == 0 ? static_cast<pid_t>(std::atol(found.out.c_str())) : 0;
}

std::string commandNameOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// The command name of a process once it is the expected one, or the last name read when
// the time ran out. A pane's command line may start the game through a shell that
// becomes the game a moment later: its name is the shell's until the exec.
std::string commandNameOnceItIs(pid_t pid, const std::string& expected, int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  std::string name = commandNameOf(pid);
  while (name != expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    name = commandNameOf(pid);
  }
  return name;
}

// Writes "SERVER GAME SOCKET" to the pipe and waits to be killed, with everything it
// started still in place.
[[noreturn]] void reportAndWait(const std::string& report, int out) {
  const std::string line = report + "\n";
  if (write(out, line.data(), line.size()) < 0) {
    _exit(1);
  }
  for (;;) {
    pause();
  }
}

// Runs in the child: starts the game and reports (zeros when it could not).
[[noreturn]] void standInForATest(Way way, const std::string& gameDir, const std::string& scratch, int out) {
  const std::string none = "0 0 -";
  if (way == Way::Driver) {
    e2e::Tmux tmux(80, 24);
    tmux.startGame(gameDir);
    if (!tmux.waitFor("Press SPACE to start", kWait)) {
      reportAndWait(none, out);
    }
    reportAndWait(tmux.format("#{pid}") + " " + tmux.format("#{pane_pid}") + " " + tmux.format("#{socket_path}"),
                  out);
  }
  if (way == Way::Session) {
    robust::GameSession session(80, 24);
    session.startIn(gameDir);
    if (!session.reach(robust::Screen::Title)) {
      reportAndWait(none, out);
    }
    e2e::Tmux& tmux = session.tmux();
    const pid_t shell = static_cast<pid_t>(std::atol(tmux.format("#{pane_pid}").c_str()));
    reportAndWait(tmux.format("#{pid}") + " " + std::to_string(childOf(shell)) + " " + tmux.format("#{socket_path}"),
                  out);
  }
  const std::string tmux = "tmux -S " + e2e::shellQuote(scratch + "/socket") + " -f /dev/null";
  const command::Result started = command::run(tmux + " new-session -d -x 80 -y 24 -c " +
                                               e2e::shellQuote(gameDir) + " " + e2e::shellQuote(e2e::quazorBinary()));
  const command::Result pids = command::run(tmux + " display-message -p '#{pid} #{pane_pid} #{socket_path}'");
  if (started.status != 0 || pids.status != 0 || pids.out.empty()) {
    reportAndWait(none, out);
  }
  reportAndWait(pids.out.substr(0, pids.out.find('\n')), out);
}

class Leftovers : public testing::TestWithParam<Way> {};

TEST_P(Leftovers, AKilledTestLeavesNeitherServerNorGame) {
  const std::string gameDir = e2e::makeGameDir();
  const std::string scratch = e2e::makeTempDir("quazor-leftovers");
  ASSERT_FALSE(gameDir.empty());
  ASSERT_FALSE(scratch.empty());
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ends[0]);
    standInForATest(GetParam(), gameDir, scratch, ends[1]);
  }
  close(ends[1]);
  std::string line;
  char c = 0;
  while (read(ends[0], &c, 1) == 1 && c != '\n') {
    line += c;
  }
  close(ends[0]);
  Started started;
  char socket[4096] = {0};
  ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %4095s", &started.server, &started.game, socket), 3) << line;
  started.socket = socket;
  e2e::removeAtExit(std::filesystem::path(started.socket).parent_path().string());
  ASSERT_GT(started.server, 0) << "the child did not start the game";
  ASSERT_GT(started.game, 0);
  EXPECT_EQ(commandNameOnceItIs(started.server, "tmux: server", kWait), "tmux: server");
  EXPECT_EQ(commandNameOnceItIs(started.game, "quazor", kWait), "quazor");
  const unsigned long long serverStart = e2e::processStartTime(started.server);
  const unsigned long long gameStart = e2e::processStartTime(started.game);
  ASSERT_NE(serverStart, 0U);
  ASSERT_NE(gameStart, 0U);

  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
  bool gone = false;
  while (!gone && std::chrono::steady_clock::now() < deadline) {
    gone = !e2e::processRuns(started.server, serverStart) && !e2e::processRuns(started.game, gameStart);
    if (!gone) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  EXPECT_FALSE(e2e::processRuns(started.server, serverStart)) << "the tmux server " << started.server << " runs on";
  EXPECT_FALSE(e2e::processRuns(started.game, gameStart)) << "the game " << started.game << " runs on";
  // Nothing is left for this test's own end to clear up: whatever did survive is killed
  // here, so that a failure leaves nothing behind either.
  kill(started.game, SIGKILL);
  kill(started.server, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Ways, Leftovers, testing::Values(Way::Driver, Way::Session, Way::CommandLine),
                         [](const testing::TestParamInfo<Way>& info) { return std::string(nameOf(info.param)); });

}  // namespace

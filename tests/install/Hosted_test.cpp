// Playing one game at several terminals through the installed command: quazor --host
// starts the game listening on a socket in a folder only the user may enter, and prints
// how to join; quazor --join, from another terminal of the same user, lends that
// terminal to the game. Each player's terminal is a tmux pane of its own (or, where tmux
// is not installed, a pseudo-terminal of the test's); the game itself never runs in tmux.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Installed.h"

namespace {

namespace fs = std::filesystem;
using installed::kWait;
using installed::makeTempDir;
using installed::shellQuote;

const std::string kPressEnter = "Press Enter to start the game.";
const std::string kMenuPrompt = "press SPACE to play";
const std::string kNotStarted = "the host has yet to start the game";

std::string modeOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    return "missing";
  }
  char text[8];
  std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(info.st_mode & 07777));
  return text;
}

// An installation, and a player's home and runtime folder; the home's name holds what a
// shell or tmux would expand.
class Hosting : public testing::Test {
 protected:
  void SetUp() override {
    prefix_ = installed::installScratch();
    ASSERT_FALSE(prefix_.empty());
    home_ = makeTempDir("quazor home $(touch pwned) #(touch pwned) 'q'");
    runtime_ = makeTempDir("quazor-runtime");
    ASSERT_FALSE(home_.empty() || runtime_.empty());
  }

  // The command line of the installed quazor with its arguments, in the player's
  // environment with the changes given: "-u NAME" pairs, which env takes only before
  // any assignment, and assignments.
  std::string quazor(const std::string& arguments, const std::vector<std::string>& changes = {}) const {
    std::vector<std::string> unset = {"-u", "XDG_STATE_HOME"};
    std::vector<std::string> set;
    for (size_t i = 0; i < changes.size(); ++i) {
      if (changes[i] == "-u" && i + 1 < changes.size()) {
        unset.insert(unset.end(), {"-u", changes[++i]});
      } else {
        set.push_back(changes[i]);
      }
    }
    const auto isUnset = [&](const std::string& name) {
      return std::find(unset.begin(), unset.end(), name) != unset.end();
    };
    std::vector<std::string> environment = unset;
    environment.push_back("HOME=" + home_);
    if (!isUnset("XDG_RUNTIME_DIR")) {
      environment.push_back("XDG_RUNTIME_DIR=" + runtime_);
    }
    environment.insert(environment.end(), set.begin(), set.end());
    return installed::commandLine(prefix_ + "/" + installed::kCommand, environment) + " " + arguments;
  }
  std::string state() const { return home_ + "/.local/state/quazor"; }
  std::string log() const { return installed::readFile(state() + "/brimstack.log"); }
  std::string socket() const { return runtime_ + "/quazor/socket"; }
  std::string titlePicture() const { return prefix_ + "/" + installed::kSpriteDir + "/spr-quazor.txt"; }

  // Starts quazor --host in the session, with the environment changes, and presses
  // Enter at its prompt; returns the command it printed for the friend.
  std::string host(installed::Session& session, const std::vector<std::string>& changes = {}) {
    session.start(quazor("--host 2> " + shellQuote(errFile_), changes), makeTempDir("quazor-cwd"));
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
  // Runs the command line in a terminal of its own and gives its status; its standard
  // error goes to err.
  int inTerminal(const std::string& commandLine, std::string& err) {
    const std::string file = makeTempDir("quazor-err") + "/err";
    installed::Session session;
    session.start(commandLine + " 2> " + shellQuote(file), makeTempDir("quazor-cwd"));
    const int status = session.waitForStatus();
    err = installed::readFile(file);
    return status;
  }
  // Whether a file of that name was made anywhere the command went.
  bool expanded() const {
    std::error_code error;
    for (const std::string& dir : {home_, runtime_, state()}) {
      if (fs::exists(dir + "/pwned", error)) {
        return true;
      }
    }
    return false;
  }

  std::string prefix_;
  std::string home_;
  std::string runtime_;
  std::string errFile_ = makeTempDir("quazor-err") + "/host";
};

// The host's terminal is larger than the friend's, which is a vt100: both show one game.
TEST_F(Hosting, TheCommandHostsAGameThatAnotherTerminalJoins) {
  installed::Session hosting(100, 30);
  installed::Session joining(80, 24);
  const std::string joinCommand = host(hosting);
  // The full path, as the friend types it into a shell.
  const std::string command = prefix_ + "/" + installed::kCommand;
  const bool plain = command.find_first_not_of(
                         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./-") == std::string::npos;
  EXPECT_EQ(joinCommand, (plain ? command : shellQuote(command)) + " --join");
  ASSERT_TRUE(hosting.waitForTitle(titlePicture())) << hosting.tmux().screen();
  EXPECT_EQ(modeOf(runtime_ + "/quazor"), "700");
  EXPECT_EQ(modeOf(socket()), "600");

  // The friend types exactly what the host was shown, in the same user's environment.
  joining.start(installed::commandLine("/bin/sh", {"-u", "XDG_STATE_HOME", "HOME=" + home_,
                                                   "XDG_RUNTIME_DIR=" + runtime_, "TERM=vt100"}) +
                    " -c " + shellQuote(joinCommand),
                makeTempDir("quazor-cwd"));
  ASSERT_TRUE(joining.waitForTitle(titlePicture())) << joining.tmux().screen();
  EXPECT_EQ(e2e::countOf(log(), " joined as a player, TERM vt100 (process "), 1) << log();
  joining.tmux().keys({"Space"});
  EXPECT_TRUE(hosting.tmux().waitFor(kMenuPrompt, kWait)) << hosting.tmux().screen();
  EXPECT_TRUE(joining.tmux().waitFor(kMenuPrompt, kWait)) << joining.tmux().screen();

  hosting.tmux().keys({"q"});
  EXPECT_EQ(hosting.waitForStatus(), 0);
  EXPECT_EQ(joining.waitForStatus(), 0);
  EXPECT_EQ(installed::readFile(errFile_), "");
  EXPECT_NE(log().find("Log Closed"), std::string::npos);
  EXPECT_EQ(modeOf(socket()), "missing") << "the socket outlived the game";
  EXPECT_FALSE(expanded()) << "a command in the home folder's name ran";
}

// Without XDG_RUNTIME_DIR, the socket folder is run in the state folder; a friend whose
// login has XDG_RUNTIME_DIR finds the game there too. With the installed command on the
// PATH, the friend is told to type just quazor.
TEST_F(Hosting, WithoutARuntimeFolderTheSocketLiesInTheStateFolder) {
  const char* path = std::getenv("PATH");
  const std::string onPath =
      "PATH=" + prefix_ + "/" + fs::path(installed::kCommand).parent_path().string() + ":" +
      (path == nullptr ? "/usr/bin:/bin" : path);
  installed::Session hosting;
  installed::Session joining;
  EXPECT_EQ(host(hosting, {"-u", "XDG_RUNTIME_DIR", onPath}), "quazor --join");
  ASSERT_TRUE(hosting.tmux().waitFor(installed::kTitlePrompt, kWait)) << hosting.tmux().screen();
  EXPECT_EQ(modeOf(state() + "/run"), "700");
  EXPECT_EQ(modeOf(state() + "/run/socket"), "600");
  EXPECT_FALSE(fs::exists(runtime_ + "/quazor"));

  joining.start(quazor("--join", {onPath}), makeTempDir("quazor-cwd"));
  EXPECT_TRUE(joining.tmux().waitFor(installed::kTitlePrompt, kWait)) << joining.tmux().screen();
  hosting.tmux().keys({"q"});
  EXPECT_EQ(hosting.waitForStatus(), 0);
  EXPECT_EQ(joining.waitForStatus(), 0);
  EXPECT_FALSE(expanded());
}

// quazor --watch lends a terminal that only watches; it leaves with q, and the game
// ending gives it back too.
TEST_F(Hosting, AnotherTerminalWatches) {
  installed::Session hosting;
  host(hosting);
  ASSERT_TRUE(hosting.tmux().waitFor(installed::kTitlePrompt, kWait)) << hosting.tmux().screen();
  std::string err;
  installed::Session watching;
  watching.start(quazor("--watch", {"TERM=vt100"}), makeTempDir("quazor-cwd"));
  ASSERT_TRUE(watching.tmux().waitFor(installed::kTitlePrompt, kWait)) << watching.tmux().screen();
  EXPECT_EQ(e2e::countOf(log(), " joined as a spectator, TERM vt100 (process "), 1) << log();
  EXPECT_EQ(e2e::countOf(log(), " joined as a player"), 0) << log();
  hosting.tmux().keys({"q"});
  EXPECT_EQ(hosting.waitForStatus(), 0);
  EXPECT_EQ(watching.waitForStatus(), 0);
  // With nothing hosted any more.
  EXPECT_EQ(inTerminal(quazor("--watch"), err), 1);
  EXPECT_EQ(err, "quazor: no game is hosted; start one with quazor --host\n");
}

TEST_F(Hosting, EveryOptionOfAHostedGameNeedsATerminal) {
  for (const std::string option : {"--host", "--join", "--watch"}) {
    SCOPED_TRACE(option);
    const installed::Result result = installed::run(quazor(option));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "quazor: " + option + " needs a terminal\n");
  }
  EXPECT_EQ(installed::entries(home_), std::vector<std::string>()) << "the command made its state folder";
  EXPECT_EQ(installed::entries(runtime_), std::vector<std::string>()) << "the command made its socket folder";
}

// Before anything was hosted, after a hosted game ended, and after one was killed and
// left its socket behind; the next --host takes that socket over.
TEST_F(Hosting, JoiningWithNoGameHostedFails) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round == 0 ? "nothing hosted yet" : round == 1 ? "after a hosted game" : "after a killed game");
    std::string err;
    EXPECT_EQ(inTerminal(quazor("--join"), err), 1);
    EXPECT_EQ(err, "quazor: no game is hosted; start one with quazor --host\n");
    installed::Session hosting;
    host(hosting);
    ASSERT_TRUE(hosting.tmux().waitFor(installed::kTitlePrompt, kWait)) << hosting.tmux().screen();
    if (round < 1) {
      hosting.tmux().keys({"q"});
      ASSERT_EQ(hosting.waitForStatus(), 0);
    } else {
      ASSERT_EQ(hosting.signal(SIGKILL), 128 + SIGKILL);
      EXPECT_EQ(modeOf(socket()), "600") << "a killed game removed its socket";
    }
  }
}

TEST_F(Hosting, HostingWhileAGameIsHostedFails) {
  installed::Session hosting;
  host(hosting);
  ASSERT_TRUE(hosting.tmux().waitFor(installed::kTitlePrompt, kWait)) << hosting.tmux().screen();
  installed::Session second;
  const std::string err = makeTempDir("quazor-err") + "/err";
  second.start(quazor("--host 2> " + shellQuote(err)), makeTempDir("quazor-cwd"));
  EXPECT_EQ(second.waitForStatus(), 1);
  EXPECT_EQ(installed::readFile(err), "quazor: a hosted game is already running; join it with quazor --join\n");
  EXPECT_EQ(second.tmux().screen().find("--join"), std::string::npos) << second.tmux().screen();
  // The hosted game plays on.
  hosting.tmux().keys({"Space"});
  EXPECT_TRUE(hosting.tmux().waitFor(kMenuPrompt, kWait)) << hosting.tmux().screen();
}

// The socket listens from the moment the join line is printed: a friend who joins
// before the host presses Enter waits, past the join program's answer time, on a line
// that says so, and gets the game once it starts; a second host is refused at once.
TEST_F(Hosting, AFriendWhoJoinsBeforeTheHostStartsWaitsForTheGame) {
  installed::Session hosting;
  hosting.start(quazor("--host 2> " + shellQuote(errFile_)), makeTempDir("quazor-cwd"));
  ASSERT_TRUE(hosting.tmux().waitFor(kPressEnter, kWait)) << hosting.tmux().screen();

  std::string err;
  EXPECT_EQ(inTerminal(quazor("--host"), err), 1);
  EXPECT_EQ(err, "quazor: a hosted game is already running; join it with quazor --join\n");

  installed::Session joining;
  joining.start(quazor("--join", {"TERM=vt100"}), makeTempDir("quazor-cwd"));
  ASSERT_TRUE(joining.tmux().waitFor(kNotStarted, kWait)) << joining.tmux().screen();
  // Longer than the join program waits for an answer from a game that runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(11500));
  EXPECT_EQ(joining.tmux().screen().find("did not answer"), std::string::npos) << joining.tmux().screen();
  EXPECT_NE(joining.programPid(), 0);

  hosting.tmux().keys({"Enter"});
  ASSERT_TRUE(joining.waitForTitle(titlePicture())) << joining.tmux().screen();
  EXPECT_EQ(e2e::countOf(log(), " joined as a player, TERM vt100 (process "), 1) << log();
  joining.tmux().keys({"Space"});
  EXPECT_TRUE(hosting.tmux().waitFor(kMenuPrompt, kWait)) << hosting.tmux().screen();
  hosting.tmux().keys({"q"});
  EXPECT_EQ(hosting.waitForStatus(), 0);
  EXPECT_EQ(joining.waitForStatus(), 0);
  EXPECT_EQ(installed::readFile(errFile_), "");
  EXPECT_EQ(modeOf(socket()), "missing");
}

// A friend who gives up waiting with CTRL + C gets the shell back at once, and the game
// that starts later takes nothing from that terminal.
TEST_F(Hosting, AFriendWhoStopsWaitingIsLeftAlone) {
  installed::Session hosting;
  hosting.start(quazor("--host 2> " + shellQuote(errFile_)), makeTempDir("quazor-cwd"));
  ASSERT_TRUE(hosting.tmux().waitFor(kPressEnter, kWait)) << hosting.tmux().screen();
  installed::Session joining;
  joining.start(quazor("--join", {"TERM=vt100"}), makeTempDir("quazor-cwd"));
  ASSERT_TRUE(joining.tmux().waitFor(kNotStarted, kWait)) << joining.tmux().screen();
  EXPECT_EQ(joining.interrupt(), 1);
  hosting.tmux().keys({"Enter"});
  ASSERT_TRUE(hosting.waitForTitle(titlePicture())) << hosting.tmux().screen();
  hosting.tmux().keys({"Space"});
  EXPECT_TRUE(hosting.tmux().waitFor(kMenuPrompt, kWait)) << hosting.tmux().screen();
  EXPECT_EQ(joining.tmux().screen().find(installed::kTitlePrompt), std::string::npos) << joining.tmux().screen();
  hosting.tmux().keys({"q"});
  EXPECT_EQ(hosting.waitForStatus(), 0);
  EXPECT_EQ(e2e::countOf(log(), " joined as a "), 0) << log();
}

// A socket folder where no socket can be made is reported before the join line, and
// no game starts.
TEST_F(Hosting, ASocketFolderWithoutRoomOrReadOnlyIsReportedFirst) {
  const std::string folder = runtime_ + "/quazor";
  for (const std::string options : {"mode=0700,ro", "mode=0700,nr_inodes=1"}) {
    SCOPED_TRACE(options);
    fs::create_directory(folder);
    if (std::system(("mount -t tmpfs -o " + options + " quazor-test " + shellQuote(folder) + " 2>/dev/null").c_str()) !=
        0) {
      GTEST_SKIP() << "mounting a small file system needs root";
    }
    const std::string file = makeTempDir("quazor-err") + "/err";
    installed::Session session;
    session.start(quazor("--host 2> " + shellQuote(file)), makeTempDir("quazor-cwd"));
    const int status = session.waitForStatus();
    const std::string screen = session.tmux().screen();
    const std::string err = installed::readFile(file);
    EXPECT_EQ(std::system(("umount " + shellQuote(folder)).c_str()), 0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.rfind("quazor: cannot host the game: ", 0), 0u) << err;
    EXPECT_EQ(screen.find("--join"), std::string::npos) << screen;
    EXPECT_EQ(screen.find(kPressEnter), std::string::npos) << screen;
    EXPECT_EQ(log(), "") << "the game started";
  }
}

// The game's own failure is the command's status, as without --host.
TEST_F(Hosting, AGameThatFailsReportsItsStatus) {
  installed::Session hosting;
  host(hosting, {"TERM=no-such-terminal"});
  EXPECT_EQ(hosting.waitForStatus(), 1);
  EXPECT_NE(installed::readFile(errFile_).find("no-such-terminal"), std::string::npos)
      << installed::readFile(errFile_);
}

TEST_F(Hosting, ASocketFolderOthersMayEnterOrOfAnotherUserIsRefused) {
  const std::string folder = runtime_ + "/quazor";
  const std::string elsewhere = makeTempDir("quazor-elsewhere");
  struct Case {
    const char* name;
    std::function<void()> make;
    bool needsRoot;
  };
  const Case cases[] = {
      {"open to others", [&] { fs::create_directory(folder); fs::permissions(folder, fs::perms(0755)); }, false},
      {"open to the group", [&] { fs::create_directory(folder); fs::permissions(folder, fs::perms(0770)); }, false},
      {"a link to a private folder", [&] { fs::create_directory_symlink(elsewhere, folder); }, false},
      {"another user's", [&] { fs::create_directory(folder); fs::permissions(folder, fs::perms(0700));
                               EXPECT_EQ(chown(folder.c_str(), 65534, 65534), 0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && geteuid() != 0) {
      continue;
    }
    fs::remove_all(folder);
    c.make();
    std::string err;
    EXPECT_EQ(inTerminal(quazor("--host"), err), 1);
    EXPECT_EQ(err, "quazor: the socket folder " + folder +
                       " must be a folder of yours that only you may enter (chmod 700); it is not\n");
    EXPECT_FALSE(fs::exists(folder + "/socket"));
    fs::remove(folder);
  }
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

// A program of the test's on a pseudo-terminal of its own: what it writes is gathered,
// and it can be typed at.
class PtyProgram {
 public:
  PtyProgram(const std::string& commandLine, int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      execl("/bin/sh", "sh", "-c", commandLine.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PtyProgram() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) {
      close(master_);
    }
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  void type(const std::string& text) {
    const ssize_t ignored = write(master_, text.data(), text.size());
    (void)ignored;
  }
  // Reads what comes until text is among it, or the time is up.
  bool waitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= deadline || !readSome(100)) {
        return output_.find(text) != std::string::npos;
      }
    }
    return true;
  }
  // Reads on until the program has ended; its exit status, or -1.
  int status() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
    while (status_ < 0 && std::chrono::steady_clock::now() < deadline) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        break;
      }
      readSome(50);
    }
    return status_;
  }
  const std::string& output() const { return output_; }

 private:
  // False once the terminal is closed.
  bool readSome(int milliseconds) {
    pollfd wait{master_, POLLIN, 0};
    if (poll(&wait, 1, milliseconds) <= 0) {
      return true;
    }
    char bytes[4096];
    const ssize_t got = read(master_, bytes, sizeof bytes);
    if (got <= 0) {
      return false;
    }
    output_.append(bytes, static_cast<size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int status_ = -1;
  std::string output_;
};

// With a PATH that holds every command of the system but tmux.
TEST_F(Hosting, TheHostedGameNeedsNoTmux) {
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
  ASSERT_NE(installed::run("PATH=" + shellQuote(bin) + " command -v tmux").status, 0);
  const std::string path = "PATH=" + bin;
  PtyProgram hosting(quazor("--host", {path, "TERM=xterm-256color"}), 100, 30);
  ASSERT_TRUE(hosting.waitFor(kPressEnter)) << hosting.output();
  hosting.type("\r");
  ASSERT_TRUE(hosting.waitFor("Press SPACE")) << hosting.output();
  PtyProgram joining(quazor("--join", {path, "TERM=vt100"}), 80, 24);
  ASSERT_TRUE(joining.waitFor("Press SPACE")) << joining.output();
  EXPECT_EQ(e2e::countOf(log(), " joined as a player, TERM vt100 (process "), 1) << log();
  hosting.type("q");
  EXPECT_EQ(hosting.status(), 0) << hosting.output();
  EXPECT_EQ(joining.status(), 0) << joining.output();
}

TEST_F(Hosting, TheJoinProgramLiesBesideTheGameProgram) {
  EXPECT_TRUE(fs::is_regular_file(prefix_ + "/" + installed::kJoinProgram));
  EXPECT_EQ(access((prefix_ + "/" + installed::kJoinProgram).c_str(), X_OK), 0);
}

TEST_F(Hosting, AnotherArgumentBesideTheOptionIsRefused) {
  for (const std::string arguments : {"--host --join", "--join --version", "--watch --host"}) {
    SCOPED_TRACE(arguments);
    const installed::Result result = installed::run(quazor(arguments));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "quazor: " + arguments.substr(0, arguments.find(' ')) + " takes no other argument; see quazor --help\n");
  }
}

}  // namespace

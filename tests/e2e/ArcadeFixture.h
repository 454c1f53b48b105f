#ifndef QUAZOR_TESTS_ARCADEFIXTURE_H
#define QUAZOR_TESTS_ARCADEFIXTURE_H

// The arcade's test fixture: the real quazor --serve, started by the test with no
// terminal and standard input /dev/null, in a working folder of its own with its own
// state and runtime folders. Visitors are either the test's own connections that speak
// the arcade's line (to place many at once) or the real quazor --visit in tmux panes,
// whose terminals go to the real rooms the arcade starts.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Tmux.h"
#include "Watchdog.h"
#include "Waiting.h"

namespace {

namespace fs = std::filesystem;
using e2e::shellQuote;

constexpr int kWait = 30000;  // generous: sanitizer builds on a busy machine start slowly

using support::readAll;

// Polls until ready() holds or the time is up.
bool waitUntil(const std::function<bool()>& ready, int milliseconds = kWait) {
  return support::waitUntil(ready, milliseconds, 20);
}

// A key's fingerprint as sshd gives it, told apart by its number.
std::string key(int number) {
  std::string digits = std::to_string(number);
  return "SHA256:" + std::string(43 - digits.size(), 'k') + digits;
}

// The name a test gives the key when its first visit asks: its fingerprint's last
// letters and digits.
std::string nameFor(const std::string& fingerprint) {
  std::string name;
  for (const char c : fingerprint.substr(7)) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      name += c;
    }
  }
  return name.substr(name.size() > 12 ? name.size() - 12 : 0);
}

std::string visitLine(const std::string& fingerprint, const std::string& term = "xterm-256color") {
  return "quazor-arcade/1 visit " + fingerprint + " " + term + "\n";
}

// One connection to the arcade's socket, as a visit makes it; closed with the object.
class Peer {
 public:
  explicit Peer(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~Peer() { close(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  bool connected() const { return connected_; }
  void send(const std::string& bytes) {
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  // The arcade's one line, without its line feed; "(closed)" when it closed without a
  // line, "(none)" when nothing came in time.
  std::string answer(int milliseconds = kWait) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd entry{fd_, POLLIN, 0};
      if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left)) <= 0) {
        return "(none)";
      }
      char byte = 0;
      if (recv(fd_, &byte, 1, 0) != 1) {
        return line.empty() ? "(closed)" : line + "(closed)";
      }
      if (byte == '\n') {
        return line;
      }
      line += byte;
    }
  }
  // Whether the arcade has closed the connection (after its answer, if any): the end
  // of the stream, or a reset when it closed with bytes of the peer's still unread.
  bool closedByArcade(int milliseconds = kWait) {
    pollfd entry{fd_, POLLIN, 0};
    char byte = 0;
    return ::poll(&entry, 1, milliseconds) == 1 && recv(fd_, &byte, 1, MSG_DONTWAIT) <= 0;
  }
  void close() {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

class ArcadeProcess : public testing::Test {
 protected:
  void SetUp() override {
    e2e::watchChildren();
    root_ = e2e::makeTempDir("quazor-arcade");
    ASSERT_FALSE(root_.empty());
    for (const char* folder : {"run", "run2", "state", "home"}) {
      fs::create_directories(root_ + "/" + folder);
      chmod((root_ + "/" + folder).c_str(), 0700);
    }
    for (const char* folder : {"/work", "/work2"}) {
      fs::create_directories(root_ + folder);
      fs::copy(e2e::sourceDir() + "/sprites", root_ + folder + "/sprites", fs::copy_options::recursive);
    }
    useSite(0);
  }
  // The arcade the test speaks of from now on: the first (0), or a second one (1) in a
  // working and socket folder of its own, as another machine's would be.
  void useSite(int site) {
    if (site != site_) {
      std::swap(arcade_, otherArcade_);
    }
    site_ = site;
    work_ = root_ + (site == 0 ? "/work" : "/work2");
    run_ = root_ + (site == 0 ? "/run" : "/run2");
    sockets_ = run_ + "/quazor";
  }
  void TearDown() override {
    peers_.clear();
    terminals_.clear();
    if (otherArcade_ > 0) {
      useSite(1 - site_);
      EXPECT_EQ(endArcade(), 0);
      EXPECT_EQ(errorsOf(arcadeName()), "");
      for (const pid_t room : roomPids()) {
        kill(room, SIGKILL);
      }
      useSite(1 - site_);
    }
    if (arcade_ > 0) {
      // Ended as a service manager ends it: the sanitizers' reports come at its exit.
      EXPECT_EQ(endArcade(), 0);
    }
    if (arcade_ > 0) {
      kill(arcade_, SIGKILL);
      waitpid(arcade_, nullptr, 0);
    }
    // The arcade writes nothing but its log; a sanitizer's report would be here.
    EXPECT_EQ(errorsOf("arcade"), "");
    EXPECT_EQ(readAll(root_ + "/arcade.out"), "");
    // Rooms of an arcade that a failed test killed end once their input closes.
    for (const pid_t room : roomPids()) {
      kill(room, SIGKILL);
    }
  }

  // The environment of the arcade and its visits: the test's own folders.
  std::string environment() const {
    return "XDG_RUNTIME_DIR=" + shellQuote(run_) + " XDG_STATE_HOME=" + shellQuote(root_ + "/state") +
           " HOME=" + shellQuote(root_ + "/home");
  }
  // Starts quazor with the arguments, no terminal, standard input /dev/null, its output
  // into files named after it; its process id.
  pid_t start(const std::vector<std::string>& arguments, const std::string& name) {
    const pid_t child = fork();
    if (child == 0) {
      setenv("XDG_RUNTIME_DIR", run_.c_str(), 1);
      setenv("XDG_STATE_HOME", (root_ + "/state").c_str(), 1);
      setenv("HOME", (root_ + "/home").c_str(), 1);
      const int null = open("/dev/null", O_RDONLY);
      const int out = open((root_ + "/" + name + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open((root_ + "/" + name + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (chdir(work_.c_str()) != 0 || dup2(null, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
        _exit(126);
      }
      std::vector<std::string> all = {e2e::quazorBinary()};
      all.insert(all.end(), arguments.begin(), arguments.end());
      std::vector<char*> vector;
      for (std::string& argument : all) {
        vector.push_back(argument.data());
      }
      vector.push_back(nullptr);
      execv(vector[0], vector.data());
      _exit(127);
    }
    return child;
  }
  // The exit status of a process started by start(), -1 when it has not ended in time.
  static int statusOf(pid_t pid, int milliseconds = kWait) {
    int status = 0;
    if (!waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, milliseconds)) {
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string errorsOf(const std::string& name) const { return readAll(root_ + "/" + name + ".err"); }

  void serve(int rooms, const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments = {"--serve", "--rooms", std::to_string(rooms)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    arcade_ = start(arguments, arcadeName());
    // It logs a line with its process once it listens (a connection to see would be in
    // the log); the log goes on after the lines of an arcade that ran there before.
    const std::string listens = " (process " + std::to_string(arcade_) + ")";
    ASSERT_TRUE(waitUntil([&] {
      std::istringstream lines(log());
      for (std::string line; std::getline(lines, line);) {
        if (line.find(" the arcade listens at ") != std::string::npos && line.find(listens) != std::string::npos) {
          return true;
        }
      }
      return false;
    })) << errorsOf(arcadeName())
        << log();
  }
  std::string arcadeName() const { return site_ == 0 ? "arcade" : "arcade2"; }
  // Ends the arcade with the signal; its status.
  int endArcade(int signal = SIGTERM) {
    kill(arcade_, signal);
    const int status = statusOf(arcade_);
    if (status >= 0) {
      arcade_ = -1;
    }
    return status;
  }

  std::string log() const { return readAll(work_ + "/arcade.log"); }
  bool waitForLog(const std::string& text) const {
    return waitUntil([&] { return log().find(text) != std::string::npos; });
  }
  // The room processes the log says the arcade started, by room number (the latest).
  std::map<int, pid_t> rooms() const {
    std::map<int, pid_t> started;
    std::istringstream lines(log());
    for (std::string line; std::getline(lines, line);) {
      int room = 0;
      int pid = 0;
      const size_t at = line.find(" room ");
      if (at != std::string::npos && std::sscanf(line.c_str() + at, " room %d starts (process %d)", &room, &pid) == 2) {
        started[room] = pid;
      }
    }
    return started;
  }
  std::vector<pid_t> roomPids() const {
    std::vector<pid_t> pids;
    for (const auto& room : rooms()) {
      pids.push_back(room.second);
    }
    return pids;
  }
  // Whether a room process runs: the arcade collects every one that ended.
  static bool runs(pid_t pid) { return kill(pid, 0) == 0; }

  // A visitor of the key that stays until the test closes it; the arcade's answer, once
  // the key's name is given where the arcade asks for one.
  std::string arrive(const std::string& fingerprint) {
    peers_.push_back(std::make_unique<Peer>(sockets_ + "/arcade"));
    EXPECT_TRUE(peers_.back()->connected());
    peers_.back()->send(visitLine(fingerprint));
    std::string answer = peers_.back()->answer();
    if (answer == "name?") {
      peers_.back()->send("name " + nameFor(fingerprint) + "\n");
      answer = peers_.back()->answer();
    }
    return answer;
  }
  std::string placed(int room, int tag, const char* role = "player") const {
    return "room " + std::to_string(room) + " " + sockets_ + "/room-" + std::to_string(room) + " v" +
           std::to_string(tag) + " " + role;
  }

  // A terminal that runs quazor --visit, noting its modes before and after, its status
  // (written last, so that the other files are whole once it is there) and its standard
  // error. Its shell then waits, as a login shell would: tmux shows a
  // pane whose program has ended otherwise.
  // The name the key is asked for is given, unless answer is false.
  e2e::Tmux& visitIn(const std::string& fingerprint, const std::string& term, int columns = 80, int rows = 24,
                     bool answer = true) {
    const std::string name = "visit" + std::to_string(terminals_.size() + 1);
    terminals_.push_back(std::make_unique<e2e::Tmux>(columns, rows));
    const std::string files = shellQuote(root_ + "/" + name);
    const std::string script = "stty -a > " + files + ".before; env " + environment() + " " +
                               shellQuote(e2e::quazorBinary()) + " --visit " + shellQuote(fingerprint) + " 2> " +
                               files + ".err; s=$?; stty -a > " + files + ".after; echo $s > " + files +
                               ".status; echo visit over; read -r line";
    terminals_.back()->start("/bin/sh -c " + shellQuote(script), root_, term);
    if (answer) {
      EXPECT_TRUE(terminals_.back()->waitFor("Your name:", kWait)) << terminals_.back()->screen();
      terminals_.back()->type(nameFor(fingerprint));
      terminals_.back()->keys({"Enter"});
    }
    return *terminals_.back();
  }
  int visitStatus(int number) {
    const std::string path = root_ + "/visit" + std::to_string(number) + ".status";
    if (!waitUntil([&] { return !readAll(path).empty(); })) {
      return -1;
    }
    return std::atoi(readAll(path).c_str());
  }
  std::string visitFile(int number, const char* what) const {
    return readAll(root_ + "/visit" + std::to_string(number) + "." + what);
  }

  std::string root_;
  std::string work_;
  std::string run_;
  std::string sockets_;
  int site_ = 0;
  pid_t arcade_ = -1;
  pid_t otherArcade_ = -1;
  std::vector<std::unique_ptr<Peer>> peers_;
  std::vector<std::unique_ptr<e2e::Tmux>> terminals_;
};

}  // namespace

#endif

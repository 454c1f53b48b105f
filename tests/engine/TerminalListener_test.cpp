#include <brimstack/TerminalListener.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <brimstack/GraphicsManager.h>
#include <brimstack/InputManager.h>
#include <brimstack/TerminalLender.h>
#include <brimstack/TerminalRequest.h>
#include "Harness.h"

using namespace brimstack;

namespace {

namespace fs = std::filesystem;

// The caller name under which the tests look for the listener's log lines.
constexpr const char* kCaller = "TerminalListener::poll()";
// Short, so that a silent peer's time runs out in a few polls.
constexpr int kRequestSteps = 5;

// Descriptors this process has open, to see that none is left behind.
int openDescriptors() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// A pseudo-terminal pair; its master is read so that a terminal added to the graphics
// manager never fills up.
struct Pty {
  // If openpty fails, both ends stay -1 and the destructor closes nothing; tests that need the
  // terminal check slave first. The master does not block, so a loop that drains it ends when no
  // bytes are left.
  Pty() {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
      fcntl(master, F_SETFL, O_NONBLOCK);
    }
  }
  ~Pty() {
    if (master >= 0) {
      close(master);
    }
    if (slave >= 0) {
      close(slave);
    }
  }
  // Copying is forbidden because two owners would close the same descriptors twice.
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  int master = -1;
  int slave = -1;
};

// A connection to the listener, as a joining program makes it.
class Peer {
 public:
  explicit Peer(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed and one byte is held back, so the path stays terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // A failed connect is recorded and not reported, since some tests expect it. Success needs no
    // accept yet: a listening socket queues the connection.
    connected_ = connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~Peer() { close(fd_); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  bool connected() const { return connected_; }
  // Sends text with the descriptors (none, one or more).
  bool send(const std::string& text, const std::vector<int>& fds = {}) {
    iovec part{const_cast<char*>(text.data()), text.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    std::vector<char> control(CMSG_SPACE(sizeof(int) * fds.size()));
    // Without descriptors no control message is attached at all, which is how a request that lends
    // no terminal is made.
    if (!fds.empty()) {
      message.msg_control = control.data();
      message.msg_controllen = control.size();
      cmsghdr* header = CMSG_FIRSTHDR(&message);
      header->cmsg_level = SOL_SOCKET;
      header->cmsg_type = SCM_RIGHTS;
      header->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
      std::memcpy(CMSG_DATA(header), fds.data(), sizeof(int) * fds.size());
    }
    // A short write counts as failure. MSG_NOSIGNAL turns writing to a closed connection into an
    // error, where SIGPIPE would end the test program.
    return sendmsg(fd_, &message, MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }
  // What the listener has written so far, without waiting; "EOF" appended once it
  // closed the connection (a reset, where it closed with bytes of ours unread).
  std::string received() {
    std::string text;
    char buffer[256];
    while (true) {
      const ssize_t got = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (got > 0) {
        text.append(buffer, static_cast<size_t>(got));
      } else {
        if (got == 0 || errno == ECONNRESET) {
          text += "EOF";
        }
        return text;
      }
    }
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

class TerminalListenerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The listener wants a private folder for its socket, so each test makes one with mode 0700;
    // mkdir also fails if the folder is already there.
    folder_ = harness::workDir() + "/sockets";
    ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
    path_ = folder_ + "/socket";
  }

  // A listener at the path, open.
  std::unique_ptr<TerminalListener> listening(int players = JOINED_PLAYERS_MAX, int spectators = SPECTATORS_MAX) {
    // Opening is checked with EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    auto listener = std::make_unique<TerminalListener>(path_, players, spectators, kRequestSteps);
    EXPECT_EQ(listener->open(), TerminalListener::Opened::BOUND) << listener->getError();
    return listener;
  }
  int countRefusals(const std::string& why) {
    int count = 0;
    // Counts log lines that hold both the refusal text and the given reason between colons. The
    // log keeps earlier refusals, so a test that causes several with one reason must compare
    // counts before and after.
    for (const std::string& line : harness::logLines()) {
      count += line.find("refused a request from process ") != std::string::npos &&
                       line.find(": " + why + ": ") != std::string::npos
                   ? 1
                   : 0;
    }
    return count;
  }

  std::string folder_;
  std::string path_;
};

TEST_F(TerminalListenerTest, ListensOnASocketOnlyItsUserMayUseAndRemovesItAtTheEnd) {
  {
    // The inner block ends the listener's life before the checks that its socket is gone.
    const auto listener = listening();
    // lstat looks at the path itself, so a link to a socket would not pass. The mask 0777 strips
    // the file type from the mode before comparing.
    struct stat info {};
    ASSERT_EQ(lstat(path_.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    EXPECT_EQ(info.st_uid, geteuid());
    EXPECT_TRUE(Peer(path_).connected());
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(path_))) << "the socket outlived its listener";
  EXPECT_FALSE(Peer(path_).connected());
}

TEST_F(TerminalListenerTest, RefusesAFolderThatOthersMayEnterOrThatIsNotAFolderOfTheUser) {
  struct Case {
    const char* name;
    mode_t mode;
    bool link;
  };
  const Case cases[] = {
      {"others may enter", 0701, false}, {"the group may enter", 0710, false}, {"others may read", 0704, false},
      {"the group may write", 0720, false}, {"a link to a private folder", 0700, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = harness::workDir() + "/" + c.name;
    std::string real = folder;
    if (c.link) {
      real = folder + " (real)";
      ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
      fs::create_directory_symlink(real, folder);
    } else {
      ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
      // Set by chmod because the mode given to mkdir is cut down by the umask: with 022, asking
      // for 0720 would give 0700 and the case would test nothing.
      ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
    }
    TerminalListener listener(folder + "/socket");
    EXPECT_EQ(listener.open(), TerminalListener::Opened::UNSAFE_FOLDER);
    EXPECT_NE(listener.getError().find("only this user may enter"), std::string::npos) << listener.getError();
    // Looks in the real folder, so something made through the link would be seen as well.
    EXPECT_TRUE(fs::is_empty(real)) << "something was made in the folder";
  }
  // A missing folder is refused in the same way and must not be created.
  TerminalListener missing(harness::workDir() + "/none/socket");
  EXPECT_EQ(missing.open(), TerminalListener::Opened::UNSAFE_FOLDER);
  EXPECT_FALSE(fs::exists(harness::workDir() + "/none"));
}

TEST_F(TerminalListenerTest, RefusesAFolderOfAnotherUser) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only root can give a folder to another user";
  }
  // The mode stays 0700, so the owner alone is the ground for refusal.
  ASSERT_EQ(chown(folder_.c_str(), 65534, 65534), 0);
  TerminalListener listener(path_);
  EXPECT_EQ(listener.open(), TerminalListener::Opened::UNSAFE_FOLDER);
  EXPECT_TRUE(fs::is_empty(folder_));
}

// One game per socket: a second one at the path is refused while the first serves on.
TEST_F(TerminalListenerTest, ASecondListenerAtTheSamePathIsRefused) {
  const auto first = listening();
  TerminalListener second(path_);
  EXPECT_EQ(second.open(), TerminalListener::Opened::TAKEN);
  Peer peer(path_);
  EXPECT_TRUE(peer.connected());
  // The peer has sent nothing, so after this poll it is counted as waiting; that shows the first
  // listener still accepts connections after the second was turned away.
  first->poll();
  EXPECT_EQ(first->waitingCount(), 1);
}

// Whoever listens there, even without the listener's lock.
TEST_F(TerminalListenerTest, ASocketThatAnswersIsNotTakenOver) {
  const int other = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(other, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // Nothing here accepts, but listen is enough for a connect to succeed, and so the socket counts
  // as answering.
  ASSERT_EQ(listen(other, 4), 0);
  TerminalListener listener(path_);
  EXPECT_EQ(listener.open(), TerminalListener::Opened::TAKEN);
  EXPECT_TRUE(Peer(path_).connected());
  close(other);
}

// A game that was killed leaves its socket behind; nothing answers on it.
TEST_F(TerminalListenerTest, TakesOverAStaleSocket) {
  const int old = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(old, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // Closing a bound socket does not remove its file, so the path stays behind and connecting to it
  // is refused, as the next check confirms.
  close(old);
  ASSERT_FALSE(Peer(path_).connected());
  const auto listener = listening();
  EXPECT_TRUE(Peer(path_).connected());
}

TEST_F(TerminalListenerTest, LeavesAFileInTheWayAlone) {
  std::ofstream(path_) << "mine";
  TerminalListener listener(path_);
  EXPECT_EQ(listener.open(), TerminalListener::Opened::FAILED);
  EXPECT_NE(listener.getError().find("not a socket"), std::string::npos) << listener.getError();
  // The content is compared as well, since a file that was replaced or emptied would still exist.
  EXPECT_EQ(harness::readFile("sockets/socket"), "mine");
}

// A game whose socket and lock were removed under it (a cleaner of the runtime folder,
// say) while it ran: a newer game takes the path over, and the older one, ending, must
// leave the newer game's socket where it is, or the newer game's friends are told that
// no game is hosted.
TEST_F(TerminalListenerTest, AListenerThatEndsRemovesOnlyItsOwnSocket) {
  auto older = listening();
  ASSERT_EQ(unlink(path_.c_str()), 0);
  ASSERT_EQ(unlink((path_ + ".lock").c_str()), 0);
  const auto newer = listening();
  struct stat before {};
  ASSERT_EQ(lstat(path_.c_str(), &before), 0);
  older.reset();
  struct stat after {};
  ASSERT_EQ(lstat(path_.c_str(), &after), 0) << "the older game removed the newer game's socket";
  EXPECT_EQ(after.st_ino, before.st_ino);
  Peer peer(path_);
  EXPECT_TRUE(peer.connected());
  newer->poll();
  EXPECT_EQ(newer->waitingCount(), 1);
}

// A listener that could not bind holds nothing: no descriptor of its lock, so that once
// the path is free a listener of the same process (the same one tried again, or
// another) binds there.
TEST_F(TerminalListenerTest, AListenerThatCouldNotBindLetsGoOfItsLock) {
  struct Case {
    const char* name;
    TerminalListener::Opened opened;
  };
  const Case cases[] = {{"a socket that answers without the lock", TerminalListener::Opened::TAKEN},
                        {"a file in the way", TerminalListener::Opened::FAILED}};
  for (const Case& c : cases) {
    for (const bool again : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (again ? ", the same listener again" : ", another listener"));
      const int before = openDescriptors();
      int other = -1;
      if (c.opened == TerminalListener::Opened::TAKEN) {
        other = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(bind(other, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(other, 4), 0);
      } else {
        std::ofstream(path_) << "mine";
      }
      const int descriptors = openDescriptors();
      auto first = std::make_unique<TerminalListener>(path_);
      ASSERT_EQ(first->open(), c.opened) << first->getError();
      EXPECT_EQ(openDescriptors(), descriptors) << "the refused listener keeps a descriptor open";

      // The way is cleared: the other program ends, the file is moved away.
      if (other >= 0) {
        close(other);
      }
      ASSERT_EQ(unlink(path_.c_str()), 0);
      std::unique_ptr<TerminalListener> second = again ? std::move(first) : std::make_unique<TerminalListener>(path_);
      EXPECT_EQ(second->open(), TerminalListener::Opened::BOUND) << second->getError();
      EXPECT_TRUE(Peer(path_).connected());
      first.reset();
      second.reset();
      EXPECT_FALSE(fs::exists(fs::symlink_status(path_)));
      EXPECT_EQ(openDescriptors(), before);
    }
  }
}

TEST_F(TerminalListenerTest, AGoodRequestAddsTheTerminalWithTheConnectionAsItsLink) {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const auto listener = listening();
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  TerminalLender lender;
  ASSERT_EQ(lender.connect(path_), TerminalLender::Connected::YES);
  // Lent before poll runs: the request waits in the socket, and the one poll below both accepts
  // the connection and answers it.
  ASSERT_TRUE(lender.lend(pty.slave, TerminalRequest(false, "xterm-256color")));
  listener->poll();
  std::string answer;
  ASSERT_EQ(lender.waitForAnswer(-1, 10000, answer), TerminalLender::Waited::READY);
  EXPECT_EQ(answer, TERMINAL_REPLY_OK);
  EXPECT_EQ(listener->waitingCount(), 0);
  const std::vector<int> joined = graphics.getTerminals();
  // The list holds the lent terminal alone, so joined[0] is its id in the checks that follow.
  ASSERT_EQ(joined.size(), 1U);
  EXPECT_FALSE(graphics.isSpectator(joined[0]));
  EXPECT_EQ(harness::countLogLines(kCaller, "terminal " + std::to_string(joined[0]) +
                                                " joined as a player, TERM xterm-256color (process " +
                                                std::to_string(getpid()) + ")"),
            1)
      << harness::logText();

  // The engine gives the terminal back when asked on the link, and then closes the
  // link: the input manager notices the request when it reads the terminals.
  ASSERT_TRUE(lender.askBack());
  bool closed = false;
  // Giving back takes turns from both managers, so each step reads input and then swaps buffers.
  // The limit of 300 steps keeps a link that stays open from hanging the test.
  for (int step = 0; step < 300 && !closed; ++step) {
    InputManager::getInstance().getInput();
    graphics.swapBuffers();
    closed = lender.waitForClose(-1, 10) == TerminalLender::Waited::CLOSED;
  }
  EXPECT_TRUE(closed) << "the link stayed open";
  EXPECT_TRUE(lender.wasGivenBack()) << "the game did not say it set the terminal right";
  EXPECT_FALSE(graphics.hasTerminal(joined[0]));
}

// Set on the input manager, the listener is polled by every read, which takes in a lent
// terminal there and then; unset, nothing is taken in.
// A go-between's tag stays with the terminal for the game to ask; a request without
// one joins and logs exactly as before.
TEST_F(TerminalListenerTest, ATaggedRequestKeepsItsTagWithTheTerminal) {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const auto listener = listening();
  const struct {
    bool spectator;
    std::string tag;
    std::string logged;  // the join's line after "terminal N joined as a "
  } cases[] = {
      {false, "v1", "player, TERM vt100, tag v1"},
      {true, "v22_x-y", "spectator, TERM vt100, tag v22_x-y"},
      {false, "", "player, TERM vt100"},
  };
  std::vector<std::unique_ptr<Pty>> ptys;
  std::vector<std::unique_ptr<TerminalLender>> lenders;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    ptys.push_back(std::make_unique<Pty>());
    lenders.push_back(std::make_unique<TerminalLender>());
    ASSERT_EQ(lenders.back()->connect(path_), TerminalLender::Connected::YES);
    ASSERT_TRUE(lenders.back()->lend(ptys.back()->slave, TerminalRequest(c.spectator, "vt100", c.tag)));
    listener->poll();
    std::string answer;
    ASSERT_EQ(lenders.back()->waitForAnswer(-1, 10000, answer), TerminalLender::Waited::READY);
    ASSERT_EQ(answer, TERMINAL_REPLY_OK);
    const int terminal = graphics.getTerminals().back();
    EXPECT_EQ(graphics.getTerminalTag(terminal), c.tag);
    EXPECT_EQ(graphics.isSpectator(terminal), c.spectator);
    EXPECT_EQ(harness::countLogLines(kCaller, "terminal " + std::to_string(terminal) + " joined as a " + c.logged +
                                                  " (process " + std::to_string(getpid()) + ")"),
              1)
        << harness::logText();
  }
  EXPECT_EQ(graphics.getTerminalTag(0), "");
  EXPECT_EQ(graphics.getTerminalTag(99), "");
  // The tag goes with its terminal, and is not handed to the next one.
  const int first = graphics.getTerminals().front();
  graphics.removeTerminal(first);
  EXPECT_EQ(graphics.getTerminalTag(first), "");
  EXPECT_EQ(graphics.getTerminalTag(graphics.getTerminals().front()), "v22_x-y");
}

// Set on the input manager, the listener is polled by every read, which takes in a lent
// terminal there and then; unset, nothing is taken in.
TEST_F(TerminalListenerTest, TheInputManagerTakesInALentTerminalAtEachRead) {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  InputManager& input = InputManager::getInstance();
  const auto listener = listening();
  // The input manager gets a bare pointer; the unique_ptr above still owns the listener.
  input.setTerminalListener(listener.get());
  Pty first;
  Pty second;
  ASSERT_GE(first.slave, 0);
  ASSERT_GE(second.slave, 0);
  TerminalLender taken;
  ASSERT_EQ(taken.connect(path_), TerminalLender::Connected::YES);
  ASSERT_TRUE(taken.lend(first.slave, TerminalRequest(false, "vt100")));
  input.getInput();
  std::string answer;
  // A time limit of 0 demands that the answer is already there, so the single getInput call must
  // have done all the work.
  EXPECT_EQ(taken.waitForAnswer(-1, 0, answer), TerminalLender::Waited::READY);
  EXPECT_EQ(answer, TERMINAL_REPLY_OK);
  EXPECT_EQ(graphics.getTerminals().size(), 1U);

  input.setTerminalListener(nullptr);
  TerminalLender waiting;
  ASSERT_EQ(waiting.connect(path_), TerminalLender::Connected::YES);
  ASSERT_TRUE(waiting.lend(second.slave, TerminalRequest(false, "vt100")));
  input.getInput();
  // Connecting and lending succeed because the socket still listens, but with no poll the request
  // stays unread and no answer comes.
  EXPECT_EQ(waiting.waitForAnswer(-1, 0, answer), TerminalLender::Waited::TIMED_OUT);
  EXPECT_EQ(graphics.getTerminals().size(), 1U);
}

// Every refusal answers with its reason, closes the connection and keeps no descriptor.
TEST_F(TerminalListenerTest, RefusesABadRequestWithItsReason) {
  // Fetched before descriptors are counted, so that anything the first call sets up is not
  // mistaken for a leak.
  GraphicsManager::getInstance();
  const auto listener = listening();
  Pty pty;
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const std::string good = TerminalRequest(false, "vt100").format();
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> fds;
    const char* answer;
  };
  const Case cases[] = {
      {"garbage", "hello\n", {pty.slave}, TERMINAL_REPLY_BAD_REQUEST},
      {"no terminal sent", good, {}, TERMINAL_REPLY_BAD_REQUEST},
      {"two descriptors", good, {pty.slave, pty.slave}, TERMINAL_REPLY_BAD_REQUEST},
      {"a path as TERM", "brimstack-terminal/1 player ../../x\n", {pty.slave}, TERMINAL_REPLY_BAD_REQUEST},
      {"too long", std::string(TERMINAL_REQUEST_MAX, 'x') + "\n", {pty.slave}, TERMINAL_REPLY_BAD_REQUEST},
      {"a pipe", good, {pipeEnds[0]}, TERMINAL_REPLY_NOT_A_TERMINAL},
      {"a type curses does not know", TerminalRequest(false, "no-such-terminal").format(), {pty.slave},
       TERMINAL_REPLY_UNKNOWN_TYPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the peer connects. A received descriptor would be a duplicate in this same
    // process, so one that was not closed raises the later count.
    const int before = openDescriptors();
    // Five cases share the bad request answer, so the log is checked for one more refusal than
    // before and not for a fixed number.
    const int refusedBefore = countRefusals(c.answer);
    {
      Peer peer(path_);
      ASSERT_TRUE(peer.connected());
      ASSERT_TRUE(peer.send(c.text, c.fds));
      listener->poll();
      // The reason must come as a whole line and be followed by the close, all after one poll.
      EXPECT_EQ(peer.received(), std::string(c.answer) + "\nEOF");
      EXPECT_EQ(listener->waitingCount(), 0);
      EXPECT_EQ(countRefusals(c.answer), refusedBefore + 1) << harness::logText();
    }
    // The block above has closed the peer's end, so both ends of the connection must be gone for
    // the counts to match.
    EXPECT_EQ(openDescriptors(), before) << "a descriptor was kept";
    EXPECT_TRUE(GraphicsManager::getInstance().getTerminals().empty());
  }
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

// A peer that sends nothing, or half a line, holds up no step: poll never waits for it,
// and its time runs out after the steps it is given.
TEST_F(TerminalListenerTest, DropsAPeerThatSendsNoWholeRequestInTime) {
  GraphicsManager::getInstance();
  const auto listener = listening();
  Peer silent(path_);
  Peer halfway(path_);
  ASSERT_TRUE(silent.connected() && halfway.connected());
  ASSERT_TRUE(halfway.send("brimstack-terminal/1 pla"));
  // The poll that accepts a peer counts as its first step. With 5 steps, polls 1 to 4 leave both
  // peers waiting without an answer, and the fifth, made below, drops them.
  for (int step = 1; step < kRequestSteps; ++step) {
    listener->poll();
    ASSERT_EQ(listener->waitingCount(), 2) << "step " << step;
    EXPECT_EQ(silent.received(), "");
    EXPECT_EQ(halfway.received(), "");
  }
  // A good peer that comes meanwhile is served at once.
  Pty pty;
  TerminalLender lender;
  ASSERT_EQ(lender.connect(path_), TerminalLender::Connected::YES);
  ASSERT_TRUE(lender.lend(pty.slave, TerminalRequest(true, "vt100")));
  // This fifth poll does two things at once: it serves the new lender and runs out the time of the
  // two slow peers, which leaves nobody waiting.
  listener->poll();
  std::string answer;
  EXPECT_EQ(lender.waitForAnswer(-1, 10000, answer), TerminalLender::Waited::READY);
  EXPECT_EQ(answer, TERMINAL_REPLY_OK);
  EXPECT_EQ(listener->waitingCount(), 0);
  EXPECT_EQ(silent.received(), std::string(TERMINAL_REPLY_BAD_REQUEST) + "\nEOF");
  EXPECT_EQ(halfway.received(), std::string(TERMINAL_REPLY_BAD_REQUEST) + "\nEOF");
  const std::string dropped = "dropped a peer (process " + std::to_string(getpid()) +
                              ") that sent no whole request in " + std::to_string(kRequestSteps) + " steps";
  EXPECT_EQ(harness::countLogLines(kCaller, dropped), 2) << harness::logText();
}

TEST_F(TerminalListenerTest, APeerThatLeavesBeforeItsRequestIsForgotten) {
  GraphicsManager::getInstance();
  const auto listener = listening();
  {
    // The first poll must run while the peer is connected, so that the listener already knows it
    // when the end of the block closes the connection.
    Peer gone(path_);
    ASSERT_TRUE(gone.connected());
    listener->poll();
    EXPECT_EQ(listener->waitingCount(), 1);
  }
  listener->poll();
  EXPECT_EQ(listener->waitingCount(), 0);
  EXPECT_EQ(harness::countLogLines(kCaller, "a peer (process " + std::to_string(getpid()) +
                                                ") left before its request was answered"),
            1);
}

// Before the game runs, peers are told to wait and their requests kept; once it runs,
// those still there are answered, and those that left or asked for their terminal back
// meanwhile are passed by.
TEST_F(TerminalListenerTest, PeersHeldBeforeTheGameRunsAreAnsweredOnceItDoes) {
  const auto listener = listening();
  const auto lend = [&](TerminalLender& lender, const Pty& pty) {
    ASSERT_EQ(lender.connect(path_), TerminalLender::Connected::YES);
    ASSERT_TRUE(lender.lend(pty.slave, TerminalRequest(false, "xterm-256color")));
    listener->hold();
    std::string answer;
    ASSERT_EQ(lender.waitForAnswer(-1, 10000, answer), TerminalLender::Waited::READY);
    EXPECT_EQ(answer, TERMINAL_REPLY_WAIT);
  };
  Pty staying;
  Pty leaving;
  Pty askingBack;
  ASSERT_GE(staying.slave, 0);
  ASSERT_GE(leaving.slave, 0);
  ASSERT_GE(askingBack.slave, 0);
  TerminalLender stays;
  lend(stays, staying);
  {
    // Gone while the game has not started: dropped then, without a word.
    Peer probe(path_);
    ASSERT_TRUE(probe.connected());
    listener->hold();
    EXPECT_EQ(probe.received(), std::string(TERMINAL_REPLY_WAIT) + "\n");
    EXPECT_EQ(listener->waitingCount(), 2);
  }
  listener->hold();
  EXPECT_EQ(listener->waitingCount(), 1);
  auto leaves = std::make_unique<TerminalLender>();
  lend(*leaves, leaving);
  TerminalLender asksBack;
  lend(asksBack, askingBack);
  ASSERT_TRUE(asksBack.askBack());
  leaves.reset();
  EXPECT_EQ(listener->waitingCount(), 3);

  GraphicsManager& graphics = GraphicsManager::getInstance();
  listener->poll();
  std::string answer;
  ASSERT_EQ(stays.waitForAnswer(-1, 10000, answer), TerminalLender::Waited::READY);
  EXPECT_EQ(answer, TERMINAL_REPLY_OK);
  EXPECT_EQ(asksBack.waitForAnswer(-1, 10000, answer), TerminalLender::Waited::CLOSED);
  EXPECT_EQ(listener->waitingCount(), 0);
  ASSERT_EQ(graphics.getTerminals().size(), 1U);
  EXPECT_EQ(harness::countLogLines(kCaller, "a peer (process " + std::to_string(getpid()) +
                                                ") left before its request was answered"),
            2)
      << harness::logText();
  const std::string log = harness::logText();
  EXPECT_EQ(log.find(" joined as a player"), log.rfind(" joined as a player")) << log;
  EXPECT_NE(log.find("terminal " + std::to_string(graphics.getTerminals()[0]) + " joined as a player"),
            std::string::npos)
      << log;
}

// Four terminals play at most, the game's own among them, and eight more watch.
TEST_F(TerminalListenerTest, RefusesTerminalsOnceEverySeatOfTheirRoleIsTaken) {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const auto listener = listening();
  // Held by pointer because a Pty can be neither copied nor moved, which a growing vector would
  // need. They live to the end of the test, while each lender lasts for one call of join.
  std::vector<std::unique_ptr<Pty>> ptys;
  const auto join = [&](bool spectator) {
    ptys.push_back(std::make_unique<Pty>());
    TerminalLender lender;
    EXPECT_EQ(lender.connect(path_), TerminalLender::Connected::YES);
    EXPECT_TRUE(lender.lend(ptys.back()->slave, TerminalRequest(spectator, "vt100")));
    listener->poll();
    std::string answer;
    lender.waitForAnswer(-1, 10000, answer);
    // Drain what the terminals were sent, as their users' terminals would.
    char bytes[4096];
    for (const auto& pty : ptys) {
      while (read(pty->master, bytes, sizeof bytes) > 0) {
      }
    }
    return answer;
  };
  for (int seat = 0; seat < JOINED_PLAYERS_MAX; ++seat) {
    // The messages count from 2 because the game's own terminal is the first player.
    EXPECT_EQ(join(false), TERMINAL_REPLY_OK) << "player " << seat + 2;
  }
  EXPECT_EQ(join(false), TERMINAL_REPLY_FULL);
  for (int seat = 0; seat < SPECTATORS_MAX; ++seat) {
    EXPECT_EQ(join(true), TERMINAL_REPLY_OK) << "spectator " << seat + 1;
  }
  EXPECT_EQ(join(true), TERMINAL_REPLY_FULL);
  // The game's own terminal is not in this list: it holds just the joined players and the
  // spectators.
  EXPECT_EQ(graphics.getTerminals().size(), static_cast<size_t>(JOINED_PLAYERS_MAX + SPECTATORS_MAX));
  EXPECT_EQ(countRefusals(TERMINAL_REPLY_FULL), 2);
  // A seat that comes free is taken again.
  graphics.removeTerminal(graphics.getTerminals().front());
  // This needs the removed terminal to be a player's, since a free spectator seat would not let a
  // player in.
  EXPECT_EQ(join(false), TERMINAL_REPLY_OK);
}

// A peer of another user can only reach the socket here because the test opens the
// folder and the socket to everyone after the listener bound it; the listener still
// refuses it, and logs who it was.
TEST_F(TerminalListenerTest, RefusesAndLogsAPeerOfAnotherUser) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only root can start a process of another user";
  }
  GraphicsManager::getInstance();
  const auto listener = listening();
  // Another user needs to pass through both folders and to write to the socket before connect can
  // succeed, so all three are opened up.
  ASSERT_EQ(chmod(harness::workDir().c_str(), 0755), 0);
  ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
  ASSERT_EQ(chmod(path_.c_str(), 0666), 0);
  // The child reports through a pipe, because a failed check in the forked process would not reach
  // this one's results.
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As user nobody: connect, send a good request, and report what came back.
    close(report[0]);
    std::string answer = "no setuid";
    // The group is changed first: once the user id is given up, the process may no longer change
    // its group.
    if (setgid(65534) == 0 && setuid(65534) == 0) {
      Peer peer(path_);
      answer = "not connected";
      if (peer.connected()) {
        // No terminal is sent along, yet the expected answer is the denial and not a bad request,
        // so the user must be judged before the request.
        peer.send(TerminalRequest(false, "vt100").format());
        pollfd wait{-1, POLLIN, 0};
        answer.clear();
        for (int round = 0; round < 600 && answer.find("EOF") == std::string::npos; ++round) {
          answer += peer.received();
          // With a count of 0 poll watches nothing and just pauses for 50 ms; 600 rounds give the
          // parent about 30 seconds to answer.
          poll(&wait, 0, 50);
        }
      }
    }
    const ssize_t ignored = write(report[1], answer.data(), answer.size());
    (void)ignored;
    // Leaves without returning into the test framework and without running the destructors of the
    // listener and fixture copied by fork, which belong to the parent.
    _exit(0);
  }
  // The parent's write end must be closed, or the read loop below would not see the end of the
  // pipe when the child exits.
  close(report[1]);
  const std::string refused = "refused a peer of user 65534 (process " + std::to_string(child) +
                              "): not this game's user";
  pollfd childDone{report[0], POLLIN, 0};
  // The child connects at a time of its own, so polling goes on until the refusal is logged, at
  // most 600 rounds of 50 ms.
  for (int round = 0; round < 600 && harness::countLogLines(kCaller, refused) == 0; ++round) {
    listener->poll();
    poll(&childDone, 0, 50);
  }
  EXPECT_EQ(harness::countLogLines(kCaller, refused), 1) << harness::logText();
  std::string answer;
  char bytes[64];
  // Reads until the child closes its end, which also waits for it to have seen the answer; waitpid
  // then collects the exited child.
  for (ssize_t got; (got = read(report[0], bytes, sizeof bytes)) > 0;) {
    answer.append(bytes, static_cast<size_t>(got));
  }
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(answer, std::string(TERMINAL_REPLY_DENIED) + "\nEOF");
  EXPECT_EQ(listener->waitingCount(), 0);
  EXPECT_TRUE(GraphicsManager::getInstance().getTerminals().empty());
}

}  // namespace

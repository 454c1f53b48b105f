// The rooms benchmark: K room processes (the build's quazor --room), each served 4 playing
// and 8 watching pseudo-terminals of 80 x 24 lent through its socket as visits lend
// them, whose output the benchmark reads as the visitors' terminals would. The players
// turn now and then, and the first starts the next match whenever its screen asks for SPACE, so
// that matches run for the whole measurement. It prints the CPU time each room takes per
// second of play (user and system time, read from /proc), that time per 33 ms frame, and
// how many such rooms one core holds within the frame.
//
//   rooms [--rooms K] [--seconds S] [--log-limit VALUE] [--keep]
//
// K from 1 to 64 (default 4), S the seconds measured (default 20) after 3 seconds of
// warming up; VALUE goes to the rooms as BRIMSTACK_LOG_LIMIT (default: unset, the room's
// own 8M; "off" for no log). --keep leaves the rooms' folders, their logs in them.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <brimstack/GameManager.h>
#include <brimstack/TerminalLender.h>
#include <brimstack/TerminalRequest.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPlayers = 4;
constexpr int kWatchers = 8;
constexpr int kColumns = 80;
constexpr int kRows = 24;
constexpr int kWarmUpSeconds = 3;
const char* const kArrows[] = {"\x1bOA", "\x1bOB", "\x1bOC", "\x1bOD"};

struct Visitor {
  int master = -1;
  int slave = -1;
  bool player = false;
  brimstack::TerminalLender lender;
  long long bytes = 0;
  // The latest output, for the prompt that asks for SPACE.
  std::string recent;
  Clock::time_point nextTurn;
  Clock::time_point lastSpace;
};

struct RoomProcess {
  pid_t pid = -1;
  int input = -1;  // the write end of the room's standard input
  std::string folder;
  std::string socket;
  std::vector<std::unique_ptr<Visitor>> visitors;
  long long spaces = 0;
};

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "rooms: %s\n", what.c_str());
  std::exit(2);
}

// User and system time of a process so far, in seconds.
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command's name may hold blanks: the fields are counted from its closing bracket.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) {
    return 0;
  }
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long user = 0;
  unsigned long long system = 0;
  for (int number = 3; fields >> field; ++number) {
    if (number == 14) {
      user = std::stoull(field);
    } else if (number == 15) {
      system = std::stoull(field);
      break;
    }
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void startRoom(RoomProcess& room, int number, const std::string& base, const char* logLimit) {
  room.folder = base + "/room-" + std::to_string(number);
  if (mkdir(room.folder.c_str(), 0700) != 0 || mkdir((room.folder + "/run").c_str(), 0700) != 0 ||
      symlink(QUAZOR_SOURCE_DIR "/sprites", (room.folder + "/sprites").c_str()) != 0) {
    fail("cannot make the folder " + room.folder);
  }
  room.socket = room.folder + "/run/room-" + std::to_string(number);
  int input[2];
  int output[2];
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
    fail("no pipes");
  }
  const std::string numberText = std::to_string(number);
  room.pid = fork();
  if (room.pid < 0) {
    fail("cannot start a room");
  }
  if (room.pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (chdir(room.folder.c_str()) != 0 || dup2(input[0], 0) < 0 || dup2(output[1], 1) < 0 || dup2(null, 2) < 0) {
      _exit(127);
    }
    if (logLimit != nullptr) {
      setenv("BRIMSTACK_LOG_LIMIT", logLimit, 1);
    } else {
      unsetenv("BRIMSTACK_LOG_LIMIT");
    }
    execl(QUAZOR_BINARY, "quazor", "--room", numberText.c_str(), "--room-socket", room.socket.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[0]);
  close(output[1]);
  // The room's lines are not read: it writes none while nobody is moved to watching, and
  // a full pipe holds up no step of its.
  room.input = input[1];
}

void lend(RoomProcess& room, int tag, bool player) {
  auto visitor = std::make_unique<Visitor>();
  visitor->player = player;
  winsize size{};
  size.ws_col = kColumns;
  size.ws_row = kRows;
  if (openpty(&visitor->master, &visitor->slave, nullptr, nullptr, &size) != 0) {
    fail("no pseudo-terminal");
  }
  fcntl(visitor->master, F_SETFL, O_NONBLOCK);
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  while (visitor->lender.connect(room.socket) != brimstack::TerminalLender::Connected::YES) {
    if (Clock::now() > deadline) {
      fail("room " + room.socket + " does not listen");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string answer;
  if (!visitor->lender.lend(visitor->slave,
                            brimstack::TerminalRequest(!player, "xterm-256color", "v" + std::to_string(tag))) ||
      visitor->lender.waitForAnswer(-1, 20000, answer) != brimstack::TerminalLender::Waited::READY ||
      answer != brimstack::TERMINAL_REPLY_OK) {
    fail("room " + room.socket + " refused a terminal: " + answer);
  }
  visitor->nextTurn = Clock::now();
  room.visitors.push_back(std::move(visitor));
}

// Reads every terminal, and has the players act: a turn now and then, SPACE where the
// screen asks for it.
void serve(std::vector<RoomProcess>& rooms, std::mt19937& random) {
  std::vector<pollfd> waits;
  std::vector<Visitor*> owners;
  for (RoomProcess& room : rooms) {
    for (const auto& visitor : room.visitors) {
      waits.push_back({visitor->master, POLLIN, 0});
      owners.push_back(visitor.get());
    }
  }
  poll(waits.data(), waits.size(), 10);
  char bytes[65536];
  for (Visitor* visitor : owners) {
    for (ssize_t got; (got = read(visitor->master, bytes, sizeof bytes)) > 0;) {
      visitor->bytes += got;
      visitor->recent.append(bytes, static_cast<size_t>(got));
    }
    if (visitor->recent.size() > 8192) {
      visitor->recent.erase(0, visitor->recent.size() - 8192);
    }
  }
  const Clock::time_point now = Clock::now();
  for (RoomProcess& room : rooms) {
    for (const auto& visitor : room.visitors) {
      if (!visitor->player) {
        continue;
      }
      // Only the first player starts matches: a second SPACE from another player who saw
      // the same prompt would end the match it started.
      const bool starter = visitor == room.visitors.front();
      if (starter && visitor->recent.find("SPACE") != std::string::npos &&
          now - visitor->lastSpace > std::chrono::seconds(1)) {
        if (write(visitor->master, " ", 1) == 1) {
          ++room.spaces;
        }
        visitor->lastSpace = now;
        visitor->recent.clear();
      } else if (now >= visitor->nextTurn) {
        const char* const arrow = kArrows[random() % 4];
        if (write(visitor->master, arrow, std::strlen(arrow)) < 0) {
          fail("a terminal cannot be typed into");
        }
        visitor->nextTurn = now + std::chrono::milliseconds(150 + random() % 300);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  int roomCount = 4;
  int seconds = 20;
  const char* logLimit = nullptr;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--rooms" && i + 1 < argc) {
      roomCount = std::atoi(argv[++i]);
    } else if (option == "--seconds" && i + 1 < argc) {
      seconds = std::atoi(argv[++i]);
    } else if (option == "--log-limit" && i + 1 < argc) {
      logLimit = argv[++i];
    } else if (option == "--keep") {
      keep = true;
    } else {
      std::fprintf(stderr, "usage: rooms [--rooms K] [--seconds S] [--log-limit VALUE] [--keep]\n");
      return 2;
    }
  }
  if (roomCount < 1 || roomCount > 64 || seconds < 1) {
    std::fprintf(stderr, "rooms: K is 1 to 64 and S at least 1\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  char pattern[] = "/tmp/quazor-rooms-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    fail("no scratch folder");
  }
  const std::string base = pattern;

  std::vector<RoomProcess> rooms(static_cast<size_t>(roomCount));
  for (int number = 1; number <= roomCount; ++number) {
    startRoom(rooms[static_cast<size_t>(number - 1)], number, base, logLimit);
  }
  int tag = 0;
  for (RoomProcess& room : rooms) {
    for (int i = 0; i < kPlayers + kWatchers; ++i) {
      lend(room, ++tag, i < kPlayers);
    }
  }
  std::mt19937 random(12345);
  const Clock::time_point warm = Clock::now() + std::chrono::seconds(kWarmUpSeconds);
  while (Clock::now() < warm) {
    serve(rooms, random);
  }
  std::vector<double> before;
  long long spacesBefore = 0;
  long long bytesBefore = 0;
  for (const RoomProcess& room : rooms) {
    before.push_back(cpuSeconds(room.pid));
    spacesBefore += room.spaces;
    for (const auto& visitor : room.visitors) {
      bytesBefore += visitor->bytes;
    }
  }
  const Clock::time_point start = Clock::now();
  const Clock::time_point end = start + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    serve(rooms, random);
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> perSecond;
  long long spaces = -spacesBefore;
  long long bytes = -bytesBefore;
  for (size_t i = 0; i < rooms.size(); ++i) {
    perSecond.push_back((cpuSeconds(rooms[i].pid) - before[i]) / elapsed);
    spaces += rooms[i].spaces;
    for (const auto& visitor : rooms[i].visitors) {
      bytes += visitor->bytes;
    }
  }

  // The arcade goes: every room ends at the end of its input.
  for (RoomProcess& room : rooms) {
    close(room.input);
  }
  for (RoomProcess& room : rooms) {
    int status = 0;
    while (waitpid(room.pid, &status, WNOHANG) == 0) {
      serve(rooms, random);
    }
  }
  const std::string remove = "rm -rf '" + base + "'";
  if (keep) {
    std::fprintf(stderr, "rooms: the rooms' folders are kept in %s\n", base.c_str());
  } else if (std::system(remove.c_str()) != 0) {
    std::fprintf(stderr, "rooms: could not remove %s\n", base.c_str());
  }

  double sum = 0;
  for (const double cpu : perSecond) {
    sum += cpu;
  }
  const double mean = sum / static_cast<double>(perSecond.size());
  const double worst = *std::max_element(perSecond.begin(), perSecond.end());
  const double frameMs = brimstack::FRAME_TIME_MS;
  std::printf("rooms benchmark: %d rooms, %d players and %d watchers each at %d x %d, %.1f s measured, log %s\n",
              roomCount, kPlayers, kWatchers, kColumns, kRows, elapsed, logLimit == nullptr ? "8M" : logLimit);
  std::printf("%-34s %10.2f ms\n", "CPU per room per second (mean)", mean * 1000.0);
  std::printf("%-34s %10.2f ms\n", "CPU per room per second (worst)", worst * 1000.0);
  std::printf("%-34s %10.3f ms\n", "CPU per room per 33 ms frame", mean * frameMs);
  std::printf("%-34s %10d\n", "full rooms one core holds", mean > 0 ? static_cast<int>(1.0 / worst) : 0);
  std::printf("%-34s %10.1f KB/s\n", "bytes to each terminal", static_cast<double>(bytes) / elapsed / 1024.0 /
                                                                   static_cast<double>(roomCount * (kPlayers + kWatchers)));
  std::printf("%-34s %10lld\n", "SPACE pressed (matches and menus)", spaces);
  return 0;
}

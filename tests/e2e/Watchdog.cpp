#include "Watchdog.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace e2e {

namespace {

struct ProcessInfo {
  pid_t parent = 0;
  char state = '?';
  unsigned long long startTime = 0;
};

// The fields of /proc/PID/stat that follow the command name, which may itself hold
// blanks and parentheses.
bool readStat(pid_t pid, ProcessInfo& info) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) {
    return false;
  }
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) {
    return false;
  }
  std::istringstream fields(stat.substr(close + 1));
  std::vector<std::string> values;
  for (std::string field; fields >> field;) {
    values.push_back(field);
  }
  // state is field 3 of the file, ppid 4, starttime 22; values start at field 3.
  if (values.size() < 20) {
    return false;
  }
  info.state = values[0].empty() ? '?' : values[0][0];
  info.parent = static_cast<pid_t>(std::atol(values[1].c_str()));
  info.startTime = std::strtoull(values[19].c_str(), nullptr, 10);
  return true;
}

bool carriesMark(pid_t pid, const std::string& entry) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  for (std::string variable; std::getline(in, variable, '\0');) {
    if (variable == entry) {
      return true;
    }
  }
  return false;
}

// The live processes that carry the mark, and their descendants, also those without it
// (sshd's sessions start with an environment of their own).
std::set<pid_t> marked(const std::string& entry) {
  std::map<pid_t, std::vector<pid_t>> children;
  std::vector<pid_t> found;
  DIR* const proc = opendir("/proc");
  if (proc == nullptr) {
    return {};
  }
  const pid_t self = getpid();
  for (dirent* item = readdir(proc); item != nullptr; item = readdir(proc)) {
    char* end = nullptr;
    const long number = std::strtol(item->d_name, &end, 10);
    if (end == item->d_name || *end != '\0' || number <= 0) {
      continue;
    }
    const pid_t pid = static_cast<pid_t>(number);
    ProcessInfo info;
    if (pid == self || !readStat(pid, info) || info.state == 'Z' || info.state == 'X') {
      continue;
    }
    children[info.parent].push_back(pid);
    if (carriesMark(pid, entry)) {
      found.push_back(pid);
    }
  }
  closedir(proc);
  std::set<pid_t> all;
  while (!found.empty()) {
    const pid_t pid = found.back();
    found.pop_back();
    if (all.insert(pid).second) {
      for (const pid_t child : children[pid]) {
        found.push_back(child);
      }
    }
  }
  all.erase(self);
  return all;
}

// The watchdog's life: wait for the end of the pipe, then kill until nothing marked is
// left. A process may fork while it is looked for, so the search runs again until it
// comes back empty (or a few seconds have passed).
[[noreturn]] void guard(int pipeEnd, const std::string& entry) {
  char byte = 0;
  for (;;) {
    const ssize_t got = read(pipeEnd, &byte, 1);
    if (got == 0 || (got < 0 && errno != EINTR)) {
      break;
    }
  }
  for (int round = 0; round < 500; ++round) {
    const std::set<pid_t> left = marked(entry);
    if (left.empty()) {
      break;
    }
    for (const pid_t pid : left) {
      kill(pid, SIGKILL);
    }
    usleep(10000);
  }
  _exit(0);
}

std::string freshMark() {
  std::random_device random;
  std::ostringstream mark;
  mark << getpid() << '-' << std::hex << random() << random();
  return mark.str();
}

}  // namespace

void watchChildren() {
  static pid_t watchedBy = 0;
  if (watchedBy == getpid()) {
    return;
  }
  watchedBy = getpid();
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    return;
  }
  const std::string mark = freshMark();
  setenv(kWatchVariable, mark.c_str(), 1);
  const std::string entry = std::string(kWatchVariable) + "=" + mark;
  // Forked twice, so that the watchdog is no child of the test: it goes to init, out of
  // reach of a kill of the test's tree, and setsid takes it out of the test's group.
  const pid_t middle = fork();
  if (middle == 0) {
    if (fork() == 0) {
      setsid();
      // Nothing of the test's is held open but the pipe's end: not its output, which ctest
      // reads to its end, nor the write end of another watchdog's pipe.
      const int null = open("/dev/null", O_RDWR);
      for (int fd = 0; fd < 3; ++fd) {
        dup2(null, fd);
      }
      dup2(ends[0], 3);
      close_range(4, ~0U, 0);
      guard(3, entry);
    }
    _exit(0);
  }
  close(ends[0]);
  if (middle > 0) {
    waitpid(middle, nullptr, 0);
  }
  // ends[1] stays open for the rest of this process: its end is the signal.
}

unsigned long long processStartTime(pid_t pid) {
  ProcessInfo info;
  if (!readStat(pid, info) || info.state == 'Z' || info.state == 'X') {
    return 0;
  }
  return info.startTime;
}

bool processRuns(pid_t pid, unsigned long long startTime) {
  return startTime != 0 && processStartTime(pid) == startTime;
}

}  // namespace e2e

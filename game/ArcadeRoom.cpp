#include "ArcadeRoom.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "StateFolder.h"
#include "VisitRequest.h"

namespace {

std::string failure(const std::string& what) { return what + ": " + std::strerror(errno); }

void closeDescriptor(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

}  // namespace

ArcadeRoom::~ArcadeRoom() {
  if (pid_ > 0) {
    end();
    wait(10000);
  }
  closePipes();
}

void ArcadeRoom::closePipes() {
  closeDescriptor(input_);
  closeDescriptor(output_);
}

bool ArcadeRoom::start(const std::string& program, const std::string& pictures) {
  struct stat status {};
  if (lstat(folder_.c_str(), &status) != 0 && mkdir(folder_.c_str(), 0700) != 0) {
    error_ = failure("cannot make the room's folder " + folder_);
    return false;
  }
  if (lstat(folder_.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid() ||
      ((status.st_mode & 077) != 0 && chmod(folder_.c_str(), 0700) != 0)) {
    error_ = "the room's folder " + folder_ + " is not a folder of this user's alone";
    return false;
  }
  if (!pictures.empty() && !stateFolder::linkPictures(folder_, pictures, error_)) {
    return false;
  }
  int toRoom[2] = {-1, -1};
  int fromRoom[2] = {-1, -1};
  if (pipe2(toRoom, O_CLOEXEC) != 0 || pipe2(fromRoom, O_CLOEXEC) != 0) {
    error_ = failure("cannot make the room's pipes");
    for (int fd : {toRoom[0], toRoom[1], fromRoom[0], fromRoom[1]}) {
      closeDescriptor(fd);
    }
    return false;
  }
  // What the child needs is made before the fork: after it, only calls that are safe
  // in the child of a process may run.
  const std::string errors = folder_ + "/errors.log";
  const std::string number = std::to_string(number_);
  std::vector<std::string> arguments = {program, "--room", number, "--room-socket", socket_};
  std::vector<char*> vector;
  for (std::string& argument : arguments) {
    vector.push_back(argument.data());
  }
  vector.push_back(nullptr);

  // Signals wait until the child has let go of the arcade's handlers: one that came
  // between the fork and the exec would otherwise run the arcade's handler in the child,
  // which writes to the arcade's own wake pipe (a room's SIGTERM would end the arcade).
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &previous);
  const pid_t child = fork();
  if (child == 0) {
    // The arcade's signal handling is not the room's: it starts as any program does.
    for (const int number : {SIGTERM, SIGINT, SIGCHLD, SIGPIPE, SIGHUP}) {
      signal(number, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int errorFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (chdir(folder_.c_str()) != 0 || dup2(toRoom[0], STDIN_FILENO) < 0 || dup2(fromRoom[1], STDOUT_FILENO) < 0 ||
        dup2(errorFile >= 0 ? errorFile : STDOUT_FILENO, STDERR_FILENO) < 0) {
      _exit(127);
    }
    // Nothing else of the arcade's reaches the room: not its log, not its visitors.
    close_range(3, ~0U, 0);
    execv(vector[0], vector.data());
    _exit(127);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  ::close(toRoom[0]);
  ::close(fromRoom[1]);
  if (child < 0) {
    error_ = failure("cannot start a room");
    ::close(toRoom[1]);
    ::close(fromRoom[0]);
    return false;
  }
  pid_ = child;
  input_ = toRoom[1];
  output_ = fromRoom[0];
  fcntl(input_, F_SETFL, O_NONBLOCK);
  fcntl(output_, F_SETFL, O_NONBLOCK);
  return true;
}

bool ArcadeRoom::send(const std::string& line) {
  if (input_ < 0) {
    return false;
  }
  // Whole lines of less than PIPE_BUF bytes go into the pipe at once or not at all.
  const std::string whole = line + "\n";
  ssize_t written = -1;
  do {
    written = ::write(input_, whole.data(), whole.size());
  } while (written < 0 && errno == EINTR);
  return written == static_cast<ssize_t>(whole.size());
}

std::vector<std::string> ArcadeRoom::readLines() {
  std::vector<std::string> lines;
  char bytes[4096];
  while (output_ >= 0) {
    const ssize_t got = ::read(output_, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    }
    if (got <= 0) {
      closeDescriptor(output_);
      break;
    }
    for (ssize_t i = 0; i < got; ++i) {
      const char c = bytes[i];
      if (c == '\n') {
        if (!skipping_) {
          lines.push_back(partial_);
        }
        partial_.clear();
        skipping_ = false;
      } else if (!skipping_) {
        partial_ += c;
        if (static_cast<int>(partial_.size()) >= kArcadeLineMax) {
          partial_.clear();
          skipping_ = true;
        }
      }
    }
  }
  return lines;
}

void ArcadeRoom::end() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
  }
  ending_ = true;
}

void ArcadeRoom::kill() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
  }
}

bool ArcadeRoom::reap(int& status) {
  status = 0;
  if (pid_ <= 0) {
    return true;
  }
  const pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == pid_ || (done < 0 && errno == ECHILD)) {
    pid_ = -1;
    closePipes();
    return true;
  }
  return false;
}

int ArcadeRoom::wait(int milliseconds) {
  int status = 0;
  constexpr int kPollMilliseconds = 10;
  for (int waited = 0; !reap(status); waited += kPollMilliseconds) {
    if (waited >= milliseconds) {
      kill();
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      pid_ = -1;
      closePipes();
      return status;
    }
    const timespec pause{0, kPollMilliseconds * 1000000L};
    nanosleep(&pause, nullptr);
  }
  return status;
}

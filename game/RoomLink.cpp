#include "RoomLink.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <brimstack/EventStep.h>
#include <brimstack/GameManager.h>
#include <brimstack/LogManager.h>

using namespace brimstack;

namespace {

constexpr const char* kCaller = "RoomLink::poll()";
// Read at most this much in one step: the arcade says little, and a flood of it must
// not stall a step.
constexpr std::size_t kReadPerStep = 16 * 1024;

bool isSocket(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

}  // namespace

RoomLink::RoomLink(int in, int out) : in_(in), out_(out) {
  setType("roomlink");
  setSolidState(INTANGIBLE);
  registerInterest(STEP_EVENT);
  // A write to a pipe whose reader has gone would end the process with SIGPIPE; it is
  // to fail instead (EPIPE), so that the room ends with its terminals given back.
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
      current.sa_handler == SIG_DFL) {
    signal(SIGPIPE, SIG_IGN);
  }
  socket_ = isSocket(out_);
  if (!socket_) {
    // O_NONBLOCK on the descriptor itself would reach the arcade's description of the
    // pipe too, where it shares it: a description of its own takes the flag instead.
    const std::string path = "/proc/self/fd/" + std::to_string(out_);
    writer_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (writer_ < 0) {
      LogManager::getInstance().log("RoomLink::RoomLink()", "cannot write to the arcade without waiting: %s",
                                    std::strerror(errno));
    }
  }
}

RoomLink::~RoomLink() {
  if (writer_ >= 0) {
    close(writer_);
  }
}

int RoomLink::eventHandler(Event* event) {
  if (!event->isType(STEP_EVENT)) {
    return 0;
  }
  poll();
  if ((atEnd_ || failure_ != nullptr) && !ended_) {
    ended_ = true;
    if (failure_ != nullptr) {
      LogManager::getInstance().log(kCaller, "the link to the arcade failed: %s; ending the room", failure_);
    } else {
      LogManager::getInstance().log(kCaller, "the arcade has gone; ending the room");
    }
    GameManager::getInstance().setGameOver();
  }
  return 1;
}

void RoomLink::poll() {
  if (!atEnd_) {
    readInput();
  }
  writeBacklog();
}

void RoomLink::readInput() {
  std::size_t taken = 0;
  while (taken < kReadPerStep) {
    pollfd ready{in_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, 0);
    if (polled < 0 && errno == EINTR) {
      continue;
    }
    if (polled <= 0) {
      return;
    }
    if ((ready.revents & POLLNVAL) != 0) {
      atEnd_ = true;
      return;
    }
    // Readable, or hung up: a read now does not wait.
    char bytes[4096];
    const ssize_t got = read(in_, bytes, sizeof bytes);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
      return;
    }
    if (got <= 0) {
      atEnd_ = true;
      return;
    }
    taken += static_cast<std::size_t>(got);
    for (ssize_t i = 0; i < got; ++i) {
      const char c = bytes[i];
      if (c == '\n') {
        if (!overlong_) {
          take(partial_);
        }
        partial_.clear();
        overlong_ = false;
      } else if (!overlong_) {
        partial_ += c;
        if (partial_.size() > LINE_MAX) {
          // Too long to be any line of the arcade's: passed over up to its end.
          overlong_ = true;
          partial_.clear();
          ++ignored_;
        }
      }
    }
  }
}

void RoomLink::take(const std::string& line) {
  // The arcade says nothing yet that a room acts on; later lines will be added here.
  ++ignored_;
  LogManager::getInstance().log(kCaller, "ignored a line of %zu bytes from the arcade", line.size());
}

bool RoomLink::watching(const std::string& tag) {
  send("watching " + tag);
  return failure_ == nullptr;
}

void RoomLink::send(const std::string& line) {
  if (failure_ != nullptr) {
    return;
  }
  if (backlog_.size() + line.size() + 1 > BACKLOG_MAX) {
    failure_ = "the arcade has not read its lines";
    return;
  }
  backlog_ += line;
  backlog_ += '\n';
  writeBacklog();
}

void RoomLink::writeBacklog() {
  while (!backlog_.empty() && failure_ == nullptr) {
    ssize_t written = -1;
    if (socket_) {
      written = ::send(out_, backlog_.data(), backlog_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    } else if (writer_ >= 0) {
      written = write(writer_, backlog_.data(), backlog_.size());
    } else {
      // No description of its own: only as much as the output takes without waiting.
      pollfd ready{out_, POLLOUT, 0};
      if (::poll(&ready, 1, 0) <= 0 || (ready.revents & POLLOUT) == 0) {
        if ((ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
          failure_ = "the arcade has closed its end";
        }
        return;
      }
      written = write(out_, backlog_.data(), std::min<std::size_t>(backlog_.size(), PIPE_BUF));
    }
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        failure_ = errno == EPIPE ? "the arcade has closed its end" : "a write failed";
      }
      return;
    }
    backlog_.erase(0, static_cast<std::size_t>(written));
  }
}

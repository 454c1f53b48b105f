/*
 * Finds a listening arcade among several socket paths, then trades single lines with it over one
 * stream connection. connect() must succeed first; ask() and giveName() then both go through
 * exchange(), which sends a line and reads one back against a deadline. Failures leave their text
 * in error_. The descriptor is closed by the destructor unless release() has given it away.
 */
#include "ArcadeConnection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

ArcadeConnection::~ArcadeConnection() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

ArcadeConnection::Connected ArcadeConnection::connect(const std::vector<std::string>& sockets) {
  for (const std::string& path : sockets) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be shorter than sun_path, so that the zeroed address still ends it with a null
    // byte.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
      continue;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size());
    // Without SOCK_CLOEXEC: the join program that the visit becomes keeps it open.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) {
      error_ = std::string("cannot make a socket: ") + std::strerror(errno);
      return Connected::FAILED;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      fd_ = fd;
      return Connected::YES;
    }
    // Saved before close(), which may change errno.
    const int failed = errno;
    ::close(fd);
    // These three mean that nothing listens at this path: no such file, a socket left without a
    // listener, or a path through something that is not a folder. Another error, such as a denied
    // permission, ends the search.
    if (failed != ENOENT && failed != ECONNREFUSED && failed != ENOTDIR) {
      error_ = path + ": " + std::strerror(failed);
      return Connected::FAILED;
    }
  }
  return Connected::NO_ARCADE;
}

std::optional<VisitAnswer> ArcadeConnection::ask(const VisitRequest& request, int milliseconds) {
  return exchange(request.format(), milliseconds);
}

std::optional<VisitAnswer> ArcadeConnection::giveName(const std::string& name, int milliseconds) {
  return exchange(formatNameLine(name), milliseconds);
}

std::optional<VisitAnswer> ArcadeConnection::exchange(const std::string& line, int milliseconds) {
  // MSG_NOSIGNAL turns a connection the arcade has closed into an error here; without it SIGPIPE
  // would end the process.
  if (send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
    error_ = std::string("cannot reach the arcade: ") + std::strerror(errno);
    return std::nullopt;
  }
  // One byte at a time: nothing after the answer's line feed is taken from the link.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  std::string answer;
  for (;;) {
    // Worked out anew for each byte, so neither signals nor an answer that trickles in can stretch
    // the wait beyond the deadline.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd entry{fd_, POLLIN, 0};
    const int ready = left <= 0 ? 0 : ::poll(&entry, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready <= 0) {
      error_ = "the arcade did not answer";
      return std::nullopt;
    }
    char byte = 0;
    const ssize_t got = recv(fd_, &byte, 1, 0);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      error_ = "the arcade closed the connection";
      return std::nullopt;
    }
    if (byte == '\n') {
      break;
    }
    answer += byte;
    if (static_cast<int>(answer.size()) >= kArcadeLineMax) {
      break;
    }
  }
  std::optional<VisitAnswer> parsed = VisitAnswer::parse(answer);
  if (!parsed) {
    error_ = "the arcade answered what no arcade says";
  }
  return parsed;
}

int ArcadeConnection::release() {
  const int fd = fd_;
  // The destructor closes only descriptors from 0 up, so -1 leaves the caller as the sole owner.
  fd_ = -1;
  return fd;
}

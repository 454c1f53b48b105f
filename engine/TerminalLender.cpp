/*
 * Carries one terminal-lending session over a Unix stream socket held in fd_. connect() must
 * succeed first, then lend() sends the request and waitForAnswer() reads one reply line. After
 * that, waitForClose() and stop() pass incoming data to readSaid(), which joins pieces of lines in
 * said_ and turns known words into the flags that wasGivenBack(), wasGameOver() and stop() look
 * at. The timed waits go through waitReadable(), and their callers work out the time left before
 * each round.
 */
#include "TerminalLender.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "TerminalRequest.h"

namespace brimstack {

namespace {

// The monotonic clock keeps deadlines right when the system's wall-clock time is changed during a
// wait.
long long nowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

TerminalLender::~TerminalLender() {
  if (fd_ >= 0) {
    close(fd_);
  }
}

TerminalLender::Connected TerminalLender::connect(const std::string& path) {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  // Half a line or a flag left from an earlier connection must not count for the new one.
  said_.clear();
  givenBack_ = false;
  gameOver_ = false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The >= leaves room for the terminating zero: with a 108-byte sun_path, the longest path
  // accepted is 107 bytes.
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    error_ = "the socket's path is empty or longer than " + std::to_string(sizeof address.sun_path - 1) + " bytes";
    return Connected::FAILED;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size());
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    error_ = std::string("socket: ") + std::strerror(errno);
    return Connected::FAILED;
  }
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // Saved first, because close() may overwrite errno.
    const int failed = errno;
    close(fd_);
    fd_ = -1;
    if (failed == ENOENT || failed == ECONNREFUSED || failed == ENOTDIR) {
      return Connected::NO_GAME;
    }
    error_ = path + ": " + std::strerror(failed);
    return Connected::FAILED;
  }
  return Connected::YES;
}

bool TerminalLender::lend(int tty, const TerminalRequest& request) {
  if (fd_ < 0) {
    error_ = "not connected";
    return false;
  }
  const std::string line = request.format();
  iovec part{const_cast<char*>(line.data()), line.size()};
  // The buffer is accessed through a cmsghdr pointer, so it needs that type's alignment.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  // CMSG_LEN leaves out the trailing padding that CMSG_SPACE counts: on 64-bit Linux, 20 bytes
  // against 24 for one int.
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &tty, sizeof tty);
  // The line is far shorter than any socket buffer: it goes in one piece or not at all.
  const ssize_t sent = sendmsg(fd_, &message, MSG_NOSIGNAL);
  if (sent != static_cast<ssize_t>(line.size())) {
    error_ = std::string("sending the request: ") + (sent < 0 ? std::strerror(errno) : "cut short");
    return false;
  }
  return true;
}

TerminalLender::Waited TerminalLender::waitReadable(int wakeFd, int milliseconds) {
  // A hang-up also ends the poll and gives READY; the recv() that follows then finds the end of
  // the stream.
  pollfd watched[2] = {{fd_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  const int count = wakeFd >= 0 ? 2 : 1;
  while (true) {
    const int result = ::poll(watched, static_cast<nfds_t>(count), milliseconds);
    if (result < 0 && errno == EINTR) {
      // A signal: its handler has written to wakeFd, which the next round sees.
      continue;
    }
    if (result <= 0) {
      return Waited::TIMED_OUT;
    }
    // Checked before the connection, so WOKEN wins when both are readable; the unread data stays
    // in the socket.
    if (count == 2 && watched[1].revents != 0) {
      return Waited::WOKEN;
    }
    return Waited::READY;
  }
}

TerminalLender::Waited TerminalLender::waitForAnswer(int wakeFd, int milliseconds, std::string& answer) {
  answer.clear();
  // Fixed once, so that bytes trickling in cannot extend the wait: of 500 ms, 300 remain after 200
  // have passed.
  const long long deadline = nowMilliseconds() + milliseconds;
  while (true) {
    const long long left = deadline - nowMilliseconds();
    const Waited waited = waitReadable(wakeFd, left > 0 ? static_cast<int>(left) : 0);
    if (waited != Waited::READY) {
      return waited;
    }
    // Reading single bytes leaves whatever follows the line feed in the socket. The game may say
    // TERMINAL_REPLY_WAIT first and give its real answer later, which another call then reads.
    char byte = 0;
    const ssize_t got = recv(fd_, &byte, 1, 0);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return Waited::CLOSED;
    }
    if (byte == '\n') {
      return Waited::READY;
    }
    // Characters past 64 are read but dropped, so the line is still consumed up to its end.
    if (answer.size() < 64) {
      answer += byte;
    }
  }
}

bool TerminalLender::askBack() {
  const char byte = 'q';
  // MSG_NOSIGNAL turns a closed peer into a failed send instead of a SIGPIPE, and MSG_DONTWAIT
  // keeps a full buffer from blocking the caller.
  return fd_ >= 0 && send(fd_, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
}

bool TerminalLender::resume() {
  const char byte = TERMINAL_LINK_CONTINUE;
  return fd_ >= 0 && send(fd_, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
}

// The recv() here may block, so callers wait for READY first. One read can hold several lines or
// only part of one; an unfinished line stays in said_ for the next call.
TerminalLender::Waited TerminalLender::readSaid() {
  char bytes[256];
  ssize_t got = -1;
  do {
    got = recv(fd_, bytes, sizeof bytes, 0);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    return Waited::CLOSED;
  }
  for (ssize_t i = 0; i < got; ++i) {
    if (bytes[i] != '\n') {
      // The answer's words are short: a longer line is none of them.
      if (said_.size() < static_cast<size_t>(TERMINAL_REQUEST_MAX)) {
        said_ += bytes[i];
      }
      continue;
    }
    if (said_ == TERMINAL_REPLY_GIVEN_BACK) {
      givenBack_ = true;
    } else if (said_ == TERMINAL_REPLY_GAME_OVER) {
      gameOver_ = true;
    } else if (said_ == TERMINAL_REPLY_STOPPED) {
      stopped_ = true;
    }
    said_.clear();
  }
  return Waited::READY;
}

TerminalLender::Waited TerminalLender::waitForClose(int wakeFd, int milliseconds) {
  const long long deadline = milliseconds < 0 ? 0 : nowMilliseconds() + milliseconds;
  while (true) {
    int wait = -1;
    if (milliseconds >= 0) {
      const long long left = deadline - nowMilliseconds();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    const Waited waited = waitReadable(wakeFd, wait);
    if (waited != Waited::READY) {
      return waited;
    }
    // Words sent before the close are read before the end of the stream shows, so the flags are
    // already set when CLOSED is returned.
    if (readSaid() == Waited::CLOSED) {
      return Waited::CLOSED;
    }
  }
}

TerminalLender::Waited TerminalLender::stop(int milliseconds) {
  const char byte = TERMINAL_LINK_STOP;
  if (fd_ < 0 || send(fd_, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
    return Waited::CLOSED;
  }
  // Cleared before anything is read, so that only a reply read during this call ends the loop.
  stopped_ = false;
  const long long deadline = nowMilliseconds() + milliseconds;
  while (!stopped_) {
    const long long left = deadline - nowMilliseconds();
    // Without a wakeFd this wait cannot end as WOKEN.
    const Waited waited = waitReadable(-1, left > 0 ? static_cast<int>(left) : 0);
    if (waited != Waited::READY) {
      return waited;
    }
    if (readSaid() == Waited::CLOSED) {
      return Waited::CLOSED;
    }
  }
  return Waited::READY;
}

}  // namespace brimstack

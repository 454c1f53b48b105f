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
#include <sstream>
#include <string>
#include <vector>

#include <brimstack/EventStep.h>
#include <brimstack/GameManager.h>
#include <brimstack/GraphicsManager.h>
#include <brimstack/LogManager.h>
#include <brimstack/TerminalRequest.h>
#include "BoardNames.h"
#include "Seats.h"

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
  if (seats_ != nullptr) {
    for (const int terminal : seats_->takeMovedToWatching()) {
      watching(GraphicsManager::getInstance().getTerminalTag(terminal));
    }
    for (const std::string& match : seats_->takeFinishedMatches()) {
      LogManager::getInstance().log("RoomLink::eventHandler()", "%s", match.c_str());
      send(match);
    }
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

namespace {

// Whether the text is a count of at most six digits; its value in number.
bool countIn(const std::string& text, int& number) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  number = std::stoi(text);
  return true;
}

std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

}  // namespace

// The lines of the arcade: "name TAG NAME", the name of the visitor whose terminal comes
// with the tag; "top RANK:NAME:WINS ...", the board's best; "rank TAG N", a visitor's
// own place on it (0: none yet); "board away" and "board back".
void RoomLink::take(const std::string& line) {
  const std::vector<std::string> words = wordsOf(line);
  int number = 0;
  if (seats_ != nullptr && !words.empty()) {
    if (words[0] == "name" && words.size() == 3 && TerminalRequest::isPlainTag(words[1]) &&
        boardNames::valid(words[2])) {
      seats_->setName(words[1], words[2]);
      return;
    }
    if (words[0] == "rank" && words.size() == 3 && TerminalRequest::isPlainTag(words[1]) && countIn(words[2], number)) {
      seats_->setRank(words[1], number);
      return;
    }
    if (words[0] == "board" && words.size() == 2 && (words[1] == "away" || words[1] == "back")) {
      LogManager::getInstance().log(kCaller, "the board is %s", words[1] == "away" ? "away" : "back");
      seats_->setBoardAway(words[1] == "away");
      return;
    }
    if (words[0] == "top" && words.size() <= 11) {
      std::vector<std::string> top;
      for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& entry = words[i];
        const std::size_t first = entry.find(':');
        const std::size_t second = first == std::string::npos ? first : entry.find(':', first + 1);
        int rank = 0;
        int wins = 0;
        if (second == std::string::npos || !countIn(entry.substr(0, first), rank) ||
            !boardNames::valid(entry.substr(first + 1, second - first - 1)) || !countIn(entry.substr(second + 1), wins)) {
          top.clear();
          break;
        }
        top.push_back(std::to_string(rank) + " " + entry.substr(first + 1, second - first - 1) + " " +
                      std::to_string(wins));
      }
      if (top.size() + 1 == words.size()) {
        seats_->setTop(top);
        return;
      }
    }
  }
  ++ignored_;
  LogManager::getInstance().log(kCaller, "ignored a line of %zu bytes from the arcade", line.size());
}

bool RoomLink::watching(const std::string& tag) {
  // Only a tag a request could carry goes out: anything else could break the line.
  if (!TerminalRequest::isPlainTag(tag)) {
    LogManager::getInstance().log("RoomLink::watching()", "not sent: a tag of %zu bytes that is no plain tag",
                                  tag.size());
    return false;
  }
  LogManager::getInstance().log("RoomLink::watching()", "watching %s", tag.c_str());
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

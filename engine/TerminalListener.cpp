#include "TerminalListener.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "GraphicsManager.h"
#include "LogManager.h"
#include "TerminalRequest.h"

namespace brimstack {

namespace {

constexpr const char* kCaller = "TerminalListener::poll()";
// Connections taken in per step, and waiting at most: a crowd of peers is served over
// several steps and the rest wait in the kernel's queue.
constexpr int kAcceptsPerStep = 4;
constexpr int kWaitingMax = 16;
constexpr int kBacklog = 16;

// Reads errno, so it has to run before any call that may change it: open() builds its message
// first and closes the descriptor afterwards.
std::string failure(const std::string& what) { return what + ": " + std::strerror(errno); }

bool fillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size());
  return true;
}

// Whether a program listens at the address: it accepts, or its queue is full.
bool answers(const sockaddr_un& address) {
  // Non-blocking, so that a full queue shows as EAGAIN instead of holding up open().
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (probe < 0) {
    return false;
  }
  const int result = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const bool live = result == 0 || errno == EAGAIN || errno == EINPROGRESS;
  ::close(probe);
  return live;
}

// The descriptors of an SCM_RIGHTS message, closing any beyond the first: the protocol
// lends exactly one.
int takeDescriptors(msghdr& message, int& extra) {
  // Stays -1 when the message carries no descriptor; otherwise the caller owns the one returned.
  // The kernel has already opened each of them in this process, so one that was merely ignored
  // would stay open.
  int kept = -1;
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) {
      continue;
    }
    // CMSG_LEN(0) is the header alone, so the rest is payload: 8 bytes with 4-byte ints are two
    // descriptors, the second of which is closed and counted in extra.
    const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; ++i) {
      int fd = -1;
      std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
      if (kept < 0) {
        kept = fd;
      } else {
        ::close(fd);
        ++extra;
      }
    }
  }
  return kept;
}

void reply(int fd, const char* word) {
  const std::string line = std::string(word) + "\n";
  // A fresh connection's buffer always has room for one short line; a peer that has
  // gone is no matter here.
  const ssize_t ignored = send(fd, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  (void)ignored;
}

}  // namespace

TerminalListener::TerminalListener(std::string path, int playersMax, int spectatorsMax, int requestSteps)
    : path_(std::move(path)), playersMax_(playersMax), spectatorsMax_(spectatorsMax), requestSteps_(requestSteps) {}

TerminalListener::~TerminalListener() {
  for (Peer& peer : waiting_) {
    close(peer);
  }
  if (socket_ >= 0) {
    ::close(socket_);
    struct stat now {};
    // The path may name another program's socket by now; only the file that open() bound is
    // removed.
    if (lstat(path_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_) {
      unlink(path_.c_str());
    }
  }
  // Released last, so that no other listener can get the lock while the socket file is still being
  // removed. The lock file itself stays.
  if (lock_ >= 0) {
    ::close(lock_);
  }
}

TerminalListener::Opened TerminalListener::open() {
  error_.clear();
  if (socket_ >= 0) {
    return Opened::BOUND;
  }
  sockaddr_un address{};
  if (!fillAddress(path_, address)) {
    error_ = "the socket's path is empty or longer than " + std::to_string(sizeof address.sun_path - 1) + " bytes";
    return Opened::FAILED;
  }
  const size_t slash = path_.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) {
    error_ = failure("the folder " + folder);
    return Opened::UNSAFE_FOLDER;
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    error_ = "the folder " + folder + " is not a folder of this user's that only this user may enter";
    return Opened::UNSAFE_FOLDER;
  }

  // The lock keeps two games that start at once from both taking over one stale socket.
  // It is held from here to the end of a listener that binds, and let go of on every way
  // out that does not bind: a listener that found the path taken or in the way would
  // otherwise keep its process from ever binding there (a second lock on the file, from
  // the same process or not, is refused while the first is held).
  const std::string lockPath = path_ + ".lock";
  const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) {
    error_ = failure("the lock " + lockPath);
    return Opened::FAILED;
  }
  if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    error_ = busy ? "another game holds the lock " + lockPath : failure("the lock " + lockPath);
    ::close(lock);
    return busy ? Opened::TAKEN : Opened::FAILED;
  }
  const auto giveUp = [lock](Opened opened) {
    ::close(lock);
    return opened;
  };

  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error_ = failure("socket");
    return giveUp(Opened::FAILED);
  }
  int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (bound != 0 && errno == EADDRINUSE) {
    struct stat existing {};
    if (lstat(path_.c_str(), &existing) == 0 && !S_ISSOCK(existing.st_mode)) {
      error_ = path_ + " is in the way: it is not a socket";
      ::close(fd);
      return giveUp(Opened::FAILED);
    }
    if (answers(address)) {
      error_ = "a game listens at " + path_;
      ::close(fd);
      return giveUp(Opened::TAKEN);
    }
    // Left behind by a game that ended without removing it.
    unlink(path_.c_str());
    bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  if (bound != 0) {
    error_ = failure("bind " + path_);
    ::close(fd);
    return giveUp(Opened::FAILED);
  }
  struct stat mine {};
  if (chmod(path_.c_str(), S_IRUSR | S_IWUSR) != 0 || lstat(path_.c_str(), &mine) != 0 || listen(fd, kBacklog) != 0) {
    error_ = failure("listen " + path_);
    ::close(fd);
    unlink(path_.c_str());
    return giveUp(Opened::FAILED);
  }
  device_ = mine.st_dev;
  inode_ = mine.st_ino;
  socket_ = fd;
  lock_ = lock;
  return Opened::BOUND;
}

void TerminalListener::poll() {
  if (socket_ < 0) {
    return;
  }
  accept();
  // erase() moves the next peer into place i, so the index advances only when nothing was removed.
  for (size_t i = 0; i < waiting_.size();) {
    if (read(waiting_[i])) {
      waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

bool TerminalListener::take(Peer& peer, bool logging) {
  while (true) {
    const int fd = accept4(socket_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      return false;  // nothing more waiting (or a peer that gave up while queued)
    }
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials) {
      if (logging) {
        LogManager::getInstance().log(kCaller, "refused a peer whose user cannot be told");
      }
      ::close(fd);
      continue;
    }
    if (credentials.uid != geteuid()) {
      if (logging) {
        LogManager::getInstance().log(kCaller, "refused a peer of user %u (process %d): not this game's user",
                                      static_cast<unsigned>(credentials.uid), static_cast<int>(credentials.pid));
      }
      reply(fd, TERMINAL_REPLY_DENIED);
      ::close(fd);
      continue;
    }
    peer.fd = fd;
    peer.pid = static_cast<int>(credentials.pid);
    peer.stepsLeft = requestSteps_;
    return true;
  }
}

void TerminalListener::accept() {
  for (int taken = 0; taken < kAcceptsPerStep && static_cast<int>(waiting_.size()) < kWaitingMax; ++taken) {
    Peer peer;
    if (!take(peer, true)) {
      return;
    }
    waiting_.push_back(std::move(peer));
  }
}

void TerminalListener::hold() {
  if (socket_ < 0) {
    return;
  }
  for (size_t i = 0; i < waiting_.size();) {
    if (hasLeft(waiting_[i], false)) {
      close(waiting_[i]);
      waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  while (static_cast<int>(waiting_.size()) < kWaitingMax) {
    Peer peer;
    if (!take(peer, false)) {
      return;
    }
    reply(peer.fd, TERMINAL_REPLY_WAIT);
    waiting_.push_back(std::move(peer));
  }
}

bool TerminalListener::hasLeft(const Peer& peer, bool requestRead) {
  pollfd entry{peer.fd, POLLRDHUP, 0};
  if (::poll(&entry, 1, 0) == 1 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
    return true;
  }
  if (!requestRead) {
    return false;
  }
  // Anything after the request line is the peer asking for its terminal back.
  char byte = 0;
  return recv(peer.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
}

bool TerminalListener::read(Peer& peer) {
  LogManager& log = LogManager::getInstance();
  // One byte at a time, so that nothing after the line feed is taken: a byte the peer
  // sends later means "give my terminal back", and is for the graphics manager to read.
  while (true) {
    char byte = 0;
    iovec part{&byte, 1};
    // Room for four descriptors although one is allowed, so that a surplus one is received and
    // counted; what does not fit sets MSG_CTRUNC and is refused in the same way.
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(peer.fd, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    // Nothing more for now: the line and the descriptor so far stay in the peer, and the next
    // poll() carries on from there.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      break;
    }
    if (got <= 0) {
      log.log(kCaller, "a peer (process %d) left before its request was answered", peer.pid);
      close(peer);
      return true;
    }
    int extra = 0;
    const int fd = takeDescriptors(message, extra);
    if (fd >= 0) {
      // Each byte may bring a descriptor of its own, so a second one can turn up in a later
      // message than the first.
      if (peer.tty >= 0) {
        ::close(fd);
        ++extra;
      } else {
        peer.tty = fd;
      }
    }
    // Tested before the byte is looked at, so a surplus descriptor sent along with the line feed
    // still spoils the request.
    if (extra > 0 || (message.msg_flags & MSG_CTRUNC) != 0) {
      refuse(peer, TERMINAL_REPLY_BAD_REQUEST, "more than one descriptor");
      return true;
    }
    if (byte == '\n') {
      answer(peer);
      return true;
    }
    peer.line += byte;
    if (static_cast<int>(peer.line.size()) >= TERMINAL_REQUEST_MAX) {
      refuse(peer, TERMINAL_REPLY_BAD_REQUEST, "too long");
      return true;
    }
  }
  // Counts calls that end without a whole request, the one in the accepting step included: with 90
  // steps, the ninetieth such call drops the peer.
  if (--peer.stepsLeft <= 0) {
    log.log(kCaller, "dropped a peer (process %d) that sent no whole request in %d steps", peer.pid, requestSteps_);
    reply(peer.fd, TERMINAL_REPLY_BAD_REQUEST);
    close(peer);
    return true;
  }
  return false;
}

void TerminalListener::answer(Peer& peer) {
  const std::optional<TerminalRequest> request = TerminalRequest::parse(peer.line);
  if (!request) {
    refuse(peer, TERMINAL_REPLY_BAD_REQUEST, "not a request");
    return;
  }
  if (peer.tty < 0) {
    refuse(peer, TERMINAL_REPLY_BAD_REQUEST, "no terminal sent");
    return;
  }
  if (isatty(peer.tty) == 0) {
    refuse(peer, TERMINAL_REPLY_NOT_A_TERMINAL, "what was sent is no terminal");
    return;
  }
  // A peer that waited for the game to start may have given up meanwhile: its terminal
  // is its shell's again.
  if (hasLeft(peer, true)) {
    LogManager::getInstance().log(kCaller, "a peer (process %d) left before its request was answered", peer.pid);
    close(peer);
    return;
  }
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const std::vector<int> joined = graphics.getTerminals();
  int spectators = 0;
  for (const int terminal : joined) {
    spectators += graphics.isSpectator(terminal) ? 1 : 0;
  }
  const int players = static_cast<int>(joined.size()) - spectators;
  const bool full = request->isSpectator() ? spectators >= spectatorsMax_ : players >= playersMax_;
  if (full || static_cast<int>(joined.size()) + 1 >= MAX_TERMINALS) {
    refuse(peer, TERMINAL_REPLY_FULL, request->isSpectator() ? "every spectator's place is taken" : "every seat is taken");
    return;
  }
  const int terminal =
      graphics.addTerminal(peer.tty, request->getTerm(), peer.fd, request->isSpectator(), request->getTag());
  if (terminal < 0) {
    // The type is a plain name (TerminalRequest::parse), fit for the log.
    refuse(peer, TERMINAL_REPLY_UNKNOWN_TYPE, ("TERM " + request->getTerm()).c_str());
    return;
  }
  // The graphics manager owns both descriptors now; it only reads the link, so the
  // answer still goes out on it.
  reply(peer.fd, TERMINAL_REPLY_OK);
  const char* const role = request->isSpectator() ? "spectator" : "player";
  if (request->getTag().empty()) {
    LogManager::getInstance().log(kCaller, "terminal %d joined as a %s, TERM %s (process %d)", terminal, role,
                                  request->getTerm().c_str(), peer.pid);
  } else {
    // A plain tag (TerminalRequest::parse), fit for the log like the type.
    LogManager::getInstance().log(kCaller, "terminal %d joined as a %s, TERM %s, tag %s (process %d)", terminal, role,
                                  request->getTerm().c_str(), request->getTag().c_str(), peer.pid);
  }
  peer.fd = -1;
  peer.tty = -1;
}

void TerminalListener::refuse(Peer& peer, const char* answer, const char* why) {
  LogManager::getInstance().log(kCaller, "refused a request from process %d: %s: %s", peer.pid, answer, why);
  reply(peer.fd, answer);
  close(peer);
}

// Peer has no destructor, so erasing one from waiting_ closes nothing; this has to run first
// unless the descriptors were handed on. Setting them to -1 makes a second call harmless.
void TerminalListener::close(Peer& peer) {
  if (peer.tty >= 0) {
    ::close(peer.tty);
    peer.tty = -1;
  }
  if (peer.fd >= 0) {
    ::close(peer.fd);
    peer.fd = -1;
  }
}

}  // namespace brimstack

/*
 * Runs an arcade: it takes visits over a local socket, seats each in a room that is a process of
 * its own, and asks a board for names and standings. A connection begins as a peer, which moves
 * through request, name lookup and perhaps naming and claiming, and becomes a visitor once placed;
 * from then on its closing ends the visit. The poll loop in serve() handles signals, board
 * replies, peers, visitors and rooms in turn, so the lists they share need no lock, and waits for
 * a peer or the board are kept as stages with deadlines. run() fixes the order: open, serve, shut
 * down.
 */
#include "Arcade.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "BoardNames.h"
#include "CommandLine.h"
#include "VisitRequest.h"

namespace {

// Peers read at once; more wait in the kernel's queue until one is done with.
constexpr int kPeersMax = 16;
// Refused connections count too, so a crowd at the socket holds up visitors and rooms for no more
// than eight accepts a pass.
constexpr int kAcceptsPerPass = 8;
// Bytes read from a visitor at once: it sends nothing after its line, and whatever it
// does send is read and dropped, so that its connection never fills.
constexpr int kVisitorBytes = 256;

// The write end of the pipe through which a signal wakes the loop.
int signalWrite = -1;

// Does no more than write(), which is allowed in a signal handler. The pipe does not block, so
// even a full one cannot hang the process here. SIGTERM, for example, reaches the loop as the byte
// 15.
void onSignal(int number) {
  // The signal may land between a failed call and the check of its errno, which write() could
  // overwrite.
  const int saved = errno;
  const char byte = static_cast<char>(number);
  const ssize_t ignored = write(signalWrite, &byte, 1);
  (void)ignored;
  errno = saved;
}

// A short line to a peer whose connection has room for it; one that has gone is no
// matter.
void say(int fd, const std::string& line) {
  // Without MSG_DONTWAIT one peer that does not read could stall the whole loop; without
  // MSG_NOSIGNAL a peer that has gone would raise SIGPIPE.
  const ssize_t ignored = send(fd, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  (void)ignored;
}

// Setting the descriptor to -1 makes a second call harmless. Otherwise it could close an unrelated
// file that had since been given the same number.
void closeDescriptor(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

// How a room's process ended, for the log.
std::string ending(int status) {
  // Each number is meaningful only after its own test. An exit with 0 gives "with status 0", a
  // death by SIGKILL gives "by signal 9".
  if (WIFEXITED(status)) {
    return "with status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    return "by signal " + std::to_string(WTERMSIG(status));
  }
  return "";
}

// Meant for outcomes that seat nobody: place() has ruled out PLACED and NEW_ROOM before it asks.
const char* refusalFor(ArcadePlacing::Outcome outcome) {
  switch (outcome) {
    case ArcadePlacing::Outcome::KEY_TWICE:
      return "this key is already in the arcade twice";
    case ArcadePlacing::Outcome::FULL:
      return "the arcade is full";
    default:
      return "every place in the arcade is taken";
  }
}

}  // namespace

Arcade::Arcade(std::string socketFolder, int rooms, std::string program, std::string pictures,
               std::unique_ptr<Board> board)
    : socketFolder_(std::move(socketFolder)),
      program_(std::move(program)),
      pictures_(std::move(pictures)),
      placing_(rooms),
      board_(std::move(board)) {}

// Also covers a run that never reached shutDown(). After an orderly one both lists are empty and
// only the pipe is left to close.
Arcade::~Arcade() {
  // The handlers write to the pipe until the very end: it goes last.
  signalWrite = -1;
  for (Peer& peer : peers_) {
    closeDescriptor(peer.fd);
  }
  for (Visitor& visitor : visitors_) {
    closeDescriptor(visitor.fd);
  }
  closeDescriptor(wake_[0]);
  closeDescriptor(wake_[1]);
}

// Once the arcade is open, a stop by signal and a failed wait both pass through shutDown() and
// give 0; only a failed open gives 1.
int Arcade::run() {
  if (!open()) {
    return 1;
  }
  serve();
  shutDown();
  return 0;
}

// The listener comes first, so a second arcade on the same folder stops before it touches the log
// or the signal handlers. Failures go to stderr, because the log is not open yet.
bool Arcade::open() {
  // The listener binds and locks as a hosted game's socket does, and takes over a socket
  // that an arcade left behind; the arcade answers its peers itself.
  listener_ = std::make_unique<brimstack::TerminalListener>(socketFolder_ + "/arcade");
  switch (listener_->open()) {
    case brimstack::TerminalListener::Opened::BOUND:
      break;
    case brimstack::TerminalListener::Opened::TAKEN:
      listener_.reset();
      std::fprintf(stderr, "quazor: an arcade is already running at %s\n", socketFolder_.c_str());
      return false;
    case brimstack::TerminalListener::Opened::UNSAFE_FOLDER:
    case brimstack::TerminalListener::Opened::FAILED:
      // The error is asked of the listener, so it has to be printed before the reset destroys it.
      std::fprintf(stderr, "quazor: cannot open the arcade: %s\n", shownOnOneLine(listener_->getError()).c_str());
      listener_.reset();
      return false;
  }
  // Non-blocking at both ends: the handler must not wait on a full pipe, and takeSignals() reads
  // until the pipe is empty. Close-on-exec keeps both ends out of programs started later.
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "quazor: cannot open the arcade: cannot make a pipe: %s\n", std::strerror(errno));
    listener_.reset();
    return false;
  }
  if (!log_.open(8ULL << 20)) {
    std::fprintf(stderr, "quazor: cannot write arcade.log here; the arcade runs without its log\n");
  }
  // Set before the handlers are installed, so that the first signal already finds the pipe.
  signalWrite = wake_[1];
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted calls resume where the system allows it. poll() is not among them and returns
  // EINTR, which serve() expects.
  action.sa_flags = SA_RESTART;
  for (const int number : {SIGTERM, SIGINT, SIGCHLD}) {
    sigaction(number, &action, nullptr);
  }
  // A write to a pipe or socket whose reader has gone then fails with EPIPE instead of ending the
  // arcade, and the closing of the terminal it was started from does not end it either.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  log_.log("the arcade listens at %s, with up to %d rooms (process %d)", listener_->getPath().c_str(),
           placing_.roomsMax(), static_cast<int>(getpid()));
  log_.log("the board is kept at %s", board_.where().c_str());
  return true;
}

// Each pass builds the wait list anew from the current peers, visitors and rooms, since the pass
// before may have changed all three.
void Arcade::serve() {
  bool stopping = false;
  while (!stopping) {
    std::vector<pollfd> waits;
    waits.push_back({wake_[0], POLLIN, 0});
    const bool accepting = static_cast<int>(peers_.size()) < kPeersMax;
    // poll() passes over a negative descriptor. With the peers at their limit the listener is left
    // out this way, as a waiting connection would otherwise wake the loop again and again; the
    // entry itself stays, so waits[1] is the listener's place in either case.
    waits.push_back({accepting ? listener_->getDescriptor() : -1, POLLIN, 0});
    for (const Peer& peer : peers_) {
      waits.push_back({peer.fd, POLLIN, 0});
    }
    for (const Visitor& visitor : visitors_) {
      waits.push_back({visitor.fd, POLLIN | POLLRDHUP, 0});
    }
    for (const auto& room : rooms_) {
      waits.push_back({room.second->getOutput(), POLLIN, 0});
    }
    // Until the next peer's time is up, or an ending room's.
    const Clock::time_point now = Clock::now();
    Clock::time_point next = now + std::chrono::seconds(60);
    bool boardAsked = false;
    for (const Peer& peer : peers_) {
      next = std::min(next, peer.deadline);
      boardAsked = boardAsked || peer.stage == Peer::Stage::LOOKUP || peer.stage == Peer::Stage::CLAIM;
    }
    // The board's replies come without a descriptor: looked for often while a peer
    // waits for one, and now and then for the board's news.
    next = std::min(next, now + std::chrono::milliseconds(boardAsked ? 20 : 1000));
    for (const auto& room : ending_) {
      next = std::min(next, room.second);
    }
    // The cast cuts off fractions, so one millisecond is added: 0.4 ms left gives 1, not a row of
    // waits of 0 just before the deadline. A deadline already past can give a negative number,
    // which is raised to 0 because poll() takes a negative timeout as no limit.
    const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
    const int ready = ::poll(waits.data(), waits.size(), static_cast<int>(std::max<long long>(timeout, 0)));
    // After EINTR the pass simply goes on: the revents are still the zeros they were built with,
    // and the signal's byte is in the pipe.
    if (ready < 0 && errno != EINTR) {
      log_.log("the arcade's wait failed: %s", std::strerror(errno));
      return;
    }
    takeSignals(stopping);
    if (stopping) {
      return;
    }
    takeBoard();
    // Kept by descriptor, not by position: takeBoard() may just have turned a peer into a visitor,
    // which shifts the lists while the descriptor stays the same. The first two entries, pipe and
    // listener, are handled on their own.
    std::map<int, short> stirred;
    for (size_t i = 2; i < waits.size(); ++i) {
      stirred[waits[i].fd] = waits[i].revents;
    }
    const auto stirs = [&stirred](int fd) {
      const auto found = stirred.find(fd);
      return found == stirred.end() ? short(0) : found->second;
    };
    // A peer answered here becomes a visitor below, whose connection is read there too.
    for (size_t i = 0; i < peers_.size();) {
      // A silent peer is due as well once its time is up, since readRequest() is also where
      // deadlines are enforced.
      const bool due = stirs(peers_[i].fd) != 0 || peers_[i].deadline <= Clock::now();
      if (due && readRequest(peers_[i])) {
        peers_.erase(peers_.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    for (size_t i = 0; i < visitors_.size();) {
      if (stirs(visitors_[i].fd) != 0 && hasLeft(visitors_[i])) {
        leave(visitors_[i]);
        visitors_.erase(visitors_.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    for (auto& room : rooms_) {
      if (room.second->getOutput() >= 0) {
        readRoom(*room.second);
      }
    }
    // Comes after the lookups in stirred: a new connection may get the number of one closed
    // earlier in this pass and would otherwise be taken for it.
    if (accepting && (waits[1].revents & POLLIN) != 0) {
      accept();
    }
    collectRooms();
  }
}

// Empties the pipe, so that bytes already handled do not wake the next wait. SIGCHLD needs no case
// of its own: waking the loop is enough, as collectRooms() runs at the end of the pass.
void Arcade::takeSignals(bool& stopping) {
  char signals[64];
  for (ssize_t got; (got = read(wake_[0], signals, sizeof signals)) > 0;) {
    for (ssize_t i = 0; i < got; ++i) {
      const int number = static_cast<unsigned char>(signals[i]);
      if (number == SIGTERM || number == SIGINT) {
        log_.log("the arcade ends (%s)", number == SIGTERM ? "SIGTERM" : "SIGINT");
        stopping = true;
      }
    }
  }
}

void Arcade::accept() {
  // Both limits are checked each time round, since every accepted peer adds to the list.
  for (int taken = 0; taken < kAcceptsPerPass && static_cast<int>(peers_.size()) < kPeersMax; ++taken) {
    const int fd = accept4(listener_->getDescriptor(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      return;
    }
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // The kernel supplies these credentials for the connection; they are not something the peer
    // writes. Without them the user cannot be compared, so the peer is turned away.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials) {
      log_.log("refused a peer whose user cannot be told");
      ::close(fd);
      continue;
    }
    if (credentials.uid != geteuid()) {
      log_.log("refused a peer of user %u (process %d): not the arcade's user",
               static_cast<unsigned>(credentials.uid), static_cast<int>(credentials.pid));
      say(fd, VisitAnswer::refused("this arcade serves its own user only").format());
      ::close(fd);
      continue;
    }
    Peer peer;
    peer.fd = fd;
    peer.pid = static_cast<int>(credentials.pid);
    // The time runs from the accept and is not renewed by partial input, so a request sent byte by
    // byte gains nothing.
    peer.deadline = Clock::now() + std::chrono::milliseconds(kVisitRequestMilliseconds);
    peers_.push_back(std::move(peer));
  }
}

// Returns true when the peer is finished with, placed or refused or gone, and the caller must then
// erase it. False keeps it for a later pass, with any partial line saved in peer.line.
bool Arcade::readRequest(Peer& peer) {
  char bytes[kArcadeLineMax];
  for (;;) {
    const ssize_t got = recv(peer.fd, bytes, sizeof bytes, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    }
    if (got <= 0) {
      log_.log("a peer (process %d) left before it was answered", peer.pid);
      closeDescriptor(peer.fd);
      return true;
    }
    const std::string part(bytes, static_cast<size_t>(got));
    const size_t feed = part.find('\n');
    // Without a line feed, feed is npos and the whole part is taken; otherwise the feed and what
    // follows it stay out of the line.
    peer.line += part.substr(0, feed);
    // A size equal to the limit is refused too, so a line and its feed together fit in
    // kArcadeLineMax bytes.
    if (static_cast<int>(peer.line.size()) >= kArcadeLineMax) {
      refuse(peer, "the request is too long", "too long");
      return true;
    }
    if (feed != std::string::npos) {
      // For "abc\nx" the feed is at 3 and the size is 5, so 4 < 5 finds the extra byte; for
      // "abc\n" 4 < 4 does not.
      if (feed + 1 < part.size()) {
        // A visit sends its line and waits: more before the answer is no visit.
        refuse(peer, "the request is not a visit", "more after the request");
        return true;
      }
      const bool done = answer(peer);
      // The same peer may send a name next, and that line must start empty.
      peer.line.clear();
      return done;
    }
  }
  if (peer.deadline <= Clock::now()) {
    switch (peer.stage) {
      case Peer::Stage::REQUEST:
        refuse(peer, "no request came in time", "no whole request in time");
        return true;
      case Peer::Stage::NAMING:
        refuse(peer, "no name came in time", "no name in time");
        return true;
      case Peer::Stage::LOOKUP:
      case Peer::Stage::CLAIM:
        log_.log("the board did not answer in time: process %d plays without a name", peer.pid);
        place(peer);
        return true;
    }
  }
  return false;
}

// Closes the connection but leaves the peer in the list; removing it is up to the caller. The peer
// is sent text, while why goes to the log only.
void Arcade::refuse(Peer& peer, const std::string& text, const char* why) {
  log_.log("refused process %d: %s", peer.pid, why);
  say(peer.fd, VisitAnswer::refused(text).format());
  closeDescriptor(peer.fd);
}

// Takes one whole line according to the peer's stage. False means that a question is now with the
// board and a fresh deadline runs; the reply is picked up by takeBoard().
bool Arcade::answer(Peer& peer) {
  switch (peer.stage) {
    case Peer::Stage::REQUEST: {
      const std::optional<VisitRequest> request = VisitRequest::parse(peer.line);
      if (!request) {
        refuse(peer, "the request is not a visit", "not a visit");
        return true;
      }
      peer.fingerprint = request->getFingerprint();
      peer.term = request->getTerm();
      if (board_.away()) {
        // No name to wait for: the visit plays on without one.
        place(peer);
        return true;
      }
      peer.stage = Peer::Stage::LOOKUP;
      peer.asked = board_.nameOf(peer.fingerprint);
      peer.deadline = Clock::now() + std::chrono::milliseconds(kBoardAnswerMilliseconds);
      return false;
    }
    case Peer::Stage::NAMING: {
      const std::optional<std::string> name = parseNameLine(peer.line);
      if (!name) {
        refuse(peer, "a name is 1 to 12 letters, digits, - or _", "not a name");
        return true;
      }
      peer.stage = Peer::Stage::CLAIM;
      peer.name = *name;
      peer.asked = board_.claim(peer.fingerprint, *name);
      peer.deadline = Clock::now() + std::chrono::milliseconds(kBoardAnswerMilliseconds);
      return false;
    }
    case Peer::Stage::LOOKUP:
    case Peer::Stage::CLAIM:
      break;
  }
  // A visit waits for its answer before it says more.
  refuse(peer, "the request is not a visit", "more before the answer");
  return true;
}

// Replies find their way back by request number: to a room through recordsOf_ or standingsOf_, to
// a peer through its asked field. NAME and CLAIM replies move the peer on: an unknown key leads to
// naming, a taken name to naming again, and the rest, apart from a refused claim, to a place.
void Arcade::takeBoard() {
  for (const BoardReply& reply : board_.poll()) {
    if (reply.kind == BoardReply::Kind::AWAY) {
      log_.log("the board is away (%s): visits play without names, and matches wait to be recorded",
               shownOnOneLine(reply.reason).c_str());
      boardAway_ = true;
      tellRooms("board away");
      continue;
    }
    if (reply.kind == BoardReply::Kind::BACK) {
      log_.log("the board answers again");
      boardAway_ = false;
      tellRooms("board back");
      continue;
    }
    if (reply.kind == BoardReply::Kind::RECORD) {
      const auto room = recordsOf_.find(reply.request);
      if (reply.status != BoardStatus::OK) {
        log_.log("a match was not recorded: %s", shownOnOneLine(reply.reason).c_str());
      } else if (room != recordsOf_.end()) {
        // Asked only now, after the board has taken the match, so that the room is sent standings
        // that can reflect it.
        askStandings(room->second);
      }
      if (room != recordsOf_.end()) {
        recordsOf_.erase(room);
      }
      continue;
    }
    if (reply.kind == BoardReply::Kind::STANDINGS) {
      sendStandings(reply);
      continue;
    }
    // A peer holds the number of its latest question only, so a late reply to an earlier one
    // matches nobody and is dropped.
    const auto waiting = std::find_if(peers_.begin(), peers_.end(),
                                      [&reply](const Peer& peer) { return peer.asked == reply.request; });
    if (waiting == peers_.end() || waiting->fd < 0) {
      continue;
    }
    Peer& peer = *waiting;
    bool done = false;
    if (reply.kind == BoardReply::Kind::NAME && peer.stage == Peer::Stage::LOOKUP) {
      if (reply.status == BoardStatus::UNKNOWN) {
        peer.stage = Peer::Stage::NAMING;
        peer.deadline = Clock::now() + std::chrono::milliseconds(kNamingMilliseconds);
        say(peer.fd, VisitAnswer::askName(false).format());
      } else {
        peer.name = reply.status == BoardStatus::OK ? reply.name : std::string();
        place(peer);
        done = true;
      }
    } else if (reply.kind == BoardReply::Kind::CLAIM && peer.stage == Peer::Stage::CLAIM) {
      if (reply.status == BoardStatus::TAKEN) {
        peer.stage = Peer::Stage::NAMING;
        peer.deadline = Clock::now() + std::chrono::milliseconds(kNamingMilliseconds);
        say(peer.fd, VisitAnswer::askName(true).format());
      } else if (reply.status == BoardStatus::REFUSED) {
        // The key took another name meanwhile, through a visit elsewhere: that one.
        peer.stage = Peer::Stage::LOOKUP;
        peer.asked = board_.nameOf(peer.fingerprint);
        peer.deadline = Clock::now() + std::chrono::milliseconds(kBoardAnswerMilliseconds);
      } else {
        if (reply.status == BoardStatus::OK) {
          log_.log("process %d named its key %s", peer.pid, peer.name.c_str());
        } else {
          peer.name.clear();
        }
        place(peer);
        done = true;
      }
    }
    if (done) {
      // The iterator is still good here, because place() does not change peers_.
      peers_.erase(waiting);
    }
  }
}

// Ends the peer's life either way: it is refused and closed, or its connection passes to a new
// visitor. The caller then erases the peer.
void Arcade::place(Peer& peer) {
  const ArcadePlacing::Placed placed = placing_.place(peer.fingerprint);
  if (placed.outcome != ArcadePlacing::Outcome::PLACED && placed.outcome != ArcadePlacing::Outcome::NEW_ROOM) {
    log_.log("refused a visit of %s (process %d): %s", peer.fingerprint.c_str(), peer.pid,
             refusalFor(placed.outcome));
    say(peer.fd, VisitAnswer::refused(refusalFor(placed.outcome)).format());
    closeDescriptor(peer.fd);
    return;
  }
  // The seat was taken before the room's process exists, so a failed start has to give back both
  // the seat and the room number.
  if (placed.outcome == ArcadePlacing::Outcome::NEW_ROOM && !startRoom(placed.room)) {
    placing_.leave(placed.tag);
    placing_.remove(placed.room);
    say(peer.fd, VisitAnswer::refused("the arcade cannot open a room now").format());
    closeDescriptor(peer.fd);
    return;
  }
  // at() throws for a room that is not running. collectRooms() therefore closes a number in
  // placing_ in the same step that takes the room out of rooms_.
  ArcadeRoom& room = *rooms_.at(placed.room);
  // The name goes first, so that the room has it when the visitor's terminal arrives.
  if (!peer.name.empty()) {
    room.send("name " + placed.tag + " " + peer.name);
  }
  // boardAway_ records what the running rooms have been told, which may lag behind board_.away().
  // News not yet taken from the board will reach this room too, through tellRooms().
  if (placed.outcome == ArcadePlacing::Outcome::NEW_ROOM && boardAway_) {
    room.send("board away");
  }
  say(peer.fd, VisitAnswer::placed(placed.room, room.getSocket(), placed.tag, placed.spectator).format());
  // The type is a plain name, the fingerprint base64 (VisitRequest::parse) and the name
  // of the board's rules.
  log_.log("visit %s of %s (process %d, TERM %s%s%s) %s room %d", placed.tag.c_str(), peer.fingerprint.c_str(),
           peer.pid, peer.term.c_str(), peer.name.empty() ? "" : ", name ", peer.name.c_str(),
           placed.spectator ? "watches" : "plays in", placed.room);
  Visitor visitor;
  visitor.fd = peer.fd;
  visitor.pid = peer.pid;
  visitor.tag = placed.tag;
  visitor.fingerprint = peer.fingerprint;
  visitors_.push_back(std::move(visitor));
  // The visitor owns the descriptor now; left in the peer as well, it could be closed twice. It is
  // added before the standings are asked for, so that they include it.
  peer.fd = -1;
  if (!board_.away()) {
    askStandings(placed.room);
  }
}

// Reads and drops one chunk. A result of 0 or a real error means that the visitor has gone;
// anything else needs the second look below.
bool Arcade::hasLeft(Visitor& visitor) {
  char bytes[kVisitorBytes];
  const ssize_t got = recv(visitor.fd, bytes, sizeof bytes, MSG_DONTWAIT);
  if (got > 0 || (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))) {
    // Bytes may be waiting ahead of the close, so a successful read does not prove that the
    // visitor is still there. POLLRDHUP shows the close without reading the rest first.
    pollfd entry{visitor.fd, POLLRDHUP, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
  }
  return true;
}

void Arcade::leave(Visitor& visitor) {
  // Asked before placing_.leave() below, while the tag still has its room.
  const int room = placing_.roomOf(visitor.tag);
  if (room != 0) {
    log_.log("visit %s left room %d", visitor.tag.c_str(), room);
  } else {
    log_.log("visit %s left its room, which had ended", visitor.tag.c_str());
  }
  closeDescriptor(visitor.fd);
  // A number other than 0 names a room that this visit has emptied, which is then told to end.
  if (const int emptied = placing_.leave(visitor.tag); emptied != 0) {
    endRoom(emptied);
  } else if (room != 0 && rooms_.count(room) == 0 && placing_.players(room) + placing_.watchers(room) == 0) {
    // The last visitor of a room that ended by itself: its number is free again.
    placing_.remove(room);
  }
}

// Takes the whole lines a room has written and acts on the two kinds it knows.
void Arcade::readRoom(ArcadeRoom& room) {
  for (const std::string& line : room.readLines()) {
    if (line.compare(0, 6, "match ") == 0) {
      readMatch(room, line);
      continue;
    }
    const std::string watching = "watching ";
    if (line.compare(0, watching.size(), watching) != 0) {
      continue;  // a line of a later room, for a later arcade
    }
    const std::string tag = line.substr(watching.size());
    // The room check comes first, so a room can change the seat of its own visitors only.
    if (placing_.roomOf(tag) == room.getNumber() && placing_.watching(tag)) {
      log_.log("visit %s watches room %d now: its seat is free", tag.c_str(), room.getNumber());
    }
  }
}

// "match TAG=OUTCOME ...", an outcome of win, loss or draw for each visitor seated in
// the match's last moment. Only tags of this room's own visitors count; a line that
// breaks the rules of a match is left to the board to refuse.
void Arcade::readMatch(ArcadeRoom& room, const std::string& line) {
  MatchRecord match;
  size_t at = line.find(' ');
  // For "match a=win b=loss" at starts at 5 and the first word is "a=win"; the next space, at 11,
  // leads to "b=loss", after which at is npos. Reading stops at one seat more than kMostSeats,
  // which bounds a long line and still shows the board that there were too many.
  while (at != std::string::npos && match.seats.size() <= Board::kMostSeats) {
    const size_t end = line.find(' ', at + 1);
    const std::string word = line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    at = end;
    const size_t equals = word.find('=');
    if (equals == std::string::npos) {
      continue;
    }
    const std::string tag = word.substr(0, equals);
    const std::string outcome = word.substr(equals + 1);
    const auto visitor = std::find_if(visitors_.begin(), visitors_.end(),
                                      [&tag](const Visitor& each) { return each.tag == tag; });
    if (visitor == visitors_.end() || placing_.roomOf(tag) != room.getNumber()) {
      continue;
    }
    MatchRecord::Seat seat;
    seat.fingerprint = visitor->fingerprint;
    seat.outcome = outcome == "win" ? MatchOutcome::WIN : outcome == "draw" ? MatchOutcome::DRAW : MatchOutcome::LOSS;
    match.seats.push_back(seat);
  }
  if (match.seats.empty()) {
    return;
  }
  log_.log("room %d finished a match of %zu visitors; it goes on the board", room.getNumber(), match.seats.size());
  // Remembers which room to refresh when the board confirms this request.
  recordsOf_[board_.record(match)] = room.getNumber();
}

// Tags and fingerprints are collected in the same order, which is what lets sendStandings() pair
// them by index.
void Arcade::askStandings(int room) {
  Standings standings;
  standings.room = room;
  std::vector<std::string> fingerprints;
  for (const Visitor& visitor : visitors_) {
    if (placing_.roomOf(visitor.tag) == room) {
      standings.tags.push_back(visitor.tag);
      fingerprints.push_back(visitor.fingerprint);
    }
  }
  // The tags are kept with the request, since visitors may come or go before the reply.
  standingsOf_[board_.standings(kBoardTop, fingerprints)] = std::move(standings);
}

// "top RANK:NAME:WINS ..." and a line "rank TAG N" for each visitor asked of: the names
// keep to the board's rules, so that no word breaks the line.
void Arcade::sendStandings(const BoardReply& reply) {
  const auto asked = standingsOf_.find(reply.request);
  if (asked == standingsOf_.end()) {
    return;
  }
  // Copied because the erase destroys the entry. Erasing before the checks below means that a
  // failed reply, or one for a room that has ended, leaves nothing behind.
  const Standings standings = asked->second;
  standingsOf_.erase(asked);
  const auto room = rooms_.find(standings.room);
  if (reply.status != BoardStatus::OK || room == rooms_.end()) {
    return;
  }
  std::string top = "top";
  for (const BoardEntry& entry : reply.top) {
    if (boardNames::valid(entry.name)) {
      // An entry of rank 1, name zed and 7 wins adds " 1:zed:7". With no entries the line is "top"
      // alone.
      top += " " + std::to_string(entry.rank) + ":" + entry.name + ":" + std::to_string(entry.wins);
    }
  }
  room->second->send(top);
  for (size_t i = 0; i < standings.tags.size() && i < reply.standings.size(); ++i) {
    room->second->send("rank " + standings.tags[i] + " " + std::to_string(reply.standings[i].rank));
  }
}

void Arcade::tellRooms(const std::string& line) {
  for (auto& room : rooms_) {
    room.second->send(line);
  }
}

// Room 3, for example, gets the folder rooms/3 under the working directory and the socket room-3
// in the socket folder. The room enters rooms_ only once it has started, so after a failure there
// is nothing there to undo.
bool Arcade::startRoom(int number) {
  const std::string folder = "rooms/" + std::to_string(number);
  if (mkdir("rooms", 0700) != 0 && errno != EEXIST) {
    log_.log("cannot make the folder rooms: %s", std::strerror(errno));
    return false;
  }
  auto room = std::make_unique<ArcadeRoom>(number, socketFolder_ + "/room-" + std::to_string(number), folder);
  if (!room->start(program_, pictures_)) {
    log_.log("cannot start room %d: %s", number, shownOnOneLine(room->getError()).c_str());
    return false;
  }
  log_.log("room %d starts (process %d)", number, static_cast<int>(room->getPid()));
  rooms_[number] = std::move(room);
  return true;
}

// Does not wait: the room is asked to end, and collectRooms() later reaps it or kills it at the
// deadline. A room already ending is skipped, which keeps its first deadline from being pushed
// back.
void Arcade::endRoom(int number) {
  const auto room = rooms_.find(number);
  if (room == rooms_.end() || room->second->isEnding()) {
    return;
  }
  log_.log("room %d has no visitor left and ends", number);
  room->second->end();
  ending_[number] = Clock::now() + std::chrono::milliseconds(kRoomEndMilliseconds);
}

// Handles rooms that ended by themselves and rooms told to end alike.
void Arcade::collectRooms() {
  for (auto room = rooms_.begin(); room != rooms_.end();) {
    const int number = room->first;
    int status = 0;
    if (room->second->reap(status)) {
      log_.log("room %d ended %s", number, ending(status).c_str());
      // A room that ended by itself keeps its number while its visitors are still
      // counted: they leave once their terminals are back.
      placing_.close(number);
      if (placing_.players(number) + placing_.watchers(number) == 0) {
        placing_.remove(number);
      } else {
        log_.log("room %d ended before its visitors left: it takes nobody new", number);
      }
      ending_.erase(number);
      room = rooms_.erase(room);
      continue;
    }
    // Dropping the deadline makes this a single kill. The room stays in rooms_ until a later pass
    // reaps it.
    if (const auto deadline = ending_.find(number); deadline != ending_.end() && deadline->second <= Clock::now()) {
      log_.log("room %d did not end in time and is killed", number);
      room->second->kill();
      ending_.erase(deadline);
    }
    ++room;
  }
}

// All rooms are told to end before the first wait, so their endings overlap: three rooms that need
// two seconds each take about two in all, not six.
void Arcade::shutDown() {
  for (auto& room : rooms_) {
    room.second->end();
  }
  // Every room gives its terminals back at once; the arcade waits for the slowest.
  for (auto& room : rooms_) {
    const int status = room.second->wait(kRoomEndMilliseconds);
    log_.log("room %d ended %s", room.first, ending(status).c_str());
  }
  rooms_.clear();
  // The connections close only after the rooms have been waited for, so a visitor does not see the
  // arcade go while its room is still ending.
  for (Peer& peer : peers_) {
    closeDescriptor(peer.fd);
  }
  peers_.clear();
  for (Visitor& visitor : visitors_) {
    closeDescriptor(visitor.fd);
  }
  visitors_.clear();
  listener_.reset();
  log_.log("the arcade has closed");
}

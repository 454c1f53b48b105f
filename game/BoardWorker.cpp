/*
 * Carries calls of a Board from the game's thread to a worker thread and brings the results back.
 * A public call fills a Request, which ask() numbers and queues; run() takes it off the queue,
 * handle() makes the board call with the mutex released, and deliver() queues the reply for
 * poll(). The mutex guards the two queues and the flags beside them, while the kept records, the
 * retry time and the reason are touched by the worker thread alone and need no lock.
 */
#include "BoardWorker.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

using Clock = std::chrono::steady_clock;

struct BoardWorker::Request {
  BoardReply::Kind kind = BoardReply::Kind::NAME;
  unsigned long number = 0;
  std::string fingerprint;
  std::string name;
  MatchRecord match;
  int count = 0;
  std::vector<std::string> fingerprints;
};

struct BoardWorker::State {
  State(std::unique_ptr<Board> b, const Settings& s) : board(std::move(b)), settings(s) {}

  // Shared with the caller, under the mutex.
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable ended;
  std::deque<Request> incoming;
  std::vector<BoardReply> replies;
  unsigned long lastNumber = 0;
  bool stopping = false;
  bool finished = false;
  // Atomic because away() reads it on the caller's thread without the mutex.
  std::atomic<bool> away{false};

  // The worker's own.
  const std::unique_ptr<Board> board;
  const Settings settings;
  std::deque<Request> kept;
  Clock::time_point retryAt;
  std::string reason;

  void deliver(BoardReply reply) {
    const std::lock_guard<std::mutex> lock(mutex);
    replies.push_back(std::move(reply));
  }

  BoardReply replyTo(const Request& request, BoardStatus status) const {
    BoardReply reply;
    reply.kind = request.kind;
    reply.request = request.number;
    reply.status = status;
    reply.fingerprint = request.fingerprint;
    reply.name = request.name;
    if (status == BoardStatus::AWAY || status == BoardStatus::REFUSED) {
      reply.reason = status == BoardStatus::AWAY ? reason : board->reason();
    }
    return reply;
  }

  // Notes the result of a call of the board; true when the board answered.
  bool answered(BoardStatus status) {
    if (status == BoardStatus::AWAY) {
      reason = board->reason();
      retryAt = Clock::now() + settings.retryAfter;
      // exchange() returns the old value, so only the change to away hands back a note: three
      // failures in a row give one AWAY note but move retryAt three times.
      if (!away.exchange(true)) {
        BoardReply note;
        note.kind = BoardReply::Kind::AWAY;
        note.status = BoardStatus::AWAY;
        note.reason = reason;
        deliver(note);
      }
      return false;
    }
    if (away.exchange(false)) {
      BoardReply note;
      note.kind = BoardReply::Kind::BACK;
      deliver(note);
    }
    return true;
  }

  bool mayTry() const { return !away || Clock::now() >= retryAt; }

  // Writes the kept records in order, until the board fails again.
  void writeKept() {
    while (!kept.empty()) {
      const BoardStatus status = board->record(kept.front().match);
      // A record leaves the queue only once the board has answered, so a failure keeps it at the
      // front for the next try. A refused record counts as answered and leaves with its reply, so
      // it cannot hold up those behind it.
      if (!answered(status)) {
        return;
      }
      deliver(replyTo(kept.front(), status));
      kept.pop_front();
    }
  }

  void keep(Request request) {
    // With mostKept 1000 and 1000 waiting, the front one goes and the new one joins the end, so
    // 1000 remain. The empty check protects front() when mostKept is 0; one record is then still
    // kept.
    if (kept.size() >= settings.mostKept && !kept.empty()) {
      BoardReply dropped = replyTo(kept.front(), BoardStatus::AWAY);
      dropped.reason = "not recorded: the board was away too long (" + reason + ")";
      deliver(dropped);
      kept.pop_front();
    }
    kept.push_back(std::move(request));
  }

  void handle(Request request) {
    // Kept records go first, so that a later request finds them written. If that fails, answered()
    // has moved retryAt on, and mayTry() below normally turns the request away without another
    // call.
    if (!kept.empty() && mayTry()) {
      writeKept();
    }
    if (request.kind == BoardReply::Kind::RECORD) {
      // A record waits behind those kept before it.
      if (!kept.empty() || !mayTry()) {
        keep(std::move(request));
        return;
      }
      const BoardStatus status = board->record(request.match);
      if (!answered(status)) {
        keep(std::move(request));
        return;
      }
      deliver(replyTo(request, status));
      return;
    }
    if (!mayTry()) {
      deliver(replyTo(request, BoardStatus::AWAY));
      return;
    }
    BoardReply reply = replyTo(request, BoardStatus::OK);
    BoardStatus status = BoardStatus::OK;
    switch (request.kind) {
      case BoardReply::Kind::NAME:
        status = board->nameOf(request.fingerprint, reply.name);
        break;
      case BoardReply::Kind::CLAIM:
        status = board->claim(request.fingerprint, request.name);
        break;
      case BoardReply::Kind::FORGET:
        status = board->forget(request.name);
        break;
      case BoardReply::Kind::STANDINGS:
        status = board->top(request.count, reply.top);
        for (size_t i = 0; i < request.fingerprints.size() && status != BoardStatus::AWAY; ++i) {
          BoardEntry entry;
          const BoardStatus own = board->standing(request.fingerprints[i], entry);
          // An AWAY for one key ends the loop and becomes the status of the whole reply; another
          // result for a key leaves the status of top() standing. Each key tried adds an entry, so
          // standings[i] belongs to fingerprints[i].
          status = own == BoardStatus::AWAY ? own : status;
          reply.standings.push_back(entry);
        }
        break;
      default:
        break;
    }
    // Comes before replyTo(), which reads the reason stored here, and puts an AWAY or BACK note
    // ahead of the request's own reply.
    answered(status);
    const BoardReply done = replyTo(request, status);
    reply.status = done.status;
    reply.reason = done.reason;
    if (status == BoardStatus::AWAY) {
      reply.top.clear();
      reply.standings.clear();
    }
    deliver(reply);
  }

  void run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      while (incoming.empty() && !stopping) {
        // Only kept records give the worker a reason to wake by itself. The loop tests again after
        // each wake-up, since a condition variable may wake with nothing queued.
        if (kept.empty()) {
          wake.wait(lock);
        } else if (wake.wait_until(lock, retryAt) == std::cv_status::timeout) {
          break;
        }
      }
      if (incoming.empty()) {
        // The kept records' time has come, or the worker is to end: either way it
        // writes them, when the board may be tried.
        lock.unlock();
        // Stopping tries the board even before retryAt, as the worker is about to end.
        if (!kept.empty() && (mayTry() || stopping)) {
          writeKept();
        }
        lock.lock();
        if (stopping && incoming.empty()) {
          break;
        }
        continue;
      }
      Request request = std::move(incoming.front());
      incoming.pop_front();
      lock.unlock();
      handle(std::move(request));
      lock.lock();
    }
    finished = true;
    ended.notify_all();
  }
};

BoardWorker::BoardWorker(std::unique_ptr<Board> board) : BoardWorker(std::move(board), Settings()) {}

// where_ is declared before state_ and so is set first: the board has to be asked before std::move
// hands it to the State.
BoardWorker::BoardWorker(std::unique_ptr<Board> board, const Settings& settings)
    : where_(board->where()), state_(std::make_shared<State>(std::move(board), settings)) {
  // The thread shares the state, so that a thread left to finish on its own still has it.
  std::shared_ptr<State> state = state_;
  thread_ = std::thread([state] { state->run(); });
}

BoardWorker::~BoardWorker() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->stopping = true;
  state_->wake.notify_all();
  // The wait releases the mutex, which the worker needs to set finished. A join then waits only
  // for the thread's last steps; a detached thread holds the State, and the Board in it, through
  // its own shared_ptr until run() returns.
  const bool finished = state_->ended.wait_for(lock, state_->settings.finishWithin, [this] { return state_->finished; });
  lock.unlock();
  if (finished) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

unsigned long BoardWorker::ask(Request request) {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  // Numbering and queueing share one lock, so the numbers follow the order of the queue, starting
  // from 1.
  request.number = ++state_->lastNumber;
  const unsigned long number = request.number;
  state_->incoming.push_back(std::move(request));
  state_->wake.notify_one();
  return number;
}

unsigned long BoardWorker::nameOf(const std::string& fingerprint) {
  Request request;
  request.kind = BoardReply::Kind::NAME;
  request.fingerprint = fingerprint;
  return ask(std::move(request));
}

unsigned long BoardWorker::claim(const std::string& fingerprint, const std::string& name) {
  Request request;
  request.kind = BoardReply::Kind::CLAIM;
  request.fingerprint = fingerprint;
  request.name = name;
  return ask(std::move(request));
}

unsigned long BoardWorker::record(const MatchRecord& match) {
  Request request;
  request.kind = BoardReply::Kind::RECORD;
  request.match = match;
  return ask(std::move(request));
}

unsigned long BoardWorker::standings(int count, const std::vector<std::string>& fingerprints) {
  Request request;
  request.kind = BoardReply::Kind::STANDINGS;
  request.count = count;
  request.fingerprints = fingerprints;
  return ask(std::move(request));
}

unsigned long BoardWorker::forget(const std::string& name) {
  Request request;
  request.kind = BoardReply::Kind::FORGET;
  request.name = name;
  return ask(std::move(request));
}

std::vector<BoardReply> BoardWorker::poll() {
  std::vector<BoardReply> replies;
  const std::lock_guard<std::mutex> lock(state_->mutex);
  replies.swap(state_->replies);
  return replies;
}

bool BoardWorker::away() const { return state_->away; }

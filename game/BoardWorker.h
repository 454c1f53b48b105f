#ifndef QUAZOR_BOARDWORKER_H
#define QUAZOR_BOARDWORKER_H

// The board off the step's path: a thread of its own makes every call of the board, one
// request at a time in the order asked, and hands back a BoardReply for each, which the
// game collects with poll() once a step. Asking and polling only take a lock that the
// thread holds to move a request or a reply, never during a call of the database, so a
// slow or dead database never holds up the caller.
//
// When a call finds the board away, the worker hands back one AWAY reply with the
// reason (for the log line and the screen's line), and then answers every request but a
// record AWAY at once, without trying, until retryAfter has passed; the next request
// after that tries again, and the first call that works hands back BACK. Records are
// never answered AWAY while they can wait: they are kept, in order, and written once the
// board answers again (the worker tries by itself every retryAfter); only when more
// than mostKept are waiting is the oldest dropped, with an AWAY reply of its own.
//
// The Board's calls are made on the worker's thread only, from the first request on.

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Board.h"
#include "BoardReply.h"

class BoardWorker {
 public:
  struct Settings {
    std::chrono::milliseconds retryAfter{10000};
    size_t mostKept = 1000;
    // How long the destructor waits for the thread to write what is kept and end; after
    // that, the thread is left to finish on its own.
    std::chrono::milliseconds finishWithin{2000};
  };

  explicit BoardWorker(std::unique_ptr<Board> board);
  BoardWorker(std::unique_ptr<Board> board, const Settings& settings);
  ~BoardWorker();
  BoardWorker(const BoardWorker&) = delete;
  BoardWorker& operator=(const BoardWorker&) = delete;

  // Each returns the number of the request, which its reply carries.
  unsigned long nameOf(const std::string& fingerprint);
  unsigned long claim(const std::string& fingerprint, const std::string& name);
  unsigned long record(const MatchRecord& match);
  // The top count, and the standing of each key given (a visitor's own rank).
  unsigned long standings(int count, const std::vector<std::string>& fingerprints);
  unsigned long forget(const std::string& name);

  // The replies that came since the last poll, in the order they came. Never waits.
  std::vector<BoardReply> poll();
  // Whether the last call of the board found it away.
  bool away() const;
  // Where the board is kept, as Board::where() says it.
  const std::string& where() const { return where_; }

 private:
  struct Request;
  struct State;
  unsigned long ask(Request request);

  std::string where_;
  std::shared_ptr<State> state_;
  std::thread thread_;
};

#endif

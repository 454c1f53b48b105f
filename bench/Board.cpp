// Board benchmark. Records match results as the arcade does when its matches end, four
// seated visitors each, and reports what a match costs the board: in SQLite (a file in a
// scratch folder, WAL, synchronous NORMAL, as the arcade keeps it) and in PostgreSQL (a
// server of its own, started as the tests start theirs but with fsync on, on
// 127.0.0.1). The visitors have names first; each match seats four of them, chosen by a
// fixed sequence, with one winner, a computer bike's win or, one time in five, a draw.
//
// Printed for each back end:
// - the records: the whole time, matches a second, and the mean, median, 99th
//   percentile and slowest record in ms (a record is one transaction of four updates,
//   timed as the worker's thread makes it);
// - what the game-over screen asks: the top 10 and the rank of the four seated
//   visitors, in ms, once the board is full;
// - what the game's step pays: BoardWorker::record() and poll(), in microseconds, while
//   the worker writes those records on its own thread.
//
// Usage: board [MATCHES [VISITORS]]   (10000 matches of 400 visitors by default)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "Board.h"
#include "BoardWorker.h"
#include "Measure.h"
#include "PostgresBoard.h"
#include "PostgresServer.h"
#include "SqliteBoard.h"

namespace {

std::string key(int number) {
  const std::string digits = std::to_string(number);
  return "SHA256:" + std::string(43 - digits.size(), 'B') + digits;
}

// The matches, the same for both back ends.
std::vector<MatchRecord> matchesOf(int count, int visitors) {
  std::vector<MatchRecord> matches;
  unsigned long state = 12345;
  const auto next = [&state](int below) {
    state = state * 6364136223846793005UL + 1442695040888963407UL;
    return static_cast<int>((state >> 33) % static_cast<unsigned long>(below));
  };
  for (int m = 0; m < count; ++m) {
    MatchRecord match;
    while (match.seats.size() < 4) {
      const std::string fingerprint = key(1 + next(visitors));
      bool seated = false;
      for (const MatchRecord::Seat& seat : match.seats) {
        seated = seated || seat.fingerprint == fingerprint;
      }
      if (!seated) {
        match.seats.push_back({fingerprint, MatchOutcome::LOSS});
      }
    }
    const int result = next(10);
    if (result < 2) {
      for (MatchRecord::Seat& seat : match.seats) {
        seat.outcome = MatchOutcome::DRAW;
      }
    } else if (result < 8) {
      match.seats[static_cast<size_t>(next(4))].outcome = MatchOutcome::WIN;
    }
    matches.push_back(match);
  }
  return matches;
}

struct Figures {
  bool done = false;
  double totalS = 0;
  std::vector<double> recordMs;
  std::vector<double> readMs;
  std::vector<double> askUs;
  std::vector<double> pollUs;
};

double mean(const std::vector<double>& values) {
  double sum = 0;
  for (const double value : values) {
    sum += value;
  }
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

double slowest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

Figures measure(const std::function<std::unique_ptr<Board>()>& open, const std::vector<MatchRecord>& matches,
                int visitors) {
  Figures figures;
  const std::unique_ptr<Board> board = open();
  for (int v = 1; v <= visitors; ++v) {
    if (board->claim(key(v), "v" + std::to_string(v)) != BoardStatus::OK) {
      std::fprintf(stderr, "board: cannot name the visitors: %s\n", board->reason().c_str());
      return figures;
    }
  }
  const long long start = bench::nowNs();
  for (const MatchRecord& match : matches) {
    const long long before = bench::nowNs();
    if (board->record(match) != BoardStatus::OK) {
      std::fprintf(stderr, "board: a record failed: %s\n", board->reason().c_str());
      return figures;
    }
    figures.recordMs.push_back(static_cast<double>(bench::nowNs() - before) / 1e6);
  }
  figures.totalS = static_cast<double>(bench::nowNs() - start) / 1e9;
  for (size_t i = 0; i < 200; ++i) {
    const MatchRecord& match = matches[i];
    const long long before = bench::nowNs();
    std::vector<BoardEntry> top;
    bool read = board->top(10, top) == BoardStatus::OK;
    for (const MatchRecord::Seat& seat : match.seats) {
      BoardEntry entry;
      read = read && board->standing(seat.fingerprint, entry) == BoardStatus::OK;
    }
    if (!read) {
      std::fprintf(stderr, "board: a read failed: %s\n", board->reason().c_str());
      return figures;
    }
    figures.readMs.push_back(static_cast<double>(bench::nowNs() - before) / 1e6);
  }
  // The same matches again through a worker, as the game hands them over: the step's
  // side only.
  {
    BoardWorker worker(open());
    size_t replies = 0;
    for (const MatchRecord& match : matches) {
      long long before = bench::nowNs();
      worker.record(match);
      figures.askUs.push_back(static_cast<double>(bench::nowNs() - before) / 1e3);
      before = bench::nowNs();
      replies += worker.poll().size();
      figures.pollUs.push_back(static_cast<double>(bench::nowNs() - before) / 1e3);
    }
    while (replies < matches.size()) {
      usleep(1000);
      replies += worker.poll().size();
    }
  }
  figures.done = true;
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int visitors = argc > 2 ? std::atoi(argv[2]) : 400;
  if (count < 200 || visitors < 4) {
    std::fprintf(stderr, "usage: board [MATCHES (200 or more) [VISITORS (4 or more)]]\n");
    return 2;
  }
  const std::vector<MatchRecord> matches = matchesOf(count, visitors);
  std::vector<std::pair<std::string, Figures>> rows;

  char scratch[] = "/tmp/quazor-bench-board-XXXXXX";
  if (mkdtemp(scratch) == nullptr) {
    std::fprintf(stderr, "board: no scratch folder\n");
    return 1;
  }
  const std::string file = std::string(scratch) + "/board.sqlite";
  rows.emplace_back("SQLite", measure([&file] { return std::make_unique<SqliteBoard>(file); }, matches, visitors));
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::remove((file + suffix).c_str());
  }
  rmdir(scratch);

  if (support::PostgresServer::programs().empty()) {
    std::fprintf(stderr, "board: the PostgreSQL server is not installed (package postgresql): SQLite only\n");
  } else {
    support::PostgresServer server(true);
    if (!server.running()) {
      std::fprintf(stderr, "board: no PostgreSQL server: %s\n", server.error().c_str());
    } else {
      const std::string url = server.url();
      rows.emplace_back("PostgreSQL", measure([&url] { return std::make_unique<PostgresBoard>(url); }, matches,
                                              visitors));
    }
  }

  std::printf("Records: %d matches of 4 seated visitors among %d, one transaction each\n\n", count, visitors);
  std::printf("| back end | matches | total s | matches/s | mean ms | median ms | p99 ms | slowest ms |\n");
  std::printf("|---|--:|--:|--:|--:|--:|--:|--:|\n");
  for (const auto& row : rows) {
    const Figures& f = row.second;
    if (!f.done) {
      std::printf("| %s | failed | | | | | | |\n", row.first.c_str());
      continue;
    }
    std::printf("| %s | %zu | %.2f | %.0f | %.3f | %.3f | %.3f | %.3f |\n", row.first.c_str(), f.recordMs.size(),
                f.totalS, static_cast<double>(f.recordMs.size()) / f.totalS, mean(f.recordMs),
                bench::percentile(f.recordMs, 0.5), bench::percentile(f.recordMs, 0.99), slowest(f.recordMs));
  }
  std::printf("\nThe game-over screen's reads (top 10 and 4 ranks) on the full board, and the step's side of the\n"
              "worker (record() and poll() while the worker writes):\n\n");
  std::printf("| back end | reads median ms | reads p99 ms | record() median us | record() p99 us | poll() median us "
              "| poll() p99 us |\n");
  std::printf("|---|--:|--:|--:|--:|--:|--:|\n");
  for (const auto& row : rows) {
    const Figures& f = row.second;
    if (!f.done) {
      continue;
    }
    std::printf("| %s | %.3f | %.3f | %.2f | %.2f | %.2f | %.2f |\n", row.first.c_str(),
                bench::percentile(f.readMs, 0.5), bench::percentile(f.readMs, 0.99), bench::percentile(f.askUs, 0.5),
                bench::percentile(f.askUs, 0.99), bench::percentile(f.pollUs, 0.5), bench::percentile(f.pollUs, 0.99));
  }
  return 0;
}

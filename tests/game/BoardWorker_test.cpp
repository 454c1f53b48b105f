// The worker between the game and the board: replies come by poll() in the order asked,
// the caller never waits for the database, and records wait out a board that is away.

#include "BoardWorker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "BoardFixture.h"

namespace {

using boardtest::key;
using Kind = BoardReply::Kind;

std::string path() { return harness::workDir() + "/board.sqlite"; }

BoardWorker::Settings quick() {
  BoardWorker::Settings settings;
  settings.retryAfter = std::chrono::milliseconds(100);
  settings.finishWithin = std::chrono::milliseconds(5000);
  return settings;
}

MatchRecord win(int winner, int loser) {
  MatchRecord record;
  record.seats = {{key(winner), MatchOutcome::WIN}, {key(loser), MatchOutcome::LOSS}};
  return record;
}

// Polls, as the game does once a step, until the replies gathered satisfy done; gives up
// after a minute (a worker that never answers fails the test, not the run).
std::vector<BoardReply> gather(BoardWorker& worker, const std::function<bool(const std::vector<BoardReply>&)>& done) {
  std::vector<BoardReply> replies;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done(replies) && std::chrono::steady_clock::now() < end) {
    for (BoardReply& reply : worker.poll()) {
      replies.push_back(std::move(reply));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return replies;
}

size_t count(const std::vector<BoardReply>& replies, Kind kind) {
  size_t n = 0;
  for (const BoardReply& reply : replies) {
    n += reply.kind == kind ? 1 : 0;
  }
  return n;
}

const BoardReply* find(const std::vector<BoardReply>& replies, unsigned long request) {
  for (const BoardReply& reply : replies) {
    if (reply.request == request) {
      return &reply;
    }
  }
  return nullptr;
}

std::function<bool(const std::vector<BoardReply>&)> answered(std::vector<unsigned long> requests) {
  return [requests](const std::vector<BoardReply>& replies) {
    for (const unsigned long request : requests) {
      if (find(replies, request) == nullptr) {
        return false;
      }
    }
    return true;
  };
}

TEST(BoardWorker, AnswersEachRequestThroughPollInTheOrderAsked) {
  BoardWorker worker(std::make_unique<SqliteBoard>(path()), quick());
  EXPECT_EQ(worker.where(), path());
  const unsigned long claim = worker.claim(key(1), "alice");
  const unsigned long taken = worker.claim(key(2), "ALICE");
  const unsigned long other = worker.claim(key(2), "bob");
  const unsigned long name = worker.nameOf(key(1));
  const unsigned long record = worker.record(win(2, 1));
  const unsigned long standings = worker.standings(10, {key(1), key(2), key(3)});
  const unsigned long forget = worker.forget("nobody");
  const std::vector<BoardReply> replies = gather(worker, answered({forget}));
  ASSERT_EQ(replies.size(), 7u);
  for (size_t i = 0; i + 1 < replies.size(); ++i) {
    EXPECT_LT(replies[i].request, replies[i + 1].request);
  }
  EXPECT_EQ(find(replies, claim)->status, BoardStatus::OK);
  EXPECT_EQ(find(replies, claim)->kind, Kind::CLAIM);
  EXPECT_EQ(find(replies, taken)->status, BoardStatus::TAKEN);
  EXPECT_EQ(find(replies, taken)->name, "ALICE");
  EXPECT_EQ(find(replies, taken)->fingerprint, key(2));
  EXPECT_EQ(find(replies, other)->status, BoardStatus::OK);
  EXPECT_EQ(find(replies, name)->name, "alice");
  EXPECT_EQ(find(replies, record)->status, BoardStatus::OK);
  const BoardReply& board = *find(replies, standings);
  ASSERT_EQ(board.top.size(), 2u);
  EXPECT_EQ(board.top[0].name, "bob");
  ASSERT_EQ(board.standings.size(), 3u);
  EXPECT_EQ(board.standings[0].rank, 2);
  EXPECT_EQ(board.standings[1].rank, 1);
  EXPECT_EQ(board.standings[2].rank, 0) << "a key without a name";
  EXPECT_EQ(find(replies, forget)->status, BoardStatus::UNKNOWN);
  EXPECT_FALSE(worker.away());
}

// A database that takes the connection and never answers (a server that hangs): the
// worker waits in its call, and the caller goes on asking and polling meanwhile.
TEST(BoardWorker, NeverHoldsUpTheCallerWhileTheDatabaseHangs) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string url =
      "postgresql://quazor@127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/quazor?connect_timeout=60";

  BoardWorker worker(std::make_unique<PostgresBoard>(url), quick());
  const unsigned long name = worker.nameOf(key(1));
  pollfd waiting = {listener, POLLIN, 0};
  ASSERT_EQ(::poll(&waiting, 1, 60000), 1) << "the worker never connected";
  const int connection = accept(listener, nullptr, nullptr);
  ASSERT_GE(connection, 0);
  // The worker is in its call now, and stays there until the connection closes.
  const unsigned long claim = worker.claim(key(1), "alice");
  const unsigned long record = worker.record(win(1, 2));
  const unsigned long standings = worker.standings(10, {key(1)});
  for (int step = 0; step < 20; ++step) {
    EXPECT_TRUE(worker.poll().empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(worker.away()) << "no call has failed yet";
  close(connection);
  close(listener);
  const std::vector<BoardReply> replies = gather(worker, answered({name, claim, standings}));
  ASSERT_NE(find(replies, name), nullptr);
  EXPECT_EQ(find(replies, name)->status, BoardStatus::AWAY);
  EXPECT_FALSE(find(replies, name)->reason.empty());
  EXPECT_EQ(find(replies, claim)->status, BoardStatus::AWAY);
  EXPECT_EQ(find(replies, standings)->status, BoardStatus::AWAY);
  EXPECT_TRUE(find(replies, standings)->top.empty());
  EXPECT_EQ(find(replies, record), nullptr) << "a record waits for the board";
  EXPECT_EQ(count(replies, Kind::AWAY), 1u);
  EXPECT_TRUE(worker.away());
}

// One note for the log however many calls fail; records wait and are written, in order,
// once the database answers again, by the worker alone.
TEST(BoardWorker, KeepsRecordsWhileTheDatabaseIsLockedAndWritesThemAfter) {
  {
    SqliteBoard board(path());
    ASSERT_EQ(board.claim(key(1), "alice"), BoardStatus::OK) << board.reason();
    ASSERT_EQ(board.claim(key(2), "bob"), BoardStatus::OK);
  }
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  BoardWorker worker(std::make_unique<SqliteBoard>(path()), quick());
  const unsigned long first = worker.record(win(1, 2));
  const unsigned long second = worker.record(win(1, 2));
  const unsigned long name = worker.nameOf(key(1));
  std::vector<BoardReply> replies = gather(worker, answered({name}));
  ASSERT_NE(find(replies, name), nullptr);
  EXPECT_EQ(find(replies, name)->status, BoardStatus::AWAY);
  EXPECT_EQ(find(replies, name)->reason, "database is locked");
  EXPECT_EQ(find(replies, first), nullptr);
  EXPECT_EQ(find(replies, second), nullptr);
  EXPECT_EQ(count(replies, Kind::AWAY), 1u);
  EXPECT_EQ(replies.front().kind, Kind::AWAY) << "the note comes before the replies it explains";

  sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  const std::vector<BoardReply> later =
      gather(worker, [](const std::vector<BoardReply>& r) { return count(r, Kind::RECORD) == 2; });
  ASSERT_EQ(count(later, Kind::RECORD), 2u);
  EXPECT_EQ(later.front().kind, Kind::BACK);
  EXPECT_EQ(find(later, first)->status, BoardStatus::OK);
  EXPECT_LT(find(later, first) - later.data(), find(later, second) - later.data());
  EXPECT_FALSE(worker.away());
  const unsigned long standings = worker.standings(1, {key(1)});
  const std::vector<BoardReply> board = gather(worker, answered({standings}));
  ASSERT_EQ(find(board, standings)->top.size(), 1u);
  EXPECT_EQ(find(board, standings)->top[0].wins, 2);
  EXPECT_EQ(find(board, standings)->top[0].bestRun, 2);
}

TEST(BoardWorker, DropsTheOldestRecordWhenTooManyWait) {
  std::ofstream(path()) << std::string(8192, 'x');
  BoardWorker::Settings settings = quick();
  settings.mostKept = 2;
  settings.retryAfter = std::chrono::hours(1);
  BoardWorker worker(std::make_unique<SqliteBoard>(path()), settings);
  const unsigned long first = worker.record(win(1, 2));
  worker.record(win(1, 2));
  const unsigned long third = worker.record(win(1, 2));
  const std::vector<BoardReply> replies = gather(worker, answered({first}));
  ASSERT_NE(find(replies, first), nullptr);
  EXPECT_EQ(find(replies, first)->status, BoardStatus::AWAY);
  EXPECT_EQ(find(replies, first)->reason.rfind("not recorded: the board was away too long", 0), 0u)
      << find(replies, first)->reason;
  EXPECT_EQ(find(replies, third), nullptr);
  EXPECT_EQ(count(replies, Kind::RECORD), 1u);
}

class BoardWorkerOnPostgres : public testing::Test {
 protected:
  void SetUp() override {
    if (support::PostgresServer::programs().empty()) {
      GTEST_SKIP() << "the PostgreSQL server is not installed (Debian package postgresql): no PostgreSQL test";
    }
  }
};

// The server stops in the middle of a run and comes back: the game was answered all
// along, and the matches played meanwhile are on the board afterwards.
TEST_F(BoardWorkerOnPostgres, AServerGoneMidRunIsWaitedOutAndTheMatchesAreKept) {
  support::PostgresServer server;
  ASSERT_TRUE(server.running()) << server.error();
  BoardWorker worker(std::make_unique<PostgresBoard>(server.url()), quick());
  EXPECT_EQ(worker.where().find(server.password()), std::string::npos) << worker.where();
  const unsigned long alice = worker.claim(key(1), "alice");
  const unsigned long bob = worker.claim(key(2), "bob");
  ASSERT_EQ(find(gather(worker, answered({alice, bob})), bob)->status, BoardStatus::OK);

  ASSERT_TRUE(server.stop()) << server.error();
  const unsigned long first = worker.record(win(1, 2));
  const unsigned long name = worker.nameOf(key(1));
  const unsigned long second = worker.record(win(2, 1));
  const std::vector<BoardReply> away = gather(worker, answered({name}));
  EXPECT_EQ(find(away, name)->status, BoardStatus::AWAY);
  EXPECT_EQ(find(away, name)->reason.find(server.password()), std::string::npos);
  EXPECT_EQ(count(away, Kind::AWAY), 1u);
  EXPECT_EQ(count(away, Kind::RECORD), 0u);

  ASSERT_TRUE(server.start()) << server.error();
  const std::vector<BoardReply> back = gather(worker, answered({first, second}));
  ASSERT_NE(find(back, second), nullptr);
  EXPECT_EQ(find(back, first)->status, BoardStatus::OK);
  EXPECT_EQ(find(back, second)->status, BoardStatus::OK);
  EXPECT_EQ(count(back, Kind::BACK), 1u);
  PostgresBoard board(server.url());
  BoardEntry entry;
  ASSERT_EQ(board.standing(key(1), entry), BoardStatus::OK) << board.reason();
  EXPECT_EQ(entry.matches, 2);
  EXPECT_EQ(entry.wins, 1);
}

}  // namespace

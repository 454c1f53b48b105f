// A board whose database fails: each call fails at once with the reason, nothing is half
// written, and the calls after the fault is gone work again, on the same board object.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "BoardFixture.h"

namespace {

using boardtest::key;

std::string path() { return harness::workDir() + "/board.sqlite"; }

// A second client that holds the write lock until it goes, as another room or a
// quazor --forget in the middle of its transaction would.
class Writer {
 public:
  Writer() {
    EXPECT_EQ(sqlite3_open(path().c_str(), &database_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(database_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(database_);
  }
  ~Writer() {
    sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(database_);
  }

 private:
  sqlite3* database_ = nullptr;
};

TEST(SqliteBoardFaults, AFileThatIsNotADatabaseFailsEachCallUntilItIsGone) {
  std::ofstream(path()) << std::string(8192, 'x');
  SqliteBoard board(path());
  std::string name;
  EXPECT_EQ(board.nameOf(key(1), name), BoardStatus::AWAY);
  EXPECT_EQ(board.reason(), "file is not a database");
  EXPECT_EQ(board.claim(key(1), "alice"), BoardStatus::AWAY);
  std::vector<BoardEntry> top;
  EXPECT_EQ(board.top(10, top), BoardStatus::AWAY);
  ASSERT_EQ(std::remove(path().c_str()), 0);
  ASSERT_EQ(board.claim(key(1), "alice"), BoardStatus::OK) << board.reason();
  // Made anew, with the table, by the same board.
  ASSERT_EQ(board.nameOf(key(1), name), BoardStatus::OK);
  EXPECT_EQ(name, "alice");
}

TEST(SqliteBoardFaults, ADamagedPageFailsTheCallsThatReadIt) {
  {
    SqliteBoard board(path());
    for (int i = 1; i <= 300; ++i) {
      ASSERT_EQ(board.claim(key(i), "v" + std::to_string(i)), BoardStatus::OK) << board.reason();
    }
  }
  // Everything after the header's page, overwritten.
  {
    std::fstream file(path(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4096);
    file << std::string(16384, '\xff');
  }
  SqliteBoard board(path());
  std::vector<BoardEntry> top;
  EXPECT_EQ(board.top(10, top), BoardStatus::AWAY);
  EXPECT_FALSE(board.reason().empty());
  EXPECT_EQ(board.claim(key(1000), "late"), BoardStatus::AWAY);
}

TEST(SqliteBoardFaults, ALockHeldLongerThanTheBusyTimeoutFailsAndLeavesNoHalfMatch) {
  SqliteBoard board(path());
  ASSERT_EQ(board.claim(key(1), "alice"), BoardStatus::OK) << board.reason();
  ASSERT_EQ(board.claim(key(2), "bob"), BoardStatus::OK);
  MatchRecord match;
  match.seats = {{key(1), MatchOutcome::WIN}, {key(2), MatchOutcome::LOSS}};
  {
    const Writer writer;
    EXPECT_EQ(board.record(match), BoardStatus::AWAY);
    EXPECT_EQ(board.reason(), "database is locked");
    EXPECT_EQ(board.claim(key(3), "carol"), BoardStatus::AWAY);
  }
  BoardEntry entry;
  ASSERT_EQ(board.standing(key(1), entry), BoardStatus::OK) << board.reason();
  EXPECT_EQ(entry.matches, 0);
  ASSERT_EQ(board.record(match), BoardStatus::OK) << board.reason();
  ASSERT_EQ(board.standing(key(2), entry), BoardStatus::OK);
  EXPECT_EQ(entry.matches, 1);
}

// The file is made the owner's alone, and a mode others could read is taken back.
TEST(SqliteBoardFaults, KeepsItsFileToItsOwnerAndInWalMode) {
  std::ofstream(path()).close();
  ASSERT_EQ(chmod(path().c_str(), 0644), 0);
  SqliteBoard board(path());
  ASSERT_EQ(board.claim(key(1), "alice"), BoardStatus::OK) << board.reason();
  struct stat status {};
  ASSERT_EQ(stat(path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((path() + "-wal").c_str(), &status), 0) << "WAL mode keeps a -wal file while open";
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(SqliteBoardFaults, AMissingFolderFailsUntilItIsMade) {
  const std::string folder = harness::workDir() + "/state";
  SqliteBoard board(folder + "/board.sqlite");
  std::string name;
  EXPECT_EQ(board.nameOf(key(1), name), BoardStatus::AWAY);
  EXPECT_NE(board.reason().find("No such file or directory"), std::string::npos) << board.reason();
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  EXPECT_EQ(board.nameOf(key(1), name), BoardStatus::UNKNOWN) << board.reason();
}

class PostgresBoardFaults : public testing::Test {
 protected:
  void SetUp() override {
    if (support::PostgresServer::programs().empty()) {
      GTEST_SKIP() << "the PostgreSQL server is not installed (Debian package postgresql): no PostgreSQL test";
    }
  }
};

TEST_F(PostgresBoardFaults, AServerStoppedMidRunFailsTheCallsUntilItIsBack) {
  support::PostgresServer server;
  ASSERT_TRUE(server.running()) << server.error();
  PostgresBoard board(server.url());
  ASSERT_EQ(board.claim(key(1), "alice"), BoardStatus::OK) << board.reason();
  ASSERT_EQ(board.claim(key(2), "bob"), BoardStatus::OK);
  ASSERT_TRUE(server.stop()) << server.error();
  std::string name;
  EXPECT_EQ(board.nameOf(key(1), name), BoardStatus::AWAY);
  EXPECT_FALSE(board.reason().empty());
  EXPECT_EQ(board.reason().find(server.password()), std::string::npos) << board.reason();
  MatchRecord match;
  match.seats = {{key(1), MatchOutcome::WIN}, {key(2), MatchOutcome::LOSS}};
  EXPECT_EQ(board.record(match), BoardStatus::AWAY);
  ASSERT_TRUE(server.start()) << server.error();
  ASSERT_EQ(board.nameOf(key(1), name), BoardStatus::OK) << board.reason();
  EXPECT_EQ(name, "alice");
  BoardEntry entry;
  ASSERT_EQ(board.standing(key(1), entry), BoardStatus::OK);
  EXPECT_EQ(entry.matches, 0) << "the failed record left nothing";
  ASSERT_EQ(board.record(match), BoardStatus::OK) << board.reason();
}

TEST_F(PostgresBoardFaults, AServerThatIsNotThereOrRefusesTheLoginFailsWithTheReason) {
  support::PostgresServer server;
  ASSERT_TRUE(server.running()) << server.error();
  std::string name;
  PostgresBoard wrongPassword("postgresql://quazor:not-" + server.password() + "@127.0.0.1:" +
                              std::to_string(server.port()) + "/quazor");
  EXPECT_EQ(wrongPassword.nameOf(key(1), name), BoardStatus::AWAY);
  EXPECT_NE(wrongPassword.reason().find("password authentication failed"), std::string::npos)
      << wrongPassword.reason();
  EXPECT_EQ(wrongPassword.where(), "postgresql://quazor:***@127.0.0.1:" + std::to_string(server.port()) + "/quazor");
  const int port = server.port();
  ASSERT_TRUE(server.stop());
  PostgresBoard nobody(server.url());
  EXPECT_EQ(nobody.nameOf(key(1), name), BoardStatus::AWAY);
  EXPECT_NE(nobody.reason().find(std::to_string(port)), std::string::npos) << nobody.reason();
}

// The password can live in a password file, as libpq reads it, and stay off the command
// line.
TEST_F(PostgresBoardFaults, TakesThePasswordFromThePasswordFile) {
  support::PostgresServer server;
  ASSERT_TRUE(server.running()) << server.error();
  const std::string file = harness::workDir() + "/pgpass";
  std::ofstream(file) << "127.0.0.1:" << server.port() << ":quazor:quazor:" << server.password() << "\n";
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  setenv("PGPASSFILE", file.c_str(), 1);
  PostgresBoard board(server.urlWithoutPassword());
  ASSERT_EQ(board.claim(key(1), "alice"), BoardStatus::OK) << board.reason();
}

}  // namespace

#ifndef QUAZOR_TESTS_BOARDFIXTURE_H
#define QUAZOR_TESTS_BOARDFIXTURE_H

// The board's tests run against both back ends: a SQLite file in the test's folder, and
// a PostgreSQL server of the test's own. The fixture makes boards on the one a test is
// given, and runs SQL on that database directly, as a second client would.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <ostream>
#include <string>

#include "Board.h"
#include "Harness.h"
#include "PostgresBoard.h"
#include "PostgresServer.h"
#include "SqliteBoard.h"

namespace boardtest {

enum class Backend { SQLITE, POSTGRES };

inline void PrintTo(Backend backend, std::ostream* out) { *out << (backend == Backend::SQLITE ? "SQLite" : "PostgreSQL"); }

inline std::string nameOf(const testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::SQLITE ? "Sqlite" : "Postgres";
}

// A well-formed fingerprint, one per number.
inline std::string key(int number) {
  const std::string digits = std::to_string(number);
  return "SHA256:" + std::string(43 - digits.size(), 'K') + digits;
}

class BoardBackend : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::POSTGRES) {
      if (support::PostgresServer::programs().empty()) {
        GTEST_SKIP() << "the PostgreSQL server is not installed (Debian package postgresql): no PostgreSQL test";
      }
      server_ = std::make_unique<support::PostgresServer>();
      ASSERT_TRUE(server_->running()) << server_->error();
    }
  }

  std::string sqliteFile() const { return harness::workDir() + "/board.sqlite"; }

  std::unique_ptr<Board> makeBoard() const {
    if (GetParam() == Backend::SQLITE) {
      return std::make_unique<SqliteBoard>(sqliteFile());
    }
    return std::make_unique<PostgresBoard>(server_->url());
  }

  // Runs SQL on the board's database from a connection of its own.
  bool sql(const std::string& statements) {
    if (GetParam() == Backend::POSTGRES) {
      const bool done = server_->sql(statements);
      EXPECT_TRUE(done) << server_->error();
      return done;
    }
    sqlite3* database = nullptr;
    char* error = nullptr;
    const bool done = sqlite3_open(sqliteFile().c_str(), &database) == SQLITE_OK &&
                      sqlite3_exec(database, statements.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    EXPECT_TRUE(done) << (error != nullptr ? error : sqlite3_errmsg(database));
    sqlite3_free(error);
    sqlite3_close(database);
    return done;
  }

  // A trigger that fails every update of the key's line, as a fault of the database.
  bool plantFaultOn(const std::string& fingerprint) {
    if (GetParam() == Backend::POSTGRES) {
      return sql("CREATE FUNCTION planted_fault() RETURNS trigger AS $$ BEGIN IF NEW.fingerprint = '" + fingerprint +
                 "' THEN RAISE EXCEPTION 'planted fault'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql; "
                 "CREATE TRIGGER planted_fault BEFORE UPDATE ON quazor_board FOR EACH ROW "
                 "EXECUTE FUNCTION planted_fault()");
    }
    return sql("CREATE TRIGGER planted_fault BEFORE UPDATE ON quazor_board WHEN NEW.fingerprint = '" + fingerprint +
               "' BEGIN SELECT RAISE(ABORT, 'planted fault'); END");
  }
  bool removeFault() {
    return GetParam() == Backend::POSTGRES ? sql("DROP TRIGGER planted_fault ON quazor_board")
                                           : sql("DROP TRIGGER planted_fault");
  }

  std::unique_ptr<support::PostgresServer> server_;
};

}  // namespace boardtest

#endif

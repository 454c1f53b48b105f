#include "SqliteBoard.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS quazor_board ("
    "fingerprint TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL UNIQUE, "
    "matches INTEGER NOT NULL DEFAULT 0, wins INTEGER NOT NULL DEFAULT 0, draws INTEGER NOT NULL DEFAULT 0, "
    "run INTEGER NOT NULL DEFAULT 0, best_run INTEGER NOT NULL DEFAULT 0)";
// The board's order, so that the top needs no sort of every visitor.
constexpr const char* kCreateOrder =
    "CREATE INDEX IF NOT EXISTS quazor_board_order ON quazor_board (wins DESC, draws DESC, matches, folded)";

// SQLite numbers "?N" parameters as written; the shared statements write them "$N".
std::string withSqliteParameters(const char* sql) {
  std::string text = sql;
  for (char& c : text) {
    if (c == '$') {
      c = '?';
    }
  }
  return text;
}

}  // namespace

SqliteBoard::~SqliteBoard() { disconnect(); }

bool SqliteBoard::fail() {
  setReason(database_ != nullptr ? sqlite3_errmsg(database_) : "cannot open the board's database");
  return false;
}

bool SqliteBoard::connect() {
  if (database_ != nullptr) {
    return true;
  }
  // Made here, rather than by SQLite, so that it is the owner's alone from the start; the
  // WAL files SQLite adds beside it take its mode.
  const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    setReason("cannot open " + path_ + ": " + std::strerror(errno));
    return false;
  }
  const bool private_ = fchmod(fd, 0600) == 0;
  ::close(fd);
  if (!private_) {
    setReason("cannot keep " + path_ + " to its owner: " + std::strerror(errno));
    return false;
  }
  if (sqlite3_open_v2(path_.c_str(), &database_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
    return fail();
  }
  sqlite3_extended_result_codes(database_, 1);
  sqlite3_busy_timeout(database_, kBusyTimeoutMs);
  // WAL is the first statement to read the file, so a file that is not a database fails
  // here. Synchronous NORMAL is safe in WAL mode: a crash of the program loses nothing
  // committed, a loss of power at most the last commits, and never the database.
  std::vector<Row> mode;
  if (!execute("PRAGMA journal_mode=WAL", {}, &mode, nullptr) ||
      !execute("PRAGMA synchronous=NORMAL", {}, nullptr, nullptr) || !execute(kCreate, {}, nullptr, nullptr) ||
      !execute(kCreateOrder, {}, nullptr, nullptr)) {
    return false;
  }
  if (mode.empty() || mode[0].empty() || mode[0][0] != "wal") {
    setReason(path_ + " cannot be kept in WAL mode");
    return false;
  }
  return true;
}

void SqliteBoard::disconnect() {
  for (auto& entry : statements_) {
    sqlite3_finalize(entry.second);
  }
  statements_.clear();
  if (database_ != nullptr) {
    sqlite3_close(database_);
    database_ = nullptr;
  }
}

sqlite3_stmt* SqliteBoard::prepared(const char* sql) {
  const auto found = statements_.find(sql);
  if (found != statements_.end()) {
    return found->second;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database_, withSqliteParameters(sql).c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    return nullptr;
  }
  statements_[sql] = statement;
  return statement;
}

bool SqliteBoard::execute(const char* sql, const std::vector<std::string>& parameters, std::vector<Row>* rows,
                          long* changed) {
  if (database_ == nullptr) {
    return fail();
  }
  sqlite3_stmt* const statement = prepared(sql);
  if (statement == nullptr) {
    return fail();
  }
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (sqlite3_bind_text(statement, static_cast<int>(i + 1), parameters[i].c_str(),
                          static_cast<int>(parameters[i].size()), SQLITE_TRANSIENT) != SQLITE_OK) {
      sqlite3_reset(statement);
      return fail();
    }
  }
  int result = SQLITE_ROW;
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    if (rows != nullptr) {
      Row row;
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        const unsigned char* text = sqlite3_column_text(statement, column);
        row.emplace_back(text == nullptr ? "" : reinterpret_cast<const char*>(text));
      }
      rows->push_back(row);
    }
  }
  const bool done = result == SQLITE_DONE;
  if (!done) {
    fail();
  }
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (done && changed != nullptr) {
    *changed = sqlite3_changes(database_);
  }
  return done;
}

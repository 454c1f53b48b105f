#include "PostgresBoard.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace {

// Names are compared byte by byte, as SQLite compares them, whatever the database's
// collation.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS quazor_board ("
    "fingerprint TEXT PRIMARY KEY, name TEXT NOT NULL, folded TEXT COLLATE \"C\" NOT NULL UNIQUE, "
    "matches BIGINT NOT NULL DEFAULT 0, wins BIGINT NOT NULL DEFAULT 0, draws BIGINT NOT NULL DEFAULT 0, "
    "run BIGINT NOT NULL DEFAULT 0, best_run BIGINT NOT NULL DEFAULT 0)";
// The board's order, so that the top needs no sort of every visitor.
constexpr const char* kCreateOrder =
    "CREATE INDEX IF NOT EXISTS quazor_board_order ON quazor_board (wins DESC, draws DESC, matches, folded)";

// The notices of the server ("relation already exists, skipping") are nobody's concern.
void ignoreNotice(void*, const char*) {}

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

PostgresBoard::~PostgresBoard() { disconnect(); }

bool PostgresBoard::isUrl(const std::string& text) {
  for (const char* scheme : {"postgresql://", "postgres://"}) {
    if (startsWith(text, scheme) && text.size() > std::string(scheme).size()) {
      return true;
    }
  }
  return false;
}

std::string PostgresBoard::withoutPassword(const std::string& url) {
  std::string shown = url;
  // postgresql://user:password@host/...: the user's part ends at the last '@' before
  // the path.
  const size_t scheme = shown.find("://");
  if (scheme != std::string::npos) {
    const size_t start = scheme + 3;
    const size_t path = shown.find_first_of("/?", start);
    const size_t at = shown.rfind('@', path == std::string::npos ? std::string::npos : path);
    if (at != std::string::npos && at >= start) {
      const size_t colon = shown.find(':', start);
      if (colon != std::string::npos && colon < at) {
        shown.replace(colon + 1, at - colon - 1, "***");
      }
    }
  }
  // ...?password=secret&...
  const size_t query = shown.find('?');
  for (size_t at = query; at != std::string::npos && at < shown.size(); at = shown.find('&', at + 1)) {
    if (shown.compare(at + 1, 9, "password=") == 0) {
      const size_t value = at + 10;
      const size_t end = shown.find('&', value);
      shown.replace(value, (end == std::string::npos ? shown.size() : end) - value, "***");
    }
  }
  return shown;
}

void PostgresBoard::failWith(const char* message) {
  // libpq's message may run over several lines; the first says what happened.
  std::string line = message == nullptr ? std::string() : std::string(message);
  const size_t end = line.find('\n');
  if (end != std::string::npos) {
    line.erase(end);
  }
  setReason(line.empty() ? "the PostgreSQL server did not answer" : line);
}

bool PostgresBoard::connect() {
  if (connection_ != nullptr) {
    return true;
  }
  // The URL comes last, so that what it sets wins over these defaults.
  const std::string timeout = std::to_string(kConnectTimeoutSeconds);
  const char* const keys[] = {"connect_timeout", "application_name", "keepalives", "keepalives_idle",
                              "keepalives_interval", "keepalives_count", "dbname", nullptr};
  const char* const values[] = {timeout.c_str(), "quazor", "1", "10", "5", "3", url_.c_str(), nullptr};
  connection_ = PQconnectdbParams(keys, values, 1);
  if (connection_ == nullptr) {
    setReason("out of memory for a PostgreSQL connection");
    return false;
  }
  PQsetNoticeProcessor(connection_, ignoreNotice, nullptr);
  if (PQstatus(connection_) != CONNECTION_OK) {
    failWith(PQerrorMessage(connection_));
    return false;
  }
  return execute(kCreate, {}, nullptr, nullptr) && execute(kCreateOrder, {}, nullptr, nullptr);
}

void PostgresBoard::disconnect() {
  if (connection_ != nullptr) {
    PQfinish(connection_);
    connection_ = nullptr;
  }
}

bool PostgresBoard::execute(const char* sql, const std::vector<std::string>& parameters, std::vector<Row>* rows,
                            long* changed) {
  if (connection_ == nullptr) {
    setReason("not connected to the PostgreSQL server");
    return false;
  }
  std::vector<const char*> values;
  for (const std::string& parameter : parameters) {
    values.push_back(parameter.c_str());
  }
  PGresult* const result = PQexecParams(connection_, sql, static_cast<int>(values.size()), nullptr,
                                        values.empty() ? nullptr : values.data(), nullptr, nullptr, 0);
  const ExecStatusType status = result == nullptr ? PGRES_FATAL_ERROR : PQresultStatus(result);
  const bool done = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  if (!done) {
    failWith(result != nullptr && *PQresultErrorMessage(result) != '\0' ? PQresultErrorMessage(result)
                                                                         : PQerrorMessage(connection_));
  } else {
    if (rows != nullptr) {
      for (int row = 0; row < PQntuples(result); ++row) {
        Row line;
        for (int column = 0; column < PQnfields(result); ++column) {
          line.emplace_back(PQgetvalue(result, row, column));
        }
        rows->push_back(line);
      }
    }
    if (changed != nullptr) {
      *changed = std::strtol(PQcmdTuples(result), nullptr, 10);
    }
  }
  PQclear(result);
  return done;
}

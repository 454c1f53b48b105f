#ifndef QUAZOR_SQLITEBOARD_H
#define QUAZOR_SQLITEBOARD_H

// The board in a SQLite file of the arcade's state folder, the default. The file is made
// with mode 0600 when missing, and kept so. It is opened in WAL mode, so that readers
// (quazor --board) never wait for the writer, with a busy timeout, so that a writer
// waits a moment for another (a second room, quazor --forget) before the database counts
// as locked. A missing folder, a file that is not a database and a lock held longer
// than the timeout are each a failure of the call, with SQLite's reason; the next call
// opens the file again.

#include <map>
#include <string>

#include "Board.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteBoard : public Board {
 public:
  // How long a call waits for another writer's lock before it fails.
  static constexpr int kBusyTimeoutMs = 2000;

  explicit SqliteBoard(const std::string& path) : path_(path) {}
  ~SqliteBoard() override;

  std::string where() const override { return path_; }

 protected:
  bool connect() override;
  void disconnect() override;
  bool execute(const char* sql, const std::vector<std::string>& parameters, std::vector<Row>* rows,
               long* changed) override;
  const char* beginWriting() const override { return "BEGIN IMMEDIATE"; }

 private:
  bool fail();
  sqlite3_stmt* prepared(const char* sql);

  const std::string path_;
  sqlite3* database_ = nullptr;
  // Statements prepared once per connection, by their text's address (the texts are
  // constants).
  std::map<const char*, sqlite3_stmt*> statements_;
};

#endif

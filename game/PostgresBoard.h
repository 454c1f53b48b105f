#ifndef QUAZOR_POSTGRESBOARD_H
#define QUAZOR_POSTGRESBOARD_H

// The board in a PostgreSQL database, for arcades on several machines that share one
// board and one set of names: quazor --board-url postgresql://USER@HOST:PORT/DATABASE.
// libpq reads the URL; a password is best kept out of it, in ~/.pgpass or the file that
// PGPASSFILE names, which libpq reads by itself, since a command line is there for
// anyone to see in ps. Wherever the URL is shown or logged, its password is not.
//
// A connection is made at the first call and kept; a server that cannot be reached
// fails the call within kConnectTimeoutSeconds (unless the URL sets connect_timeout),
// and one that goes away fails the call that finds it gone; either closes the
// connection, and the next call connects again.

#include <string>

#include "Board.h"

struct pg_conn;

class PostgresBoard : public Board {
 public:
  static constexpr int kConnectTimeoutSeconds = 5;

  explicit PostgresBoard(const std::string& url) : url_(url) {}
  ~PostgresBoard() override;

  std::string where() const override { return withoutPassword(url_); }
  // Whether the text is a URL of PostgreSQL's ("postgresql://" or "postgres://").
  static bool isUrl(const std::string& text);
  // The URL with its password, whether after the user or as a password parameter, shown
  // as "***".
  static std::string withoutPassword(const std::string& url);

 protected:
  bool connect() override;
  void disconnect() override;
  bool execute(const char* sql, const std::vector<std::string>& parameters, std::vector<Row>* rows,
               long* changed) override;
  const char* beginWriting() const override { return "BEGIN"; }

 private:
  void failWith(const char* message);

  const std::string url_;
  pg_conn* connection_ = nullptr;
};

#endif

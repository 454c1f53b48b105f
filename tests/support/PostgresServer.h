#ifndef QUAZOR_TESTS_POSTGRESSERVER_H
#define QUAZOR_TESTS_POSTGRESSERVER_H

// A PostgreSQL server of the test's own: a cluster made by initdb in a scratch folder,
// started by pg_ctl on a free port of 127.0.0.1 with its Unix socket in that folder, and
// a role and a database "quazor" for the test, the role with a password. PostgreSQL
// refuses to run as root, so as root everything runs as the user postgres (runuser),
// and the folder is theirs.
//
// The server is stopped and its folder removed when the object goes, and also when the
// test process dies without that: a keeper process, started with the server, waits for
// the test's end of a pipe and does the same when it closes, however the test ended.

#include <sys/types.h>

#include <string>
#include <vector>

namespace support {

class PostgresServer {
 public:
  // The folder of the server's programs (initdb, pg_ctl), the newest installed; empty
  // when PostgreSQL's server is not installed.
  static std::string programs();

  // Starts a server; durable keeps fsync on (a benchmark's), which tests go without.
  explicit PostgresServer(bool durable = false);
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  bool running() const { return running_; }
  // Why the server did not start, or a later call failed.
  const std::string& error() const { return error_; }
  int port() const { return port_; }
  const std::string& password() const { return password_; }
  // postgresql://quazor:PASSWORD@127.0.0.1:PORT/quazor
  std::string url() const;
  // The same without the password, as a client with a password file uses it.
  std::string urlWithoutPassword() const;
  const std::string& folder() const { return folder_; }

  // Stops the server (fast shutdown: connections are cut) and starts it again on the
  // same port, with the data it had.
  [[nodiscard]] bool stop();
  [[nodiscard]] bool start();
  // Runs SQL in the database quazor as the superuser; false with error() set.
  [[nodiscard]] bool sql(const std::string& statements);

 private:
  bool create();
  bool startKeeper();
  bool runAsServer(const std::vector<std::string>& arguments);
  bool psql(const std::string& database, const std::string& statements);

  bool durable_ = false;
  bool running_ = false;
  std::string programs_;
  std::string folder_;
  std::string error_;
  std::string password_;
  int port_ = 0;
  pid_t keeper_ = -1;
  int keeperPipe_ = -1;
};

}  // namespace support

#endif

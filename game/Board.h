#ifndef QUAZOR_BOARD_H
#define QUAZOR_BOARD_H

// The arcade's board: the name each visitor's key goes by, and each visitor's record of
// matches, wins, draws and best run of wins. One table holds it all, in SQLite
// (SqliteBoard) or PostgreSQL (PostgresBoard); this class keeps the rules and the SQL
// that both share, and each back end runs statements with bound parameters only.
//
// Every call is synchronous and may wait for the database (SQLite's busy timeout,
// PostgreSQL's connect timeout): the game reaches a board only through a BoardWorker,
// off the step's path. A call whose database fails (missing, corrupt, locked, a server
// that is gone) answers AWAY with the reason and closes the connection; the next call
// opens it again, and creates the table when it is missing. Each match is recorded in
// one transaction, so that a failure leaves nothing of it behind.

#include <string>
#include <vector>

enum class BoardStatus {
  OK,
  UNKNOWN,  // no such name, or no name for that key
  TAKEN,    // the name is another key's
  REFUSED,  // the request breaks the rules (a bad name, key or match); reason() says which
  AWAY,     // the database failed; reason() says how
};

// A visitor's line on the board. rank is 0 for a visitor who has played no match.
struct BoardEntry {
  int rank = 0;
  std::string name;
  long wins = 0;
  long matches = 0;
  long draws = 0;
  long bestRun = 0;
};

enum class MatchOutcome { WIN, LOSS, DRAW };

// One finished match: the outcome of each seated visitor, by their key. A computer bike
// that wins leaves every visitor a LOSS; a draw is a DRAW for each.
struct MatchRecord {
  struct Seat {
    std::string fingerprint;
    MatchOutcome outcome = MatchOutcome::LOSS;
  };
  std::vector<Seat> seats;
};

class Board {
 public:
  // The most visitors one match records: the seats of a room.
  static constexpr size_t kMostSeats = 4;

  virtual ~Board() = default;
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // Where the board is kept, fit for a log line or a screen: the file's path, or the URL
  // without its password.
  virtual std::string where() const = 0;
  // Why the last call failed (AWAY or REFUSED).
  const std::string& reason() const { return reason_; }

  // The name of the key, UNKNOWN when it has none.
  [[nodiscard]] BoardStatus nameOf(const std::string& fingerprint, std::string& name);
  // Gives the key the name: OK (also when it has that name already), TAKEN when another
  // key has it (compared without case), REFUSED for a name against the rules or a key
  // that has another name. Of two keys that claim one name at once, the first wins.
  [[nodiscard]] BoardStatus claim(const std::string& fingerprint, const std::string& name);
  // Books the match for each seated key that has a name (one without is left out), all
  // in one transaction: REFUSED for a match that breaks the rules (no seat or more than
  // kMostSeats, a key twice, two winners, a win beside a draw), and nothing is recorded.
  [[nodiscard]] BoardStatus record(const MatchRecord& match);
  // The first count visitors who have played, best first: most wins, then most draws,
  // then fewest matches, then by name.
  [[nodiscard]] BoardStatus top(int count, std::vector<BoardEntry>& entries);
  // The key's own line with its rank in that order; UNKNOWN when it has no name.
  [[nodiscard]] BoardStatus standing(const std::string& fingerprint, BoardEntry& entry);
  // Removes the name and its record: UNKNOWN when no key has that name.
  [[nodiscard]] BoardStatus forget(const std::string& name);

 protected:
  Board() = default;
  using Row = std::vector<std::string>;

  // Opens the database when it is not open and creates the table when it is missing.
  virtual bool connect() = 0;
  virtual void disconnect() = 0;
  // Runs one statement, its parameters bound as $1, $2, ... in order; keeps the rows it
  // gives in rows and the number of rows it changed in changed, where those are given.
  // False when the database failed, with the reason set.
  virtual bool execute(const char* sql, const std::vector<std::string>& parameters, std::vector<Row>* rows = nullptr,
                       long* changed = nullptr) = 0;
  // The statement that opens a transaction that will write.
  virtual const char* beginWriting() const = 0;
  void setReason(const std::string& reason) { reason_ = reason; }

 private:
  BoardStatus refuse(const std::string& reason);
  // Closes the connection after a failure, so that the next call opens it anew.
  BoardStatus away();
  bool ready();

  std::string reason_;
};

#endif

/*
 * Applies the board's rules and runs the shared SQL through the connect, execute and disconnect
 * that a back end supplies. Keys, names and matches are checked before the database is touched, so
 * a refusal leaves the connection as it was. After that, ready opens the connection, execute runs
 * the statement, and a failure of either ends in a disconnect and AWAY. The reason is shared by
 * refusals and database failures and is not cleared by a success, so it means something only right
 * after REFUSED or AWAY.
 */
#include "Board.h"

#include <cstdlib>
#include <set>

#include "BoardNames.h"

namespace {

// Both back ends run these. Parameters are bound as text, so numbers are cast where they
// are used: SQLite would compare the text "1" unequal to the number 1.
constexpr const char* kNameOf = "SELECT name FROM quazor_board WHERE fingerprint = $1";
// A clash on the key or on the folded name changes no row instead of failing, which lets claim
// tell a clash from a broken database by the count of changed rows.
constexpr const char* kClaim =
    "INSERT INTO quazor_board (fingerprint, name, folded) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING";
constexpr const char* kFoldedOf = "SELECT folded FROM quazor_board WHERE fingerprint = $1";
// The run of wins goes on with a win and ends with anything else; the right-hand sides
// read the row as it was before the update.
constexpr const char* kRecordSeat =
    "UPDATE quazor_board SET matches = matches + 1, wins = wins + CAST($1 AS INTEGER), "
    "draws = draws + CAST($2 AS INTEGER), run = CASE WHEN CAST($1 AS INTEGER) = 1 THEN run + 1 ELSE 0 END, "
    "best_run = CASE WHEN CAST($1 AS INTEGER) = 1 AND run + 1 > best_run THEN run + 1 ELSE best_run END "
    "WHERE fingerprint = $3";
constexpr const char* kCommit = "COMMIT";
constexpr const char* kRollback = "ROLLBACK";
constexpr const char* kTop =
    "SELECT name, wins, matches, draws, best_run FROM quazor_board WHERE matches > 0 "
    "ORDER BY wins DESC, draws DESC, matches ASC, folded ASC LIMIT CAST($1 AS INTEGER)";
// The visitors ahead of this one in the order of kTop, counted as four ranges of the
// board's index: more wins; as many wins and more draws; then fewer matches; then an
// earlier name.
constexpr const char* kStanding =
    "SELECT v.name, v.wins, v.matches, v.draws, v.best_run, "
    "(SELECT count(*) FROM quazor_board p WHERE p.wins > v.wins) + "
    "(SELECT count(*) FROM quazor_board p WHERE p.wins = v.wins AND p.draws > v.draws AND p.matches > 0) + "
    "(SELECT count(*) FROM quazor_board p WHERE p.wins = v.wins AND p.draws = v.draws AND p.matches < v.matches "
    "AND p.matches > 0) + "
    "(SELECT count(*) FROM quazor_board p WHERE p.wins = v.wins AND p.draws = v.draws AND p.matches = v.matches "
    "AND p.folded < v.folded AND p.matches > 0) "
    "FROM quazor_board v WHERE v.fingerprint = $1";
constexpr const char* kForget = "DELETE FROM quazor_board WHERE folded = $1";

long number(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

// Expects the column order that kTop and kStanding share: name, wins, matches, draws, best run.
// The rank is left at 0 for the caller to fill in.
BoardEntry entryOf(const std::vector<std::string>& row) {
  BoardEntry entry;
  entry.name = row[0];
  entry.wins = number(row[1]);
  entry.matches = number(row[2]);
  entry.draws = number(row[3]);
  entry.bestRun = number(row[4]);
  return entry;
}

constexpr const char* kBadKey = "not a key's fingerprint";

}  // namespace

BoardStatus Board::refuse(const std::string& reason) {
  reason_ = reason;
  return BoardStatus::REFUSED;
}

// Leaves the reason alone, so it must already be set by the step that failed.
BoardStatus Board::away() {
  disconnect();
  return BoardStatus::AWAY;
}

bool Board::ready() {
  if (connect()) {
    return true;
  }
  disconnect();
  return false;
}

BoardStatus Board::nameOf(const std::string& fingerprint, std::string& name) {
  if (!boardNames::validFingerprint(fingerprint)) {
    return refuse(kBadKey);
  }
  std::vector<Row> rows;
  if (!ready() || !execute(kNameOf, {fingerprint}, &rows)) {
    return away();
  }
  if (rows.empty()) {
    return BoardStatus::UNKNOWN;
  }
  // The caller's name is written only on OK; the other answers leave it untouched.
  name = rows[0][0];
  return BoardStatus::OK;
}

BoardStatus Board::claim(const std::string& fingerprint, const std::string& name) {
  if (!boardNames::validFingerprint(fingerprint)) {
    return refuse(kBadKey);
  }
  if (!boardNames::valid(name)) {
    return refuse("a name is 1 to 12 letters, digits, - or _");
  }
  long changed = 0;
  // The insert itself decides who gets the name. Looking first and inserting afterwards would let
  // two claimants both find it free.
  if (!ready() || !execute(kClaim, {fingerprint, name, boardNames::folded(name)}, nullptr, &changed)) {
    return away();
  }
  if (changed == 1) {
    return BoardStatus::OK;
  }
  // Either the key or the name was there already.
  std::vector<Row> rows;
  if (!execute(kFoldedOf, {fingerprint}, &rows)) {
    return away();
  }
  // The key has no row, so the clash was over the name, which belongs to another key.
  if (rows.empty()) {
    return BoardStatus::TAKEN;
  }
  // Claiming one's own name again succeeds in any case, but the stored spelling stays: after
  // "Alice", a claim of "alice" is OK and the board still shows "Alice".
  if (rows[0][0] == boardNames::folded(name)) {
    return BoardStatus::OK;
  }
  return refuse("this key has a name already");
}

BoardStatus Board::record(const MatchRecord& match) {
  if (match.seats.empty() || match.seats.size() > kMostSeats) {
    return refuse("a match has 1 to 4 seated visitors");
  }
  std::set<std::string> keys;
  int wins = 0;
  int draws = 0;
  // The whole match is checked before the transaction opens, so a bad last seat cannot leave
  // earlier seats booked.
  for (const MatchRecord::Seat& seat : match.seats) {
    if (!boardNames::validFingerprint(seat.fingerprint)) {
      return refuse(kBadKey);
    }
    if (!keys.insert(seat.fingerprint).second) {
      return refuse("a key sits once in a match");
    }
    wins += seat.outcome == MatchOutcome::WIN ? 1 : 0;
    draws += seat.outcome == MatchOutcome::DRAW ? 1 : 0;
  }
  // One WIN and three LOSS pass, and so do four LOSS, when a computer bike won; two WIN, or a WIN
  // beside a DRAW, are refused.
  if (wins > 1 || (wins == 1 && draws > 0)) {
    return refuse("a match has one winner or is a draw");
  }
  if (!ready() || !execute(beginWriting(), {})) {
    return away();
  }
  for (const MatchRecord::Seat& seat : match.seats) {
    const bool won = seat.outcome == MatchOutcome::WIN;
    const bool drew = seat.outcome == MatchOutcome::DRAW;
    // A key without a name matches no row, which is not a failure, so the other seats are still
    // booked. With a run of 2 and a best of 2, a win makes both 3; a loss after that sets the run
    // to 0 and keeps the best at 3.
    if (!execute(kRecordSeat, {won ? "1" : "0", drew ? "1" : "0", seat.fingerprint})) {
      // The reason is the failed update's; the rollback is only for a connection that
      // still works (closing it rolls back as well).
      const std::string failure = reason();
      execute(kRollback, {});
      setReason(failure);
      return away();
    }
  }
  if (!execute(kCommit, {})) {
    // The rollback runs through execute too and may overwrite the reason, so the commit's own is
    // saved first and put back.
    const std::string failure = reason();
    execute(kRollback, {});
    setReason(failure);
    return away();
  }
  return BoardStatus::OK;
}

BoardStatus Board::top(int count, std::vector<BoardEntry>& entries) {
  std::vector<Row> rows;
  // A negative count becomes 0, because SQLite takes a negative LIMIT as no limit and PostgreSQL
  // rejects it.
  if (!ready() || !execute(kTop, {std::to_string(count < 0 ? 0 : count)}, &rows)) {
    return away();
  }
  entries.clear();
  for (const Row& row : rows) {
    entries.push_back(entryOf(row));
    // The rank is the place in the sorted rows, counted from 1: the size just after adding the
    // entry.
    entries.back().rank = static_cast<int>(entries.size());
  }
  return BoardStatus::OK;
}

BoardStatus Board::standing(const std::string& fingerprint, BoardEntry& entry) {
  if (!boardNames::validFingerprint(fingerprint)) {
    return refuse(kBadKey);
  }
  std::vector<Row> rows;
  if (!ready() || !execute(kStanding, {fingerprint}, &rows)) {
    return away();
  }
  if (rows.empty()) {
    return BoardStatus::UNKNOWN;
  }
  entry = entryOf(rows[0]);
  // Column 5 counts the visitors ahead, so 2 ahead gives rank 3. Someone with a name but no match
  // gets 0, as kTop leaves them out as well.
  entry.rank = entry.matches > 0 ? static_cast<int>(number(rows[0][5]) + 1) : 0;
  return BoardStatus::OK;
}

BoardStatus Board::forget(const std::string& name) {
  if (!boardNames::valid(name)) {
    // A name against the rules can never have been claimed, so the answer needs no database.
    return BoardStatus::UNKNOWN;
  }
  long changed = 0;
  if (!ready() || !execute(kForget, {boardNames::folded(name)}, nullptr, &changed)) {
    return away();
  }
  return changed > 0 ? BoardStatus::OK : BoardStatus::UNKNOWN;
}

// The board against both back ends: names, records, the order of the board, forgetting,
// and what a failing database leaves behind.

#include "Board.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "BoardFixture.h"
#include "BoardNames.h"

namespace {

using boardtest::Backend;
using boardtest::BoardBackend;
using boardtest::key;
using Outcome = MatchOutcome;

MatchRecord match(const std::vector<std::pair<std::string, Outcome>>& seats) {
  MatchRecord record;
  for (const auto& seat : seats) {
    record.seats.push_back({seat.first, seat.second});
  }
  return record;
}

BoardEntry lineOf(Board& board, const std::string& fingerprint) {
  BoardEntry entry;
  EXPECT_EQ(board.standing(fingerprint, entry), BoardStatus::OK) << board.reason();
  return entry;
}

void claimAll(Board& board, int count) {
  for (int i = 1; i <= count; ++i) {
    ASSERT_EQ(board.claim(key(i), "v" + std::to_string(i)), BoardStatus::OK) << board.reason();
  }
}

TEST(BoardNames, AreOneToTwelveLettersDigitsDashesAndUnderscores) {
  for (const char* name : {"a", "alice", "Bob-2", "x_y", "ABCDEFGHIJKL", "123", "-", "_"}) {
    EXPECT_TRUE(boardNames::valid(name)) << name;
  }
  for (const char* name : {"", "ABCDEFGHIJKLM", "al ice", "a.b", "al\nice", "ålice", "a/b", "a'b", "Player%s"}) {
    EXPECT_FALSE(boardNames::valid(name)) << name;
  }
  EXPECT_EQ(boardNames::folded("AliCe_-9"), "alice_-9");
}

TEST(BoardNames, AFingerprintIsSha256And43Base64Characters) {
  const std::string digits = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123+/9";
  ASSERT_EQ(digits.size(), 43u);
  EXPECT_TRUE(boardNames::validFingerprint("SHA256:" + digits));
  const std::string refused[] = {
      "",
      "SHA256:",
      "SHA256:" + digits.substr(1),
      "SHA256:" + digits + "A",
      "SHA256:" + digits.substr(1) + "=",
      "sha256:" + digits,
      "MD5:" + digits,
      "SHA256:" + digits.substr(1) + "'",
      "SHA256:" + digits.substr(1) + " ",
      " SHA256:" + digits.substr(1),
      "SHA256:" + digits.substr(0, 20) + std::string(1, '\0') + digits.substr(21),
  };
  for (const std::string& fingerprint : refused) {
    EXPECT_FALSE(boardNames::validFingerprint(fingerprint)) << fingerprint;
  }
}

// The rules come before the database: a bad key or name is refused even with no
// database at all.
TEST(Board, RefusesABadKeyOrNameBeforeItOpensTheDatabase) {
  SqliteBoard board(harness::workDir() + "/missing/board.sqlite");
  std::string name;
  EXPECT_EQ(board.nameOf("SHA256:short", name), BoardStatus::REFUSED);
  EXPECT_EQ(board.claim("SHA256:short", "alice"), BoardStatus::REFUSED);
  EXPECT_EQ(board.claim(key(1), "al ice"), BoardStatus::REFUSED);
  EXPECT_EQ(board.record(match({{"' OR 1=1 --", Outcome::WIN}})), BoardStatus::REFUSED);
  EXPECT_EQ(board.forget("no such name!"), BoardStatus::UNKNOWN);
  EXPECT_EQ(board.nameOf(key(1), name), BoardStatus::AWAY) << "the folder is missing";
}

TEST(PostgresBoard, ShowsItsUrlWithoutThePassword) {
  const struct {
    const char* url;
    const char* shown;
  } cases[] = {
      {"postgresql://quazor:secret@db.example.org:5432/board", "postgresql://quazor:***@db.example.org:5432/board"},
      {"postgresql://quazor:p@ss:w@rd@db/board", "postgresql://quazor:***@db/board"},
      {"postgresql://quazor@db/board", "postgresql://quazor@db/board"},
      {"postgres://db/board?sslmode=require&password=secret&user=q",
       "postgres://db/board?sslmode=require&password=***&user=q"},
      {"postgresql://q:secret@db?password=other", "postgresql://q:***@db?password=***"},
      {"postgresql:///board?host=/run/postgresql", "postgresql:///board?host=/run/postgresql"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PostgresBoard::withoutPassword(c.url), c.shown);
    EXPECT_EQ(PostgresBoard(c.url).where(), c.shown);
  }
  EXPECT_TRUE(PostgresBoard::isUrl("postgresql://db/board"));
  EXPECT_TRUE(PostgresBoard::isUrl("postgres://db"));
  for (const char* text : {"", "postgresql://", "mysql://db", "host=db dbname=board", "board.sqlite"}) {
    EXPECT_FALSE(PostgresBoard::isUrl(text)) << text;
  }
}

TEST_P(BoardBackend, KeepsANameByKeyUniqueWithoutCase) {
  const std::unique_ptr<Board> board = makeBoard();
  std::string name;
  EXPECT_EQ(board->nameOf(key(1), name), BoardStatus::UNKNOWN) << board->reason();
  ASSERT_EQ(board->claim(key(1), "Alice"), BoardStatus::OK) << board->reason();
  ASSERT_EQ(board->nameOf(key(1), name), BoardStatus::OK);
  EXPECT_EQ(name, "Alice");
  EXPECT_EQ(board->claim(key(2), "alice"), BoardStatus::TAKEN);
  EXPECT_EQ(board->claim(key(2), "ALICE"), BoardStatus::TAKEN);
  EXPECT_EQ(board->nameOf(key(2), name), BoardStatus::UNKNOWN);
  EXPECT_EQ(board->claim(key(1), "alice"), BoardStatus::OK) << "the key has that name";
  EXPECT_EQ(board->claim(key(1), "bob"), BoardStatus::REFUSED) << "the key has a name already";
  EXPECT_EQ(board->reason(), "this key has a name already");
  ASSERT_EQ(board->claim(key(2), "bob"), BoardStatus::OK);
  // Quotes and SQL in a name never reach the database: the rules refuse them first.
  EXPECT_EQ(board->claim(key(3), "x'); DROP"), BoardStatus::REFUSED);
  ASSERT_EQ(board->nameOf(key(1), name), BoardStatus::OK);
  EXPECT_EQ(name, "Alice");
}

// Two rooms (or two arcades) claim one name for two keys at the same moment, each on its
// own connection: one gets it, the other is told it is taken.
TEST_P(BoardBackend, OfTwoClaimsAtOnceTheFirstWins) {
  const std::unique_ptr<Board> first = makeBoard();
  const std::unique_ptr<Board> second = makeBoard();
  std::string name;
  ASSERT_EQ(first->nameOf(key(1), name), BoardStatus::UNKNOWN) << first->reason();
  ASSERT_EQ(second->nameOf(key(1), name), BoardStatus::UNKNOWN) << second->reason();
  for (int round = 0; round < 20; ++round) {
    const std::string wanted = "name" + std::to_string(round);
    BoardStatus one = BoardStatus::AWAY;
    BoardStatus other = BoardStatus::AWAY;
    std::thread racer([&] { one = first->claim(key(100 + round), wanted); });
    other = second->claim(key(200 + round), wanted);
    racer.join();
    SCOPED_TRACE(wanted);
    ASSERT_TRUE((one == BoardStatus::OK && other == BoardStatus::TAKEN) ||
                (one == BoardStatus::TAKEN && other == BoardStatus::OK))
        << static_cast<int>(one) << " " << static_cast<int>(other) << " " << first->reason() << " "
        << second->reason();
    const std::string winner = one == BoardStatus::OK ? key(100 + round) : key(200 + round);
    const std::string loser = one == BoardStatus::OK ? key(200 + round) : key(100 + round);
    ASSERT_EQ(first->nameOf(winner, name), BoardStatus::OK);
    EXPECT_EQ(name, wanted);
    EXPECT_EQ(first->nameOf(loser, name), BoardStatus::UNKNOWN);
  }
}

TEST_P(BoardBackend, RecordsMatchesWinsDrawsAndTheBestRunOfWins) {
  const std::unique_ptr<Board> board = makeBoard();
  claimAll(*board, 3);
  // Visitor 1 wins three in a row, draws, wins two, loses, wins one: best run 3.
  const Outcome run[] = {Outcome::WIN, Outcome::WIN, Outcome::WIN,  Outcome::DRAW,
                         Outcome::WIN, Outcome::WIN, Outcome::LOSS, Outcome::WIN};
  for (const Outcome outcome : run) {
    const Outcome other = outcome == Outcome::DRAW ? Outcome::DRAW : Outcome::LOSS;
    ASSERT_EQ(board->record(match({{key(1), outcome}, {key(2), other}})), BoardStatus::OK) << board->reason();
  }
  // A computer bike's win: a loss for every visitor; a key with no name is left out.
  ASSERT_EQ(board->record(match({{key(2), Outcome::LOSS}, {key(3), Outcome::LOSS}, {key(99), Outcome::LOSS}})),
            BoardStatus::OK);
  const struct {
    int visitor;
    long matches, wins, draws, bestRun;
  } expected[] = {{1, 8, 6, 1, 3}, {2, 9, 0, 1, 0}, {3, 1, 0, 0, 0}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.visitor);
    const BoardEntry entry = lineOf(*board, key(e.visitor));
    EXPECT_EQ(entry.matches, e.matches);
    EXPECT_EQ(entry.wins, e.wins);
    EXPECT_EQ(entry.draws, e.draws);
    EXPECT_EQ(entry.bestRun, e.bestRun);
  }
  std::string name;
  EXPECT_EQ(board->nameOf(key(99), name), BoardStatus::UNKNOWN);
}

TEST_P(BoardBackend, RefusesAMatchAgainstTheRulesAndRecordsNoneOfIt) {
  const std::unique_ptr<Board> board = makeBoard();
  claimAll(*board, 5);
  const struct {
    const char* why;
    MatchRecord record;
  } cases[] = {
      {"no seat", match({})},
      {"five seats", match({{key(1), Outcome::WIN},
                            {key(2), Outcome::LOSS},
                            {key(3), Outcome::LOSS},
                            {key(4), Outcome::LOSS},
                            {key(5), Outcome::LOSS}})},
      {"a key twice", match({{key(1), Outcome::WIN}, {key(1), Outcome::LOSS}})},
      {"two winners", match({{key(1), Outcome::WIN}, {key(2), Outcome::WIN}})},
      {"a win and a draw", match({{key(1), Outcome::WIN}, {key(2), Outcome::DRAW}})},
      {"a bad key after a good one", match({{key(1), Outcome::WIN}, {"SHA256:bad", Outcome::LOSS}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(board->record(c.record), BoardStatus::REFUSED);
    EXPECT_FALSE(board->reason().empty());
  }
  std::vector<BoardEntry> top;
  ASSERT_EQ(board->top(10, top), BoardStatus::OK);
  EXPECT_TRUE(top.empty());
}

// The database fails the third seat's update: the first two, done in the same
// transaction, are undone with it.
TEST_P(BoardBackend, AFailureMidRecordLeavesNothingOfTheMatch) {
  const std::unique_ptr<Board> board = makeBoard();
  claimAll(*board, 4);
  ASSERT_TRUE(plantFaultOn(key(3)));
  const MatchRecord record =
      match({{key(1), Outcome::WIN}, {key(2), Outcome::LOSS}, {key(3), Outcome::LOSS}, {key(4), Outcome::LOSS}});
  EXPECT_EQ(board->record(record), BoardStatus::AWAY);
  EXPECT_NE(board->reason().find("planted fault"), std::string::npos) << board->reason();
  for (int visitor = 1; visitor <= 4; ++visitor) {
    EXPECT_EQ(lineOf(*board, key(visitor)).matches, 0) << visitor;
  }
  ASSERT_TRUE(removeFault());
  ASSERT_EQ(board->record(record), BoardStatus::OK) << board->reason();
  EXPECT_EQ(lineOf(*board, key(1)).wins, 1);
  EXPECT_EQ(lineOf(*board, key(4)).matches, 1);
}

TEST_P(BoardBackend, ListsTheTopAndEachVisitorsRank) {
  const std::unique_ptr<Board> board = makeBoard();
  // 12 visitors with i wins out of 12 matches each, but 5 and 6 tie on wins: 6 has a
  // draw more. 13 has a name and no match.
  claimAll(*board, 13);
  for (int visitor = 1; visitor <= 12; ++visitor) {
    const int wins = visitor == 5 ? 6 : visitor;
    for (int m = 0; m < 12; ++m) {
      const Outcome outcome = m < wins ? Outcome::WIN : (visitor == 6 && m == 11) ? Outcome::DRAW : Outcome::LOSS;
      ASSERT_EQ(board->record(match({{key(visitor), outcome}})), BoardStatus::OK) << board->reason();
    }
  }
  std::vector<BoardEntry> top;
  ASSERT_EQ(board->top(10, top), BoardStatus::OK) << board->reason();
  const std::vector<std::string> order = {"v12", "v11", "v10", "v9", "v8", "v7", "v6", "v5", "v4", "v3"};
  ASSERT_EQ(top.size(), order.size());
  for (size_t i = 0; i < top.size(); ++i) {
    EXPECT_EQ(top[i].name, order[i]);
    EXPECT_EQ(top[i].rank, static_cast<int>(i + 1));
  }
  EXPECT_EQ(top[0].wins, 12);
  EXPECT_EQ(top[0].matches, 12);
  EXPECT_EQ(top[6].draws, 1);
  EXPECT_EQ(lineOf(*board, key(12)).rank, 1);
  EXPECT_EQ(lineOf(*board, key(6)).rank, 7);
  EXPECT_EQ(lineOf(*board, key(5)).rank, 8);
  EXPECT_EQ(lineOf(*board, key(1)).rank, 12);
  EXPECT_EQ(lineOf(*board, key(13)).rank, 0) << "no match, no rank";
  BoardEntry entry;
  EXPECT_EQ(board->standing(key(14), entry), BoardStatus::UNKNOWN);
  ASSERT_EQ(board->top(100, top), BoardStatus::OK);
  EXPECT_EQ(top.size(), 12u) << "only those who played";
}

// Equal wins and draws: fewer matches first, then the name.
TEST_P(BoardBackend, BreaksTiesByFewerMatchesThenByName) {
  const std::unique_ptr<Board> board = makeBoard();
  ASSERT_EQ(board->claim(key(1), "zed"), BoardStatus::OK);
  ASSERT_EQ(board->claim(key(2), "Amy"), BoardStatus::OK);
  ASSERT_EQ(board->claim(key(3), "bea"), BoardStatus::OK);
  ASSERT_EQ(board->record(match({{key(1), Outcome::WIN}, {key(2), Outcome::LOSS}, {key(3), Outcome::LOSS}})),
            BoardStatus::OK);
  ASSERT_EQ(board->record(match({{key(2), Outcome::WIN}, {key(3), Outcome::LOSS}})), BoardStatus::OK);
  ASSERT_EQ(board->record(match({{key(3), Outcome::WIN}})), BoardStatus::OK);
  // zed 1/1, Amy 1/2, bea 1/3.
  std::vector<BoardEntry> top;
  ASSERT_EQ(board->top(10, top), BoardStatus::OK);
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0].name, "zed");
  EXPECT_EQ(top[1].name, "Amy");
  EXPECT_EQ(top[2].name, "bea");
  ASSERT_EQ(board->record(match({{key(1), Outcome::LOSS}})), BoardStatus::OK);
  ASSERT_EQ(board->record(match({{key(1), Outcome::LOSS}})), BoardStatus::OK);
  // zed 1/3 and bea 1/3: by name, without case.
  ASSERT_EQ(board->top(10, top), BoardStatus::OK);
  EXPECT_EQ(top[1].name, "bea");
  EXPECT_EQ(top[2].name, "zed");
  EXPECT_EQ(lineOf(*board, key(1)).rank, 3);
}

TEST_P(BoardBackend, ForgetsANameAndItsRecord) {
  const std::unique_ptr<Board> board = makeBoard();
  claimAll(*board, 2);
  ASSERT_EQ(board->record(match({{key(1), Outcome::WIN}, {key(2), Outcome::LOSS}})), BoardStatus::OK);
  EXPECT_EQ(board->forget("V1"), BoardStatus::OK) << "compared without case";
  std::string name;
  EXPECT_EQ(board->nameOf(key(1), name), BoardStatus::UNKNOWN);
  std::vector<BoardEntry> top;
  ASSERT_EQ(board->top(10, top), BoardStatus::OK);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].name, "v2");
  EXPECT_EQ(board->forget("v1"), BoardStatus::UNKNOWN) << "gone already";
  EXPECT_EQ(board->forget("nobody"), BoardStatus::UNKNOWN);
  // The name is free again, and the key starts afresh under another.
  ASSERT_EQ(board->claim(key(3), "v1"), BoardStatus::OK);
  ASSERT_EQ(board->claim(key(1), "again"), BoardStatus::OK);
  EXPECT_EQ(lineOf(*board, key(1)).matches, 0);
}

// Two rooms on one SQLite file, or two arcades on one PostgreSQL database.
TEST_P(BoardBackend, TwoBoardsOnOneDatabaseKnowTheSameNames) {
  const std::unique_ptr<Board> one = makeBoard();
  const std::unique_ptr<Board> other = makeBoard();
  ASSERT_EQ(one->claim(key(1), "alice"), BoardStatus::OK) << one->reason();
  std::string name;
  ASSERT_EQ(other->nameOf(key(1), name), BoardStatus::OK) << other->reason();
  EXPECT_EQ(name, "alice");
  EXPECT_EQ(other->claim(key(2), "Alice"), BoardStatus::TAKEN);
  ASSERT_EQ(other->claim(key(2), "bob"), BoardStatus::OK);
  ASSERT_EQ(one->record(match({{key(1), Outcome::LOSS}, {key(2), Outcome::WIN}})), BoardStatus::OK);
  EXPECT_EQ(lineOf(*other, key(2)).wins, 1);
  EXPECT_EQ(lineOf(*other, key(1)).rank, 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardBackend, testing::Values(Backend::SQLITE, Backend::POSTGRES), boardtest::nameOf);

}  // namespace

// quazor --board and quazor --forget NAME, run as the program from a build folder: they
// read and change the board of the folder they run in, or of --board-url.

#include "BoardCommands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "BoardFixture.h"
#include "Program.h"

namespace {

using boardtest::Backend;
using boardtest::BoardBackend;
using boardtest::key;

class BoardCommands : public BoardBackend {
 protected:
  support::ProgramResult quazor(std::vector<std::string> arguments) const {
    if (GetParam() == Backend::POSTGRES) {
      arguments.push_back("--board-url");
      arguments.push_back(server_->url());
    }
    arguments.insert(arguments.begin(), QUAZOR_BINARY);
    return support::runProgram(arguments, harness::workDir());
  }

  void play(Board& board) {
    ASSERT_EQ(board.claim(key(1), "alice"), BoardStatus::OK) << board.reason();
    ASSERT_EQ(board.claim(key(2), "Bob_2"), BoardStatus::OK);
    ASSERT_EQ(board.claim(key(3), "carol"), BoardStatus::OK);
    MatchRecord match;
    match.seats = {{key(1), MatchOutcome::WIN}, {key(2), MatchOutcome::LOSS}, {key(3), MatchOutcome::LOSS}};
    ASSERT_EQ(board.record(match), BoardStatus::OK);
    ASSERT_EQ(board.record(match), BoardStatus::OK);
    match.seats = {{key(1), MatchOutcome::DRAW}, {key(2), MatchOutcome::DRAW}};
    ASSERT_EQ(board.record(match), BoardStatus::OK);
  }
};

TEST_P(BoardCommands, BoardPrintsAPlainTableOrSaysItIsEmpty) {
  support::ProgramResult result = quazor({"--board"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "The board is empty: no match has been recorded yet.\n");
  EXPECT_EQ(result.err, "");
  const std::unique_ptr<Board> board = makeBoard();
  play(*board);
  result = quazor({"--board"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "rank  name          wins  matches  draws\n"
            "   1  alice            2        3      1\n"
            "   2  Bob_2            0        3      1\n"
            "   3  carol            0        2      0\n");
  EXPECT_EQ(result.err, "");
}

TEST_P(BoardCommands, ForgetRemovesANameOrSaysNobodyHasIt) {
  const std::unique_ptr<Board> board = makeBoard();
  play(*board);
  support::ProgramResult result = quazor({"--forget", "ALICE"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Forgot ALICE and their record.\n");
  std::string name;
  EXPECT_EQ(board->nameOf(key(1), name), BoardStatus::UNKNOWN);
  for (const char* unknown : {"alice", "dave", "not a name"}) {
    result = quazor({"--forget", unknown});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string("quazor: nobody on the board is called ") + unknown + "\n");
  }
  result = quazor({"--board"});
  EXPECT_EQ(result.out,
            "rank  name          wins  matches  draws\n"
            "   1  Bob_2            0        3      1\n"
            "   2  carol            0        2      0\n");
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardCommands, testing::Values(Backend::SQLITE, Backend::POSTGRES),
                         boardtest::nameOf);

TEST(BoardCommandsAway, SayWhereTheBoardIsAndWhyItIsAwayWithStatus1) {
  std::ofstream(harness::workDir() + "/board.sqlite") << std::string(8192, 'x');
  for (const char* option : {"--board", "--forget"}) {
    std::vector<std::string> arguments = {QUAZOR_BINARY, option};
    if (std::string(option) == "--forget") {
      arguments.push_back("alice");
    }
    const support::ProgramResult result = support::runProgram(arguments, harness::workDir());
    EXPECT_EQ(result.status, 1) << option;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "quazor: the board (" + harness::workDir() + "/board.sqlite) is away: file is not a database\n");
  }
}

TEST(BoardCommandsAway, NeverShowThePasswordOfTheUrl) {
  if (support::PostgresServer::programs().empty()) {
    GTEST_SKIP() << "the PostgreSQL server is not installed (Debian package postgresql): no PostgreSQL test";
  }
  support::PostgresServer server;
  ASSERT_TRUE(server.running()) << server.error();
  ASSERT_TRUE(server.stop());
  const support::ProgramResult result =
      support::runProgram({QUAZOR_BINARY, "--board", "--board-url", server.url()}, harness::workDir());
  EXPECT_EQ(result.status, 1);
  const std::string shown = "postgresql://quazor:***@127.0.0.1:" + std::to_string(server.port()) + "/quazor";
  EXPECT_EQ(result.err.rfind("quazor: the board (" + shown + ") is away: ", 0), 0u) << result.err;
  EXPECT_EQ(result.err.find(server.password()), std::string::npos) << result.err;
}

}  // namespace

// Names and the board in the arcade's rooms: the real quazor --serve with its board in
// SQLite (the working folder's file) or in a PostgreSQL server of the test's own, the
// real quazor --visit in tmux, and the real quazor --board reading what was recorded.

#include "ArcadeFixture.h"

#include "PostgresServer.h"

namespace {

enum class Store { SQLITE, POSTGRESQL };

// An arcade with, once startPostgres() has run, a PostgreSQL server of the test's own.
class ArcadeBesidePostgres : public ArcadeProcess {
 protected:
  void TearDown() override {
    ArcadeProcess::TearDown();
    server_.reset();
  }
  // Starts the server; skips the test where PostgreSQL's server is not installed.
  void startPostgres() {
    if (support::PostgresServer::programs().empty()) {
      GTEST_SKIP() << "the PostgreSQL server is not installed (Debian package postgresql): no PostgreSQL test";
    }
    server_ = std::make_unique<support::PostgresServer>();
    ASSERT_TRUE(server_->running()) << server_->error();
  }
  std::unique_ptr<support::PostgresServer> server_;
};

class ArcadeBoard : public ArcadeBesidePostgres, public testing::WithParamInterface<Store> {
 protected:
  void SetUp() override {
    ArcadeProcess::SetUp();
    if (GetParam() == Store::POSTGRESQL) {
      startPostgres();
    }
  }

  // The arguments that name the board: none for the SQLite file.
  std::vector<std::string> boardArguments() const {
    if (!server_) {
      return {};
    }
    return {"--board-url", server_->url()};
  }
  void serveWithBoard(int rooms) { serve(rooms, boardArguments()); }

  // quazor --board in the arcade's folder: its output once it has ended.
  std::string board() {
    std::vector<std::string> arguments = {"--board"};
    const std::vector<std::string> more = boardArguments();
    arguments.insert(arguments.end(), more.begin(), more.end());
    const pid_t shown = start(arguments, "board");
    EXPECT_EQ(statusOf(shown), 0) << errorsOf("board");
    return readAll(root_ + "/board.out");
  }

  // A visit of the key that answers the name question with each of the names in turn;
  // it waits for the question before each (the screen holds every question so far).
  e2e::Tmux& visitNamed(const std::string& fingerprint, const std::vector<std::string>& names) {
    e2e::Tmux& terminal = visitIn(fingerprint, "xterm-256color", 80, 24, false);
    size_t asked = 0;
    for (const std::string& name : names) {
      // The next question: one more "Your name:" than were answered.
      ++asked;
      EXPECT_TRUE(terminal.waitUntil(
          [asked](const std::string& screen) {
            size_t found = 0;
            for (size_t at = screen.find("Your name:"); at != std::string::npos; at = screen.find("Your name:", at + 1)) {
              ++found;
            }
            return found >= asked;
          },
          kWait))
          << terminal.screen();
      terminal.type(name);
      terminal.keys({"Enter"});
    }
    return terminal;
  }

  std::unique_ptr<support::PostgresServer> server_;
};

TEST_P(ArcadeBoard, AFirstVisitIsAskedForANameThatIsFreeAndTheRoomGreetsItByIt) {
  serveWithBoard(1);
  e2e::Tmux& alice = visitNamed(key(1), {"no way!", "alice"});
  EXPECT_TRUE(alice.waitFor("hello alice, seat 1", kWait)) << alice.screen() << visitFile(1, "err");
  EXPECT_EQ(visitFile(1, "err"), "");
  EXPECT_TRUE(waitForLog("named its key alice")) << log();
  // A name is compared without case: "ALICE" is hers, and the next one is asked again.
  // The refusal shows until the next name is given: the room's screen takes its place.
  e2e::Tmux& bob = visitNamed(key(2), {"ALICE"});
  EXPECT_TRUE(bob.waitFor("That name is taken; choose another.", kWait)) << bob.screen();
  bob.type("bob");
  bob.keys({"Enter"});
  EXPECT_TRUE(bob.waitFor("hello bob, seat 2", kWait)) << bob.screen() << visitFile(2, "err");
  // The seats of the room show the names to everyone else.
  EXPECT_TRUE(alice.waitFor("2 bob", kWait)) << alice.screen();
  EXPECT_TRUE(bob.waitFor("1 alice", kWait)) << bob.screen();
}

TEST_P(ArcadeBoard, AFinishedMatchIsRecordedShownInTheRoomAndByTheBoardCommand) {
  serveWithBoard(1);
  e2e::Tmux& alice = visitNamed(key(1), {"alice"});
  ASSERT_TRUE(alice.waitFor("hello alice, seat 1", kWait)) << alice.screen();
  // Space starts the match at once; a bike nobody steers soon meets a wall.
  alice.type(" ");
  ASSERT_TRUE(waitForLog("room 1 finished a match of 1 visitors")) << log();
  // The game-over screen and its countdown show the board and her own rank.
  EXPECT_TRUE(alice.waitFor("TOP 10", kWait)) << alice.screen();
  EXPECT_TRUE(alice.waitFor("1 alice", kWait)) << alice.screen();
  EXPECT_TRUE(alice.waitFor("your rank: 1", kWait)) << alice.screen();
  const std::string table = board();
  EXPECT_NE(table.find("alice"), std::string::npos) << table;
  // One match, and either a win (wins 1) or not: the line holds the one match.
  std::istringstream lines(table);
  std::string heading;
  std::string line;
  std::getline(lines, heading);
  std::getline(lines, line);
  int rank = 0;
  char name[16] = {};
  long wins = -1;
  long matches = -1;
  long draws = -1;
  ASSERT_EQ(std::sscanf(line.c_str(), "%d %15s %ld %ld %ld", &rank, name, &wins, &matches, &draws), 5) << table;
  EXPECT_EQ(rank, 1);
  EXPECT_STREQ(name, "alice");
  EXPECT_EQ(matches, 1);
  EXPECT_LE(wins + draws, 1);
}

TEST_P(ArcadeBoard, AfterARestartTheKeyIsGreetedByItsNameWithoutBeingAsked) {
  serveWithBoard(1);
  e2e::Tmux& first = visitNamed(key(1), {"alice"});
  ASSERT_TRUE(first.waitFor("hello alice, seat 1", kWait)) << first.screen();
  first.type("q");
  ASSERT_TRUE(waitForLog("visit v1 left room 1")) << log();
  ASSERT_EQ(endArcade(), 0);
  serveWithBoard(1);
  e2e::Tmux& again = visitIn(key(1), "xterm-256color", 80, 24, false);
  EXPECT_TRUE(again.waitFor("hello alice, seat 1", kWait)) << again.screen() << visitFile(2, "err");
  EXPECT_EQ(again.screen().find("Your name:"), std::string::npos) << again.screen();
  // The log goes on after the first run's lines.
  const std::string lines = log();
  EXPECT_LT(lines.find("visit v1 left room 1"), lines.rfind(" the arcade listens at ")) << lines;
  EXPECT_NE(lines.find(" the arcade listens at "), lines.rfind(" the arcade listens at ")) << lines;
}

INSTANTIATE_TEST_SUITE_P(Stores, ArcadeBoard, testing::Values(Store::SQLITE, Store::POSTGRESQL),
                         [](const testing::TestParamInfo<Store>& info) {
                           return std::string(info.param == Store::SQLITE ? "SQLite" : "PostgreSQL");
                         });

using ArcadeBoardFaults = ArcadeProcess;

TEST_F(ArcadeBoardFaults, ACorruptBoardFileLetsTheArcadePlayOnWithoutNames) {
  {
    std::ofstream garbage(work_ + "/board.sqlite", std::ios::binary);
    garbage << std::string(8192, '\x5a');
  }
  serve(1);
  e2e::Tmux& terminal = visitIn(key(1), "xterm-256color", 80, 24, false);
  EXPECT_TRUE(terminal.waitFor("you: seat 1", kWait)) << terminal.screen() << visitFile(1, "err");
  EXPECT_TRUE(terminal.waitFor("the board is away", kWait)) << terminal.screen();
  EXPECT_EQ(terminal.screen().find("Your name:"), std::string::npos);
  EXPECT_TRUE(waitForLog("the board is away (")) << log();
  // One line for its going away, however many visits come while it is.
  EXPECT_EQ(arrive(key(2)), placed(1, 2));
  EXPECT_EQ(arrive(key(3)), placed(1, 3));
  const std::string text = log();
  size_t lines = 0;
  for (size_t at = text.find("the board is away ("); at != std::string::npos;
       at = text.find("the board is away (", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1u) << text;
}

class ArcadePostgres : public ArcadeBesidePostgres {
 protected:
  void SetUp() override {
    ArcadeProcess::SetUp();
    startPostgres();
  }
};

TEST_F(ArcadePostgres, TwoArcadesOnOneBoardUrlKnowTheSameNames) {
  serve(1, {"--board-url", server_->url()});
  EXPECT_EQ(arrive(key(1)), placed(1, 1));
  ASSERT_TRUE(waitForLog("named its key " + nameFor(key(1)))) << log();
  // Another machine's arcade: a folder, socket and room of its own, the same database.
  useSite(1);
  serve(1, {"--board-url", server_->url()});
  e2e::Tmux& terminal = visitIn(key(1), "xterm-256color", 80, 24, false);
  EXPECT_TRUE(terminal.waitFor("hello " + nameFor(key(1)) + ", seat 1", kWait)) << terminal.screen();
  EXPECT_EQ(terminal.screen().find("Your name:"), std::string::npos);
  // And a name given there is taken here too.
  EXPECT_EQ(arrive(key(2)), placed(1, 2));
  useSite(0);
  peers_.push_back(std::make_unique<Peer>(sockets_ + "/arcade"));
  peers_.back()->send(visitLine(key(3)));
  ASSERT_EQ(peers_.back()->answer(), "name?");
  peers_.back()->send("name " + nameFor(key(2)) + "\n");
  EXPECT_EQ(peers_.back()->answer(), "name? taken");
}

TEST_F(ArcadePostgres, StoppingTheServerMidRunLeavesTheArcadePlaying) {
  serve(1, {"--board-url", server_->url()});
  e2e::Tmux& terminal = visitIn(key(1), "xterm-256color");
  ASSERT_TRUE(terminal.waitFor("hello " + nameFor(key(1)) + ", seat 1", kWait)) << terminal.screen();
  ASSERT_TRUE(server_->stop()) << server_->error();
  // The next visit is placed without a name, and the room says the board is away.
  EXPECT_EQ(arrive(key(2)), placed(1, 2));
  EXPECT_TRUE(waitForLog("the board is away (")) << log();
  EXPECT_TRUE(terminal.waitFor("the board is away", kWait)) << terminal.screen();
  // The room plays on: the visitor's Space starts a match, which ends and is kept.
  terminal.type(" ");
  EXPECT_TRUE(waitForLog("room 1 finished a match of")) << log();
  // Once the server is back, the board answers again and the kept match is written.
  ASSERT_TRUE(server_->start()) << server_->error();
  EXPECT_TRUE(waitUntil([&] { return log().find("the board answers again") != std::string::npos; }, 60000)) << log();
}

}  // namespace

// The arcade: the real quazor --serve, started by the test with no terminal and standard
// input /dev/null, in a working folder of its own with its own state and runtime
// folders. Visitors are either the test's own connections that speak the arcade's line
// (to place many at once) or the real quazor --visit in tmux panes, whose terminals go
// to the real rooms the arcade starts.

#include "ArcadeFixture.h"

namespace {

TEST_F(ArcadeProcess, FourVisitorsShareRoomOneAndTheFifthStartsRoomTwo) {
  serve(8);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(arrive(key(i)), placed(1, i));
  }
  EXPECT_EQ(rooms().size(), 1u);
  EXPECT_EQ(arrive(key(5)), placed(2, 5));
  // Each room is a process of its own, in its own folder below the arcade's, listening
  // at the socket the answer names.
  ASSERT_TRUE(waitUntil([&] { return rooms().size() == 2; })) << log();
  for (const auto& [room, pid] : rooms()) {
    SCOPED_TRACE(room);
    EXPECT_TRUE(runs(pid));
    // The room's socket exists once its process has moved into its folder and started.
    EXPECT_TRUE(waitUntil([&] { return fs::is_socket(sockets_ + "/room-" + std::to_string(room)); }));
    std::error_code error;
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", error),
              fs::canonical(work_ + "/rooms/" + std::to_string(room)));
    EXPECT_EQ(fs::status(work_ + "/rooms/" + std::to_string(room)).permissions(), fs::perms::owner_all);
  }
}

TEST_F(ArcadeProcess, AFreeSeatIsTakenByTheNextVisitorAndAnEmptyRoomEnds) {
  serve(8);
  for (int i = 1; i <= 5; ++i) {
    arrive(key(i));
  }
  const pid_t second = rooms().at(2);
  peers_[1]->close();  // v2, of room 1
  ASSERT_TRUE(waitForLog("visit v2 left room 1")) << log();
  EXPECT_EQ(arrive(key(6)), placed(1, 6));
  // The last visitor of room 2 leaves: its process ends, and the next room to start
  // takes the number again.
  peers_[4]->close();
  ASSERT_TRUE(waitForLog("room 2 has no visitor left and ends")) << log();
  EXPECT_TRUE(waitUntil([&] { return !runs(second); })) << log();
  ASSERT_TRUE(waitForLog("room 2 ended")) << log();
  EXPECT_EQ(arrive(key(7)), placed(2, 7));
  EXPECT_TRUE(waitUntil([&] { return rooms().at(2) != second && runs(rooms().at(2)); }));
}

TEST_F(ArcadeProcess, VisitorsWatchOnceEveryRoomIsFullAndThenAreRefused) {
  serve(1);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(arrive(key(i)), placed(1, i));
  }
  for (int i = 5; i <= 12; ++i) {
    EXPECT_EQ(arrive(key(i)), placed(1, i, "spectator"));
  }
  EXPECT_EQ(arrive(key(13)), "refused every place in the arcade is taken");
  EXPECT_TRUE(peers_.back()->closedByArcade());
  // A watcher's place that is free again goes to the next visitor.
  peers_[6]->close();
  ASSERT_TRUE(waitForLog("visit v7 left room 1")) << log();
  EXPECT_EQ(arrive(key(14)), placed(1, 13, "spectator"));
  EXPECT_EQ(rooms().size(), 1u);
}

TEST_F(ArcadeProcess, AKeyVisitsTwiceAtOnceAtMost) {
  serve(8);
  EXPECT_EQ(arrive(key(1)), placed(1, 1));
  EXPECT_EQ(arrive(key(1)), placed(1, 2));
  EXPECT_EQ(arrive(key(1)), "refused this key is already in the arcade twice");
  EXPECT_TRUE(peers_.back()->closedByArcade());
  EXPECT_EQ(arrive(key(2)), placed(1, 3));
  peers_[0]->close();
  ASSERT_TRUE(waitForLog("visit v1 left room 1")) << log();
  EXPECT_EQ(arrive(key(1)), placed(1, 4));
}

TEST_F(ArcadeProcess, TheArcadeHoldsSixtyFourVisitsAtMost) {
  // Six rooms hold 72: the arcade's own limit comes first.
  serve(6);
  for (int i = 1; i <= 64; ++i) {
    const std::string answer = arrive(key((i + 1) / 2));
    SCOPED_TRACE(i);
    ASSERT_EQ(answer.compare(0, 5, "room "), 0) << answer;
    EXPECT_NE(answer.find(i <= 24 ? " player" : " spectator"), std::string::npos) << answer;
  }
  EXPECT_EQ(rooms().size(), 6u);
  EXPECT_EQ(arrive(key(100)), "refused the arcade is full");
  peers_[63]->close();
  ASSERT_TRUE(waitForLog("visit v64 left")) << log();
  EXPECT_NE(arrive(key(100)).find(" v65 spectator"), std::string::npos);
}

struct Garbage {
  const char* name;
  std::string bytes;
  std::string answer;
};

TEST_F(ArcadeProcess, GarbageIsRefusedAndClosedWithoutDisturbingTheOthers) {
  serve(8);
  EXPECT_EQ(arrive(key(1)), placed(1, 1));
  const Garbage cases[] = {
      {"another line", "hello\n", "refused the request is not a visit"},
      {"another version", "quazor-arcade/2 visit " + key(2) + " xterm\n", "refused the request is not a visit"},
      {"a bad key", "quazor-arcade/1 visit SHA256:short xterm\n", "refused the request is not a visit"},
      {"a type with a path", "quazor-arcade/1 visit " + key(2) + " ../x\n", "refused the request is not a visit"},
      {"a control character", "quazor-arcade/1 visit " + key(2) + " xterm\r\n", "refused the request is not a visit"},
      {"bytes after the line", visitLine(key(2)) + "more\n", "refused the request is not a visit"},
      {"a nul byte", std::string("quazor-arcade/1\0 visit", 22) + "\n", "refused the request is not a visit"},
      {"a line too long", std::string(300, 'x'), "refused the request is too long"},
      {"a long line at last", std::string(256, 'x') + "\n", "refused the request is too long"},
  };
  // Peers that send nothing, or half a line, meanwhile wait for their time to run out.
  Peer silent(sockets_ + "/arcade");
  Peer half(sockets_ + "/arcade");
  half.send("quazor-arcade/1 vis");
  const auto started = std::chrono::steady_clock::now();
  for (const Garbage& c : cases) {
    SCOPED_TRACE(c.name);
    Peer peer(sockets_ + "/arcade");
    peer.send(c.bytes);
    EXPECT_EQ(peer.answer(), c.answer);
    EXPECT_TRUE(peer.closedByArcade());
  }
  // None of it held the arcade, took a place or touched the visitor already in.
  EXPECT_EQ(arrive(key(3)), placed(1, 2));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
  EXPECT_EQ(silent.answer(), "refused no request came in time");
  EXPECT_EQ(half.answer(), "refused no request came in time");
  EXPECT_TRUE(half.closedByArcade());
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(4500));
  EXPECT_EQ(arrive(key(4)), placed(1, 3));
  EXPECT_TRUE(runs(rooms().at(1)));
  EXPECT_EQ(rooms().size(), 1u);
}

TEST_F(ArcadeProcess, ASecondArcadeIsRefusedInOneLine) {
  serve(2);
  EXPECT_EQ(arrive(key(1)), placed(1, 1));
  const pid_t second = start({"--serve"}, "second");
  EXPECT_EQ(statusOf(second), 1);
  EXPECT_EQ(errorsOf("second"), "quazor: an arcade is already running at " + sockets_ + "\n");
  // The first arcade serves on, at its socket.
  EXPECT_EQ(arrive(key(2)), placed(1, 2));
  EXPECT_EQ(endArcade(), 0);
}

// A peer of another user can only reach the socket here because the test opens the
// folders and the socket to everyone once the arcade listens; it is still refused.
TEST_F(ArcadeProcess, APeerOfAnotherUserIsRefusedAndLogged) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only root can start a process of another user";
  }
  serve(1);
  for (const std::string& path : {root_, root_ + "/run", sockets_}) {
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
  }
  ASSERT_EQ(chmod((sockets_ + "/arcade").c_str(), 0666), 0);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    std::string answer = "no setuid";
    if (setgid(65534) == 0 && setuid(65534) == 0) {
      Peer peer(sockets_ + "/arcade");
      answer = "not connected";
      if (peer.connected()) {
        peer.send(visitLine(key(1)));
        answer = peer.answer();
      }
    }
    const ssize_t ignored = write(report[1], answer.data(), answer.size());
    (void)ignored;
    _exit(0);
  }
  close(report[1]);
  EXPECT_EQ(statusOf(child), 0);
  char bytes[256] = {};
  const ssize_t got = read(report[0], bytes, sizeof bytes - 1);
  close(report[0]);
  EXPECT_EQ(std::string(bytes, got > 0 ? static_cast<size_t>(got) : 0), "refused this arcade serves its own user only");
  EXPECT_TRUE(waitForLog("refused a peer of user 65534 (process " + std::to_string(child) +
                         "): not the arcade's user"))
      << log();
  // It took no place: the arcade's first visitor starts room 1 as v1.
  EXPECT_TRUE(rooms().empty());
  EXPECT_EQ(arrive(key(1)), placed(1, 1));
}

struct Ending {
  const char* name;
  int signal;
};

class ArcadeEndings : public ArcadeProcess, public testing::WithParamInterface<Ending> {};

TEST_P(ArcadeEndings, EndEveryRoomGiveEveryTerminalBackAndRemoveTheSocket) {
  serve(2);
  // Two visits play in room 1, one in room 2 (the first room has its four seats with
  // the test's own visitors), each a real terminal of its own type.
  e2e::Tmux& first = visitIn(key(1), "xterm-256color");
  ASSERT_TRUE(waitForLog("visit v1 of ")) << log() << visitFile(1, "err");
  e2e::Tmux& second = visitIn(key(2), "screen-256color", 100, 30);
  ASSERT_TRUE(waitForLog("visit v2 of ")) << log() << visitFile(2, "err");
  arrive(key(3));
  arrive(key(4));
  e2e::Tmux& third = visitIn(key(5), "xterm", 90, 26);
  ASSERT_TRUE(waitForLog("visit v5 of ")) << log() << visitFile(3, "err");
  EXPECT_NE(log().find("plays in room 2"), std::string::npos) << log();
  // Each terminal is the room's now: on its second screen, cursor hidden.
  for (e2e::Tmux* terminal : {&first, &second, &third}) {
    EXPECT_TRUE(waitUntil([&] { return terminal->format("#{alternate_on}") == "1"; })) << terminal->screen();
  }
  for (int room = 1; room <= 2; ++room) {
    EXPECT_TRUE(waitUntil([&] { return readAll(work_ + "/rooms/" + std::to_string(room) + "/brimstack.log").find(
                                           "joined as a player") != std::string::npos; }));
  }
  const std::vector<pid_t> roomProcesses = roomPids();
  ASSERT_EQ(roomProcesses.size(), 2u);
  // The visits, the join program by now, still hold their connections to the arcade.
  EXPECT_EQ(log().find(" left"), std::string::npos) << log();

  EXPECT_EQ(endArcade(GetParam().signal), 0);
  // The arcade ended only once its rooms had.
  for (const pid_t room : roomProcesses) {
    EXPECT_FALSE(runs(room));
  }
  EXPECT_FALSE(fs::exists(sockets_ + "/arcade"));
  const std::vector<std::string> lines = e2e::linesOf(log());
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(" the arcade has closed"), std::string::npos) << log();
  int number = 0;
  for (e2e::Tmux* terminal : {&first, &second, &third}) {
    SCOPED_TRACE(++number);
    EXPECT_EQ(visitStatus(number), 0) << visitFile(number, "err");
    EXPECT_TRUE(terminal->waitFor("visit over", kWait)) << terminal->screen();
    EXPECT_NE(terminal->screen().find("quazor: the arcade has closed"), std::string::npos) << terminal->screen();
    EXPECT_EQ(visitFile(number, "err"), "");
    EXPECT_EQ(visitFile(number, "after"), visitFile(number, "before"));
    EXPECT_NE(visitFile(number, "after").find(" icanon "), std::string::npos);
    EXPECT_EQ(terminal->format("#{alternate_on}"), "0");
    EXPECT_EQ(terminal->format("#{cursor_flag}"), "1");
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, ArcadeEndings,
                         testing::Values(Ending{"SIGTERM", SIGTERM}, Ending{"SIGINT", SIGINT}),
                         [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

TEST_F(ArcadeProcess, AVisitThatDiesFreesItsPlaceAndItsEmptyRoomEnds) {
  serve(1);
  e2e::Tmux& terminal = visitIn(key(1), "xterm-256color");
  ASSERT_TRUE(waitForLog("visit v1 of ")) << log() << visitFile(1, "err");
  ASSERT_TRUE(waitUntil([&] { return terminal.format("#{alternate_on}") == "1"; })) << terminal.screen();
  const pid_t room = rooms().at(1);
  // The visit became the join program; killed, it lets go of the arcade's connection.
  int visit = 0;
  std::istringstream lines(log());
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" visit v1 of ") != std::string::npos) {
      std::sscanf(line.c_str() + line.find("(process "), "(process %d", &visit);
    }
  }
  ASSERT_GT(visit, 0) << log();
  ASSERT_NE(readAll("/proc/" + std::to_string(visit) + "/cmdline").find("quazor-join"), std::string::npos);
  EXPECT_EQ(log().find(" left"), std::string::npos) << log();
  kill(visit, SIGKILL);
  EXPECT_TRUE(waitForLog("visit v1 left room 1")) << log();
  EXPECT_TRUE(waitForLog("room 1 has no visitor left and ends")) << log();
  EXPECT_TRUE(waitUntil([&] { return !runs(room); }));
  // Its seats are all free again: four new visitors play in the next room 1.
  for (int i = 2; i <= 5; ++i) {
    EXPECT_EQ(arrive(key(i)), placed(1, i));
  }
}

TEST_F(ArcadeProcess, ARefusedVisitSaysWhyInOneLine) {
  serve(1);
  arrive(key(1));
  arrive(key(1));
  // The key has its name from the first of them: the third visit is not asked.
  visitIn(key(1), "xterm-256color", 80, 24, false);
  EXPECT_EQ(visitStatus(1), 1);
  EXPECT_EQ(visitFile(1, "err"), "quazor: this key is already in the arcade twice\n");
  EXPECT_EQ(visitFile(1, "after"), visitFile(1, "before"));
  // With no arcade, the visit says so.
  EXPECT_EQ(endArcade(), 0);
  visitIn(key(2), "xterm-256color", 80, 24, false);
  EXPECT_EQ(visitStatus(2), 1);
  EXPECT_EQ(visitFile(2, "err"), "quazor: the arcade is closed; try again later\n");
}

TEST_F(ArcadeProcess, ABadFingerprintIsRefusedBeforeAnythingIsUsed) {
  serve(1);
  const std::string before = log();
  const std::string fingerprints[] = {
      "",
      "SHA256:",
      "SHA256:short",
      key(1).substr(0, 49),
      key(1) + "k",
      "MD5:16:27:ac:a5:76:28:2d:36:63:1b:56:4d:eb:df:a6:48",
      "sha256:" + key(1).substr(7),
      key(1).substr(0, 49) + "=",
      key(1).substr(0, 49) + "\n",
      key(1).substr(0, 49) + " ",
      "SHA256:" + std::string(42, 'k') + "-",
      "-h",
  };
  int number = 0;
  for (const std::string& fingerprint : fingerprints) {
    SCOPED_TRACE(fingerprint);
    // No terminal either: the fingerprint is looked at first.
    const pid_t visit = start({"--visit", fingerprint}, "visit" + std::to_string(++number));
    EXPECT_EQ(statusOf(visit), 1);
    EXPECT_EQ(errorsOf("visit" + std::to_string(number)),
              "quazor: --visit takes a key's fingerprint (SHA256: and 43 characters of base64)\n");
  }
  // The arcade heard of none of them, and nothing was made for them.
  EXPECT_EQ(log(), before);
  EXPECT_TRUE(fs::is_empty(root_ + "/state"));
  EXPECT_TRUE(fs::is_empty(root_ + "/home"));
  // A good fingerprint without a terminal comes as far as that.
  const pid_t visit = start({"--visit", key(1)}, "terminal");
  EXPECT_EQ(statusOf(visit), 1);
  EXPECT_EQ(errorsOf("terminal"), "quazor: a visit plays in a terminal; log in with ssh -t\n");
  EXPECT_EQ(log(), before);
}

}  // namespace

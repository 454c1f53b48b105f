// A room's link to the arcade, on pipes (and a socket) of the test's in place of the
// room's standard input and output.

#include "RoomLink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <brimstack/EventStep.h>
#include <brimstack/GameManager.h>
#include "Drain.h"
#include "Harness.h"
#include "Seats.h"

using namespace brimstack;

namespace {

constexpr const char* kCaller = "RoomLink::poll()";

// Counts the loop's steps, and ends the loop itself should the link never do it.
class StepCounter : public Object {
 public:
  StepCounter() { registerInterest(STEP_EVENT); }
  int eventHandler(Event* event) override {
    if (event->isType(STEP_EVENT) && ++steps >= 100) {
      GameManager::getInstance().setGameOver();
    }
    return 1;
  }
  int steps = 0;
};

class RoomLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(in_), 0);
    ASSERT_EQ(pipe(out_), 0);
    inFlags_ = fcntl(in_[0], F_GETFL);
    outFlags_ = fcntl(out_[1], F_GETFL);
    link_ = new RoomLink(in_[0], out_[1]);  // the world owns it
  }
  void TearDown() override {
    // The link neither closes its descriptors nor changes their flags.
    EXPECT_EQ(fcntl(in_[0], F_GETFL), inFlags_);
    EXPECT_EQ(fcntl(out_[1], F_GETFL), outFlags_);
  }
  void say(const std::string& text) {
    ASSERT_EQ(write(in_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Fills the output pipe to the brim through a description of the test's own, so that
  // the link's next write cannot go.
  void fillOutput() {
    const int filler = open(("/proc/self/fd/" + std::to_string(out_[1])).c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(filler, 0);
    const std::string block(4096, '.');
    while (write(filler, block.data(), block.size()) > 0) {
    }
    while (write(filler, ".", 1) > 0) {
    }
    close(filler);
  }

  int in_[2] = {-1, -1};
  int out_[2] = {-1, -1};
  int inFlags_ = 0;
  int outFlags_ = 0;
  RoomLink* link_ = nullptr;
};

TEST_F(RoomLinkTest, TakesWholeLinesOnlyAndPassesOverThoseItDoesNotKnow) {
  say("name v1 Bob\npart");
  link_->poll();
  EXPECT_EQ(link_->ignoredLines(), 1);
  say("ly said so\n");
  link_->poll();
  EXPECT_EQ(link_->ignoredLines(), 2);
  EXPECT_EQ(harness::countLogLines(kCaller, "ignored a line of 11 bytes from the arcade"), 1);
  EXPECT_EQ(harness::countLogLines(kCaller, "ignored a line of 14 bytes from the arcade"), 1);
  // A line longer than any of the arcade's is passed over whole, over several reads,
  // and the line after it is a line of its own.
  say(std::string(RoomLink::LINE_MAX + 1, 'x'));
  link_->poll();
  say(std::string(20000, 'y') + "\nz\n");
  for (int i = 0; i < 4; ++i) {
    link_->poll();
  }
  EXPECT_EQ(link_->ignoredLines(), 4);
  EXPECT_EQ(harness::countLogLines(kCaller, "ignored a line of 1 bytes from the arcade"), 1);
  EXPECT_FALSE(link_->atEnd());
  EXPECT_EQ(link_->getFailure(), nullptr);
  EXPECT_EQ(drain(out_[0]), "") << "the link answered what it does not know";
}

// The arcade's lines about the board reach the room's seats; a line that breaks their
// form is passed over and changes nothing.
TEST_F(RoomLinkTest, TheBoardsLinesReachTheSeatsAndMalformedOnesChangeNothing) {
  auto* const seats = new Seats(Seats::Kind::ROOM);
  link_->reportMovesOf(seats);
  say("name v1 alice\nname v2 Bob_2\nrank v1 3\ntop 1:Bob_2:7 2:alice:3\nboard away\n");
  link_->poll();
  EXPECT_EQ(link_->ignoredLines(), 0);
  EXPECT_EQ(seats->nameOfTag("v1"), "alice");
  EXPECT_EQ(seats->nameOfTag("v2"), "Bob_2");
  EXPECT_EQ(seats->rankOfTag("v1"), 3);
  EXPECT_EQ(seats->rankOfTag("v2"), 0) << "no rank told";
  EXPECT_EQ(seats->getTop(), (std::vector<std::string>{"1 Bob_2 7", "2 alice 3"}));
  EXPECT_TRUE(seats->isBoardAway());
  std::string top11 = "top";
  for (int i = 1; i <= 11; ++i) {
    top11 += " " + std::to_string(i) + ":n" + std::to_string(i) + ":1";
  }
  const std::string malformed[] = {
      "name v3 al!ce", "name v/3 carol", "name v3", "name v3 carol more", "name v3 abcdefghijklm",
      "rank v1 x",     "rank v1 -1",     "rank v1",  "top 1:alice",        "top 1:al ice:3",
      "top 1:alice:x", "top x:alice:3",  top11,      "board gone",         "board away now",
  };
  int ignored = 0;
  for (const std::string& line : malformed) {
    SCOPED_TRACE(line);
    say(line + "\n");
    link_->poll();
    EXPECT_EQ(link_->ignoredLines(), ++ignored);
  }
  EXPECT_EQ(seats->nameOfTag("v3"), "");
  EXPECT_EQ(seats->rankOfTag("v1"), 3);
  EXPECT_EQ(seats->getTop(), (std::vector<std::string>{"1 Bob_2 7", "2 alice 3"}));
  say("board back\ntop\n");
  link_->poll();
  EXPECT_FALSE(seats->isBoardAway());
  EXPECT_TRUE(seats->getTop().empty()) << "an empty board has an empty top";
}

// A finished match goes out as its line in the step after the rules kept it.
TEST_F(RoomLinkTest, AFinishedMatchGoesToTheArcadeInTheNextStep) {
  auto* const seats = new Seats(Seats::Kind::ROOM);
  link_->reportMovesOf(seats);
  seats->finishMatch("match v1=win v2=loss");
  seats->finishMatch("match v1=draw v2=draw");
  new StepCounter;
  GameManager::getInstance().run(1);
  EXPECT_EQ(drain(out_[0]), "match v1=win v2=loss\nmatch v1=draw v2=draw\n");
  EXPECT_TRUE(seats->takeFinishedMatches().empty());
}

TEST_F(RoomLinkTest, TheEndOfItsInputEndsTheGameInThatStep) {
  auto* const counter = new StepCounter;
  say("a last line\n");
  close(in_[1]);
  GameManager::getInstance().run(1);
  EXPECT_EQ(counter->steps, 1);
  EXPECT_TRUE(link_->atEnd());
  EXPECT_EQ(link_->ignoredLines(), 1) << "the line before the end is read first";
  EXPECT_EQ(harness::countLogLines(kCaller, "the arcade has gone; ending the room"), 1);
}

TEST_F(RoomLinkTest, WatchingWritesItsLineAndAFullPipeHoldsUpNoStep) {
  EXPECT_TRUE(link_->watching("v1"));
  EXPECT_EQ(drain(out_[0]), "watching v1\n");
  // A tag that no request could carry would break the line: it is not sent, and the
  // link goes on.
  for (const std::string& tag : std::vector<std::string>{"", "v1\nwatching v2", "v 1", std::string(33, 'v')}) {
    EXPECT_FALSE(link_->watching(tag)) << tag;
  }
  EXPECT_EQ(drain(out_[0]), "");
  EXPECT_EQ(link_->getFailure(), nullptr);
  EXPECT_TRUE(link_->watching("v2_x-3"));
  EXPECT_EQ(drain(out_[0]), "watching v2_x-3\n");

  // The arcade is busy: the lines wait in the backlog, in order, and go once it reads.
  fillOutput();
  std::string expected;
  for (int visitor = 2; visitor < 200; ++visitor) {
    const std::string tag = "v" + std::to_string(visitor);
    EXPECT_TRUE(link_->watching(tag));
    expected += "watching " + tag + "\n";
  }
  link_->poll();
  EXPECT_EQ(link_->backlog(), expected.size());
  std::string read = drain(out_[0]);
  for (int i = 0; i < 100 && link_->backlog() > 0; ++i) {
    link_->poll();
    read += drain(out_[0]);
  }
  EXPECT_EQ(link_->backlog(), 0U);
  const std::string lines = read.substr(read.find_first_not_of('.'));
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(link_->getFailure(), nullptr);
}

TEST_F(RoomLinkTest, ABacklogThatWouldOverflowFailsTheLinkAndEndsTheGame) {
  fillOutput();
  const std::string tag(30, 't');
  int kept = 0;
  while (link_->watching(tag) && kept < 100000) {
    ++kept;
  }
  const size_t line = std::string("watching " + tag + "\n").size();
  EXPECT_EQ(static_cast<size_t>(kept), RoomLink::BACKLOG_MAX / line);
  ASSERT_NE(link_->getFailure(), nullptr);
  EXPECT_LE(link_->backlog(), RoomLink::BACKLOG_MAX);
  auto* const counter = new StepCounter;
  GameManager::getInstance().run(1);
  EXPECT_EQ(counter->steps, 1);
  EXPECT_EQ(harness::countLogLines(kCaller, std::string("the link to the arcade failed: ") + link_->getFailure() +
                                                "; ending the room"),
            1);
}

// The arcade's end of the pipe closed: the write fails rather than ending the process
// with SIGPIPE, so that the room can still give its terminals back.
TEST_F(RoomLinkTest, AReaderThatHasGoneFailsTheLinkWithoutASignal) {
  close(out_[0]);
  EXPECT_FALSE(link_->watching("v1"));
  EXPECT_STREQ(link_->getFailure(), "the arcade has closed its end");
}

TEST(RoomLinkOnASocket, WatchingIsSentWithoutWaiting) {
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, out), 0);
  const int flags = fcntl(out[0], F_GETFL);
  auto* const link = new RoomLink(in[0], out[0]);  // the world owns it
  EXPECT_TRUE(link->watching("v9"));
  EXPECT_EQ(drain(out[1]), "watching v9\n");
  EXPECT_EQ(fcntl(out[0], F_GETFL), flags);
}

}  // namespace

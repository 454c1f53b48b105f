#ifndef QUAZOR_ARCADE_H
#define QUAZOR_ARCADE_H

// The arcade, quazor --serve: a plain poll(2) loop, no game loop and no terminal, that
// places visitors in rooms and starts and ends the rooms' processes. It listens at
// <socket folder>/arcade for visits of its own user (SO_PEERCRED), one at a time per
// folder (the lock arcade.lock beside the socket). Each peer has a few seconds to send
// its one line, "quazor-arcade/1 visit FINGERPRINT TERM"; it is answered with a room
// and a tag, or refused, in one line, and a peer that sends anything else, too much, or
// nothing in time is refused and closed. Nothing a peer does makes the loop wait.
//
// A visitor counts as present while its connection stays open: the visit keeps it
// open while its terminal is lent to the room, so that a visit that dies frees its
// place. A room whose last visitor left is ended (SIGTERM) and collected; a room that
// ended by itself is not started again. SIGTERM or SIGINT end every room, wait for them
// to give their terminals back, and then remove the socket.
//
// The arcade keeps the board (a BoardWorker, never waited for): it looks up the name of
// each visit's key before placing it, and a key without one is asked for a name through
// its visit ("name?") until the board takes one. A room learns each visitor's name by a
// line "name TAG NAME" before the visitor's terminal reaches it, and tells the arcade of
// each finished match by a line "match ..." (RoomLink), which the arcade books for the
// keys of the tags. While the board is away, visits are placed without a name.

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <brimstack/TerminalListener.h>

#include "ArcadeLog.h"
#include "ArcadePlacing.h"
#include "ArcadeRoom.h"
#include "BoardWorker.h"

// The time a peer has to send its whole line, and a room to end once asked.
inline constexpr int kVisitRequestMilliseconds = 5000;
// The time a visitor has to give a name, and the board to answer for one before the
// visit is placed without it.
inline constexpr int kNamingMilliseconds = 300000;
inline constexpr int kBoardAnswerMilliseconds = 6000;
// The visitors of the board's top that the rooms show.
inline constexpr int kBoardTop = 10;
inline constexpr int kRoomEndMilliseconds = 10000;

class Arcade {
 public:
  // An arcade of up to rooms rooms, listening in socketFolder (a folder of the user's
  // alone), starting program as each room with its folder below rooms/ in the working
  // folder and a link there to pictures (none when empty), keeping names and records on
  // the board given.
  Arcade(std::string socketFolder, int rooms, std::string program, std::string pictures,
         std::unique_ptr<Board> board);
  ~Arcade();
  Arcade(const Arcade&) = delete;
  Arcade& operator=(const Arcade&) = delete;

  // Binds the socket and runs until SIGTERM or SIGINT: 0 then, or 1 with one line on
  // standard error when the arcade cannot open (another one runs at the folder, say).
  int run();

 private:
  using Clock = std::chrono::steady_clock;
  struct Peer {
    // Its request; then the board's answer for its key's name; its visitor's name; the
    // board's answer for that name.
    enum class Stage { REQUEST, LOOKUP, NAMING, CLAIM };
    int fd = -1;
    int pid = 0;
    std::string line;
    Clock::time_point deadline;
    Stage stage = Stage::REQUEST;
    std::string fingerprint;
    std::string term;
    std::string name;
    unsigned long asked = 0;  // the board's request it waits for
  };
  struct Visitor {
    int fd = -1;
    int pid = 0;
    std::string tag;
    std::string fingerprint;
  };

  bool open();
  void serve();
  void shutDown();
  // One pass of the loop once poll has returned.
  void takeSignals(bool& stopping);
  void accept();
  // Reads the peer's line; true once it is done with (answered or refused).
  bool readRequest(Peer& peer);
  // Takes the peer's whole line; true once it is done with.
  bool answer(Peer& peer);
  // Places the peer's visit, its name known or not; it is done with after this.
  void place(Peer& peer);
  // The board's replies: the peers they answer, the log lines of its going away and back.
  void takeBoard();
  void readMatch(ArcadeRoom& room, const std::string& line);
  // Asks the board for its top and the ranks of the room's visitors, for the room.
  void askStandings(int room);
  void sendStandings(const BoardReply& reply);
  // Tells every room that the board is away, or back.
  void tellRooms(const std::string& line);
  void refuse(Peer& peer, const std::string& text, const char* why);
  // Reads what a visitor sent; true once it has gone.
  bool hasLeft(Visitor& visitor);
  void leave(Visitor& visitor);
  void readRoom(ArcadeRoom& room);
  void collectRooms();
  // Starts the room the placing opened; false when it could not start.
  bool startRoom(int number);
  void endRoom(int number);

  std::string socketFolder_;
  std::string program_;
  std::string pictures_;
  ArcadePlacing placing_;
  ArcadeLog log_;
  BoardWorker board_;
  std::unique_ptr<brimstack::TerminalListener> listener_;
  std::vector<Peer> peers_;
  std::vector<Visitor> visitors_;
  std::map<int, std::unique_ptr<ArcadeRoom>> rooms_;
  // The room that each record and each request for standings was for, by request.
  std::map<unsigned long, int> recordsOf_;
  struct Standings {
    int room = 0;
    std::vector<std::string> tags;
  };
  std::map<unsigned long, Standings> standingsOf_;
  bool boardAway_ = false;
  // When each ending room is killed if it has not ended by then.
  std::map<int, Clock::time_point> ending_;
  int wake_[2] = {-1, -1};
};

#endif

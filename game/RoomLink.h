#ifndef QUAZOR_ROOMLINK_H
#define QUAZOR_ROOMLINK_H

#include <cstddef>
#include <string>

#include <brimstack/Object.h>

class Seats;

// A room's two pipes to the arcade that started it: lines come in on its standard input
// and go out on its standard output, and neither ever holds up a step. Every step it
// reads what has come, whole lines only: "name TAG NAME" gives the seats the name of a
// visitor, and lines it does not know are ignored; the end of its input means the arcade has gone, and ends the game as q does.
// Lines out wait in a backlog of at most BACKLOG_MAX bytes, written as the pipe takes
// them through a description of its own, so that the descriptor's own flags stay as the
// arcade made them. A line that cannot be kept, or a write that fails (the arcade has
// gone), ends the game too: the arcade would count wrong without it. Nothing else is
// ever written to standard output. Invisible, it never collides.
class RoomLink : public brimstack::Object {
 public:
  // The most bytes waiting to go out.
  static constexpr std::size_t BACKLOG_MAX = 64 * 1024;
  // The longest line taken in; a longer one is passed over whole.
  static constexpr std::size_t LINE_MAX = 4096;

  // The link on the descriptors given, which it neither closes nor changes.
  explicit RoomLink(int in = 0, int out = 1);
  ~RoomLink() override;
  RoomLink(const RoomLink&) = delete;
  RoomLink& operator=(const RoomLink&) = delete;

  // Each step: poll(), and the end of the game once the link has ended or failed.
  int eventHandler(brimstack::Event* event) override;

  // Reads what waits on the input and writes what the backlog holds, without waiting.
  void poll();
  // Tells the arcade that the visitor with the tag has been moved to watching. False
  // when the line was not kept: the tag is no plain tag (TerminalRequest::isPlainTag),
  // or the link has failed.
  bool watching(const std::string& tag);
  // The room's seats, whose moves to watching go out each step as watching lines (by
  // the moved terminal's tag), with the lines of each finished match, and which take
  // the visitors' names. They must outlive the link's steps; null for none.
  void reportMovesOf(Seats* seats) { seats_ = seats; }

  // Whether the input has reached its end (or can no longer be read).
  bool atEnd() const { return atEnd_; }
  // Why nothing more can go out, or null while it can.
  const char* getFailure() const { return failure_; }
  // The bytes waiting to go out.
  std::size_t backlog() const { return backlog_.size(); }
  // The lines taken in that the room did not know.
  int ignoredLines() const { return ignored_; }

 private:
  void readInput();
  void take(const std::string& line);
  void send(const std::string& line);
  void writeBacklog();

  int in_;
  int out_;
  // A non-blocking description of the output of its own, or -1 where none could be
  // opened (a socket: its sends do not wait anyway).
  int writer_ = -1;
  bool socket_ = false;
  bool atEnd_ = false;
  const char* failure_ = nullptr;
  bool ended_ = false;
  std::string partial_;
  bool overlong_ = false;
  std::string backlog_;
  int ignored_ = 0;
  Seats* seats_ = nullptr;
};

#endif

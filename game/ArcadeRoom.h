#ifndef QUAZOR_ARCADEROOM_H
#define QUAZOR_ARCADEROOM_H

// One room of the arcade as the arcade sees it: the child process
// "quazor --room N --room-socket PATH", started without a shell in its own working
// folder, with a pipe from the arcade on its standard input and one to the arcade on
// its standard output (its standard error goes to a file in its folder). The room's
// lines are read without blocking; the arcade learns of its end from SIGCHLD and
// reap(). The destructor ends a process still running and waits for it.

#include <sys/types.h>

#include <string>
#include <vector>

class ArcadeRoom {
 public:
  // A room numbered number, listening at socket, working in folder; not started yet.
  ArcadeRoom(int number, std::string socket, std::string folder)
      : number_(number), socket_(std::move(socket)), folder_(std::move(folder)) {}
  ~ArcadeRoom();
  ArcadeRoom(const ArcadeRoom&) = delete;
  ArcadeRoom& operator=(const ArcadeRoom&) = delete;

  // Starts program (an absolute path) as the room, with a link sprites in its folder to
  // the pictures folder when one is given; false, with getError(), when it could not
  // (no folder, no pipe, no process). A program that starts but cannot run shows as a
  // room that ends at once.
  [[nodiscard]] bool start(const std::string& program, const std::string& pictures);
  const std::string& getError() const { return error_; }

  int getNumber() const { return number_; }
  const std::string& getSocket() const { return socket_; }
  pid_t getPid() const { return pid_; }
  // The read end of the room's standard output, for a poll; -1 once it closed.
  int getOutput() const { return output_; }

  // Reads what the room has written, without blocking, and returns its whole lines
  // (without line feeds). A line longer than the room ever writes is cut off and left
  // out; the rest of what it wrote is still read.
  std::vector<std::string> readLines();

  // Writes a line (without its line feed) to the room, without waiting: false, and the
  // line left out, when the pipe has no room for it or the room has gone.
  bool send(const std::string& line);

  // Asks the room to end (SIGTERM); it gives its terminals back first.
  void end();
  // Whether end() was called.
  bool isEnding() const { return ending_; }
  // Ends the room at once (SIGKILL), for one that took too long to end.
  void kill();
  // Collects the process if it has ended, without waiting: true then, with the status
  // as waitpid gives it. A room that was never started counts as ended.
  bool reap(int& status);
  // Waits for the process to end, up to milliseconds, killing it after that; the status
  // as waitpid gives it.
  int wait(int milliseconds);

 private:
  void closePipes();

  int number_;
  std::string socket_;
  std::string folder_;
  std::string error_;
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string partial_;
  bool skipping_ = false;
  bool ending_ = false;
};

#endif

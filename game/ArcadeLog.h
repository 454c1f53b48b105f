#ifndef QUAZOR_ARCADELOG_H
#define QUAZOR_ARCADELOG_H

// The arcade's log, arcade.log in its working folder: one line per event, each with
// the time (UTC, to the millisecond) in front, flushed at once, so that a line is
// there to read while the arcade runs on for days. It keeps to a limit as the game's
// log does (into arcade.log.1). No secret goes into it: visitors show by tag, key
// fingerprint and process id.

#include <cstdint>

#include <brimstack/LogFile.h>

class ArcadeLog {
 public:
  // Opens the log with a limit in bytes, 0 for none, to go on after the lines of the
  // arcade's earlier runs (a restart after a fault keeps what led to it); false when it
  // cannot be made, and the arcade runs without.
  [[nodiscard]] bool open(std::uint64_t limit);
  // Writes one line: the time, then the format expanded with its values.
  void log(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  brimstack::LogFile file_{"arcade.log", "arcade.log.1"};
  bool open_ = false;
};

#endif

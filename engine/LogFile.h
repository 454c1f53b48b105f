#ifndef BRIMSTACK_LOGFILE_H
#define BRIMSTACK_LOGFILE_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace brimstack {

/// After a rotation that could open no new file, opening it is tried again once in this
/// many lines that find it missing: a passing failure (no file handle or inode to spare)
/// does not silence the log for good, and while it lasts a line costs no system call.
inline constexpr int LOG_REOPEN_INTERVAL = 64;

/// A text file that, with a limit L, never holds more than L bytes on disk together with
/// its older half: when the next line would take the file past L / 2, it is closed,
/// renamed to the older name (replacing the file there) and started afresh. The caller
/// asks for room before each line and writes the line whole into the stream it gets.
///
/// Deleting a file of many megabytes takes the kernel tens of milliseconds, too long
/// for one log call inside a game step. So the replaced file is not deleted at the
/// rotation: its name goes at once, but it is kept open and cut from its end, a quarter
/// of a megabyte at a time, as the new file grows, so that the three together never pass
/// L, and closed once empty.
class LogFile {
 public:
  /// A log at name, rotating into olderName; nothing is opened until open().
  LogFile(std::string name, std::string olderName);
  ~LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  /// Opens the file anew with mode "w" (emptying it); false if it cannot be created.
  /// limit 0 means no limit; with a limit an older file of an earlier run is removed.
  bool open(std::uint64_t limit);
  /// Opens the file to write after what it holds already (made when missing), counting
  /// those bytes into its half of the limit, and leaves an older file in place: a log of
  /// a server keeps the lines of its earlier runs across restarts, within the same bound.
  bool openKeeping(std::uint64_t limit);
  /// Flushes and closes the file, and lets go of a replaced one.
  void close();
  /// For a line that finds no file after a failed rotation: opens the file again with
  /// mode "w" when a try is due (every LOG_REOPEN_INTERVAL lines, or at once with now).
  /// True when it is open again; false otherwise, and always when no rotation failed.
  bool reopen(bool now);
  /// Lines left out since the failed rotation, the one that found no file included.
  std::uint64_t leftOut() const { return leftOut_; }

  /// The open stream, or null.
  std::FILE* stream() const { return file_.get(); }
  /// Bytes counted into the current file since it was opened or started afresh.
  std::uint64_t size() const { return written_; }

  /// Makes room for a line of the given bytes and returns the stream to write it to,
  /// or null when the line is left out: no file is open, or the line alone is longer
  /// than half the limit. Rotates first when the line would not fit.
  std::FILE* reserve(std::uint64_t bytes);

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  using File = std::unique_ptr<std::FILE, FileCloser>;

  void rotate();
  /// Takes the file at path out of the folder but keeps it open, to be cut later.
  void holdReplaced(const char* path);
  /// Cuts the replaced file so that all three files stay within the limit.
  void cutReplaced();

  const std::string name_;
  const std::string olderName_;
  File file_;
  File replaced_;
  std::uint64_t limit_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t replacedSize_ = 0;
  /// Set when a rotation could open no new file, until it is open again or closed.
  bool lost_ = false;
  std::uint64_t leftOut_ = 0;
};

}  // namespace brimstack

#endif

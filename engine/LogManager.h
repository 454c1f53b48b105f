#ifndef BRIMSTACK_LOGMANAGER_H
#define BRIMSTACK_LOGMANAGER_H

#include <cstdarg>
#include <cstdint>
#include <string>

#include "LogFile.h"
#include "Manager.h"

namespace brimstack {

/// The log file, in the working directory.
inline constexpr const char* LOG_FILE_NAME = "brimstack.log";
/// The older half of a size-limited log.
inline constexpr const char* LOG_ROTATED_NAME = "brimstack.log.1";
/// The environment variable that sets the most bytes the log files may hold together:
/// a whole number with an optional suffix K, M or G (powers of 1024); 0 lifts the limit.
inline constexpr const char* LOG_LIMIT_VARIABLE = "BRIMSTACK_LOG_LIMIT";
/// The value of LOG_LIMIT_VARIABLE that switches the log off: no file is opened (nor
/// removed) and no line is written.
inline constexpr const char* LOG_OFF = "off";
/// The limit when the variable is unset, empty or not a size: 64M.
inline constexpr std::uint64_t LOG_DEFAULT_LIMIT = 64ULL * 1024 * 1024;

/// Writes the diagnostic log, one line per call, to LOG_FILE_NAME in the working
/// directory. It is the first manager to exist and the last to go, so every other
/// manager and every object can log until its own end. Log calls never fail towards
/// their callers: with no open file (it could not be created, or it was closed) a call
/// does nothing.
///
/// With a limit L the log never holds more than L bytes on disk: when the next line
/// would take LOG_FILE_NAME past L / 2, the file is completed and closed, renamed to
/// LOG_ROTATED_NAME (replacing the older one) and started afresh (see LogFile). Both
/// files hold whole lines, the newest in LOG_FILE_NAME. A single line longer than L / 2
/// is left out. When no new file can be opened after a rotation, the log tries again
/// at later lines and at shut down, and says how many lines it left out once it is back.
class LogManager : public Manager {
 public:
  /// The one log manager, created and started (as startUp(false)) at the first call.
  static LogManager& getInstance();

  /// The base start-up: sets the started flag only, and returns 0.
  using Manager::startUp;
  /// Reads the limit from LOG_LIMIT_VARIABLE, opens the file anew (emptying it) and
  /// writes "Log Started", followed by a line naming an invalid setting. With a limit, a
  /// LOG_ROTATED_NAME of an earlier run is removed. With LOG_OFF it opens nothing, and
  /// every call until the next start-up does nothing. The flush flag is set whatever the
  /// argument.
  int startUp(bool flush);
  /// Writes "Log Closed", flushes and closes the file. A second call does nothing.
  int shutDown() override;

  /// Pushes everything written so far, the latest message included, to the file.
  void flush();

  /// The limit read at the last start-up, in bytes; 0 for none.
  std::uint64_t getLimit() const { return limit_; }

  /// The caller name is written as text, never interpreted as a format.
  void log(const std::string& caller, const char* format, ...) __attribute__((format(printf, 3, 4)));
  /// The same for a caller name given as a C string, as nearly every caller does: it
  /// spares building a std::string (often on the heap) for every line.
  void log(const char* caller, const char* format, ...) __attribute__((format(printf, 3, 4)));

 private:
  LogManager();
  ~LogManager() override;

  void write(const char* caller, const char* format, va_list args);
  // Tries to get the file back after a failed rotation (see LogFile::reopen) and, once
  // it is back, logs how many lines were left out.
  bool reopen(bool now);

  bool flush_ = false;
  // Set by LOG_OFF: the log keeps no file and writes nothing.
  bool off_ = false;
  LogFile file_{LOG_FILE_NAME, LOG_ROTATED_NAME};
  // Most bytes of both files together; 0 for no limit.
  std::uint64_t limit_ = LOG_DEFAULT_LIMIT;
};

}  // namespace brimstack

#endif

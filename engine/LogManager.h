#ifndef BRIMSTACK_LOGMANAGER_H
#define BRIMSTACK_LOGMANAGER_H

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

#include "Manager.h"

inline constexpr const char* LOG_FILE_NAME = "brimstack.log";

// Writes the diagnostic log, one line per call, to LOG_FILE_NAME in the working
// directory. It is the first manager to exist and the last to go, so every other
// manager and every object can log until its own end. Log calls never fail towards
// their callers: with no open file (it could not be created, or it was closed) a call
// does nothing.
class LogManager : public Manager {
 public:
  static LogManager& getInstance();

  using Manager::startUp;
  // Opens the file anew (emptying it) and writes "Log Started". The flush flag is set
  // whatever the argument.
  int startUp(bool flush);
  // Writes "Log Closed", flushes and closes the file. A second call does nothing.
  int shutDown() override;

  // Pushes everything written so far, the latest message included, to the file.
  void flush();

  // The caller name is written as text, never interpreted as a format.
  void log(const std::string& caller, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // The same for a caller name given as a C string, as nearly every caller does: it
  // spares building a std::string (often on the heap) for every line.
  void log(const char* caller, const char* format, ...) __attribute__((format(printf, 3, 4)));

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  LogManager();
  ~LogManager() override;

  void write(const char* caller, const char* format, va_list args);

  bool flush_ = false;
  std::unique_ptr<std::FILE, FileCloser> file_;
};

#endif

#include "LogManager.h"

#include <cstdarg>

LogManager& LogManager::getInstance() {
  static LogManager instance;
  return instance;
}

LogManager::LogManager() { startUp(false); }

LogManager::~LogManager() { LogManager::shutDown(); }

int LogManager::startUp(bool) {
  flush_ = true;
  setStarted(true);
  // Closing the previous stream first keeps one handle on the file at a time.
  file_.reset();
  file_.reset(std::fopen(LOG_FILE_NAME, "w"));
  log("LogManager::startUp()", "Log Started");
  return 0;
}

int LogManager::shutDown() {
  setStarted(false);
  if (file_) {
    log("LogManager::shutDown()", "Log Closed");
    std::fflush(file_.get());
    file_.reset();
  }
  return 0;
}

void LogManager::flush() {
  if (file_) {
    std::fflush(file_.get());
  }
}

void LogManager::log(const std::string& caller, const char* format, ...) {
  va_list args;
  va_start(args, format);
  write(caller.c_str(), format, args);
  va_end(args);
}

void LogManager::log(const char* caller, const char* format, ...) {
  va_list args;
  va_start(args, format);
  write(caller, format, args);
  va_end(args);
}

void LogManager::write(const char* caller, const char* format, va_list args) {
  std::FILE* const file = file_.get();
  if (file == nullptr) {
    return;
  }
  // The prefix "Message: \t %s \t\t\t\t\t\t" is put together piece by piece: the same
  // bytes without a pass through the formatter on every line.
  std::fputs("Message: \t ", file);
  std::fputs(caller != nullptr ? caller : "(null)", file);
  std::fputs(" \t\t\t\t\t\t", file);
  // The flush sits between prefix and message: the file on disk always holds every
  // earlier line in full plus the prefix of the latest, so a crash loses at most the
  // message of the last call while the log still names its caller.
  if (flush_) {
    std::fflush(file);
  }
  std::vfprintf(file, format, args);
  std::fputc('\n', file);
}

#include "LogManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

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
  // The prefix "Message: \t %s \t\t\t\t\t\t" is put together here and handed to the
  // stream in one piece: the same bytes as formatting it, without a pass through the
  // formatter and the stream's locking for each part on every line.
  static constexpr char kHead[] = "Message: \t ";
  static constexpr char kTail[] = " \t\t\t\t\t\t";
  const char* const name = caller != nullptr ? caller : "(null)";
  const size_t nameLength = std::strlen(name);
  char prefix[256];
  if (sizeof kHead - 1 + nameLength + sizeof kTail - 1 <= sizeof prefix) {
    char* end = std::copy(kHead, kHead + sizeof kHead - 1, prefix);
    end = std::copy(name, name + nameLength, end);
    end = std::copy(kTail, kTail + sizeof kTail - 1, end);
    std::fwrite(prefix, 1, static_cast<size_t>(end - prefix), file);
  } else {
    std::fputs(kHead, file);
    std::fputs(name, file);
    std::fputs(kTail, file);
  }
  // The flush sits between prefix and message: the file on disk always holds every
  // earlier line in full plus the prefix of the latest, so a crash loses at most the
  // message of the last call while the log still names its caller.
  if (flush_) {
    std::fflush(file);
  }
  std::vfprintf(file, format, args);
  std::fputc('\n', file);
}

#include "LogManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace brimstack {

namespace {

// Reads a size: decimal digits and at most one suffix K, M or G (powers of 1024),
// nothing else. False for any other text and for a size beyond 64 bits.
bool parseLimit(const char* text, std::uint64_t& limit) {
  const char* at = text;
  if (*at < '0' || *at > '9') {
    return false;
  }
  std::uint64_t value = 0;
  for (; *at >= '0' && *at <= '9'; ++at) {
    const auto digit = static_cast<std::uint64_t>(*at - '0');
    if (value > (UINT64_MAX - digit) / 10) {
      return false;
    }
    value = value * 10 + digit;
  }
  unsigned shift = 0;
  if (*at == 'K' || *at == 'M' || *at == 'G') {
    shift = *at == 'K' ? 10 : *at == 'M' ? 20 : 30;
    ++at;
  }
  if (*at != '\0' || value > (UINT64_MAX >> shift)) {
    return false;
  }
  limit = value << shift;
  return true;
}

}  // namespace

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
  file_.close();
  const char* const setting = std::getenv(LOG_LIMIT_VARIABLE);
  limit_ = LOG_DEFAULT_LIMIT;
  off_ = setting != nullptr && std::strcmp(setting, LOG_OFF) == 0;
  if (off_) {
    return 0;
  }
  bool invalid = false;
  if (setting != nullptr && *setting != '\0') {
    std::uint64_t parsed = 0;
    if (parseLimit(setting, parsed)) {
      limit_ = parsed;
    } else {
      invalid = true;
    }
  }
  file_.open(limit_);
  log("LogManager::startUp()", "Log Started");
  if (invalid) {
    // The setting is shown as text on one line: control characters become '?'.
    std::string shown(setting);
    std::replace_if(
        shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, '?');
    log("LogManager::startUp()",
        "%s=\"%s\" is not a size (a whole number, optionally followed by K, M or G) or off; the default limit, 64M, "
        "applies",
        LOG_LIMIT_VARIABLE, shown.c_str());
  }
  return 0;
}

int LogManager::shutDown() {
  setStarted(false);
  if (file_.stream() != nullptr || reopen(true)) {
    log("LogManager::shutDown()", "Log Closed");
    file_.close();
  }
  return 0;
}

void LogManager::flush() {
  if (file_.stream() != nullptr) {
    std::fflush(file_.stream());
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

bool LogManager::reopen(bool now) {
  if (!file_.reopen(now)) {
    return false;
  }
  log("LogManager::log()", "Log Reopened: %llu lines were left out while no log file could be opened",
      static_cast<unsigned long long>(file_.leftOut()));
  return true;
}

void LogManager::write(const char* caller, const char* format, va_list args) {
  // Switched off, the log never opens a file, not even to retry one.
  if (off_ || (file_.stream() == nullptr && !reopen(false))) {
    return;
  }
  // The message is formatted before anything is written, so that the line's length is
  // known for the limit. A short message (nearly all are) goes to the stream from this
  // buffer together with its line feed; a longer one, whose length the first pass has
  // told, is formatted a second time straight into the stream.
  char message[512];
  va_list again;
  va_copy(again, args);
  int formatted = std::vsnprintf(message, sizeof message - 1, format, args);
  if (formatted < 0) {
    formatted = 0;
  }
  const auto messageLength = static_cast<size_t>(formatted);
  const bool buffered = messageLength < sizeof message - 1;
  // The prefix "Message: \t %s \t\t\t\t\t\t" is put together here and handed to the
  // stream in one piece: the same bytes as formatting it, without a pass through the
  // formatter and the stream's locking for each part on every line.
  static constexpr char kHead[] = "Message: \t ";
  static constexpr char kTail[] = " \t\t\t\t\t\t";
  const char* const name = caller != nullptr ? caller : "(null)";
  const size_t nameLength = std::strlen(name);
  std::FILE* const file = file_.reserve((sizeof kHead - 1) + nameLength + (sizeof kTail - 1) + messageLength + 1);
  if (file == nullptr) {
    // Left out: no file of the log could hold the line whole, or after a rotation no
    // file could be opened. The earlier line is still completed on disk.
    if (flush_ && file_.stream() != nullptr) {
      std::fflush(file_.stream());
    }
    va_end(again);
    return;
  }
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
  if (buffered) {
    message[messageLength] = '\n';
    std::fwrite(message, 1, messageLength + 1, file);
  } else {
    std::vfprintf(file, format, again);
    std::fputc('\n', file);
  }
  va_end(again);
}

}  // namespace brimstack

#include "ArcadeLog.h"

#include <sys/time.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>

bool ArcadeLog::open(std::uint64_t limit) {
  open_ = file_.openKeeping(limit);
  return open_;
}

void ArcadeLog::log(const char* format, ...) {
  if (!open_ || (file_.stream() == nullptr && !file_.reopen(false))) {
    return;
  }
  timeval now {};
  gettimeofday(&now, nullptr);
  tm parts {};
  gmtime_r(&now.tv_sec, &parts);
  char stamp[32];
  const size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &parts);
  char line[1024];
  va_list values;
  va_start(values, format);
  const int written = std::vsnprintf(line, sizeof line, format, values);
  va_end(values);
  if (written < 0) {
    return;
  }
  // A line too long for the buffer is cut there; every line the arcade writes is short.
  const size_t message = static_cast<size_t>(written) < sizeof line ? static_cast<size_t>(written) : sizeof line - 1;
  // The stamp, ".mmm", a blank, the message and its line feed.
  std::FILE* stream = file_.reserve(length + 4 + 1 + message + 1);
  if (stream == nullptr) {
    return;
  }
  std::fprintf(stream, "%s.%03d %s\n", stamp, static_cast<int>(now.tv_usec / 1000), line);
  std::fflush(stream);
}

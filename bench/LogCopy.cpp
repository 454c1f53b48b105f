/*
 * Follows the log by inode, not by name: a new inode under the live name means a rotation, while
 * the open descriptor still reaches the old file.
 */
#include "LogCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <brimstack/LogManager.h>

using namespace brimstack;

namespace bench {

LogCopy::LogCopy() : buffer_(1 << 16), copy_(std::fopen(kWholeLog, "w")) {
  starts_.reserve(256);
  follow();
}

LogCopy::~LogCopy() {
  if (live_ >= 0) {
    close(live_);
  }
  if (copy_ != nullptr) {
    std::fclose(copy_);
  }
}

void LogCopy::follow() {
  struct stat now {};
  if (stat(LOG_FILE_NAME, &now) == 0 && (live_ < 0 || now.st_ino != inode_)) {
    if (live_ >= 0) {
      drain();
      close(live_);
      struct stat older {};
      // The file just left must now be the rotated one; any other inode there means a whole file
      // came and went unread.
      lost_ = lost_ || stat(LOG_ROTATED_NAME, &older) != 0 || older.st_ino != inode_;
    }
    live_ = open(LOG_FILE_NAME, O_RDONLY);
    inode_ = now.st_ino;
    // The old file is drained by now, so copied_ is where the new one begins.
    starts_.push_back(copied_);
  }
  drain();
}

void LogCopy::finish() {
  follow();
  std::fflush(copy_);
}

void LogCopy::drain() {
  ssize_t got = 0;
  while (live_ >= 0 && (got = read(live_, buffer_.data(), buffer_.size())) > 0) {
    if (copy_ != nullptr) {
      std::fwrite(buffer_.data(), 1, static_cast<size_t>(got), copy_);
    }
    copied_ += got;
  }
}

}  // namespace bench

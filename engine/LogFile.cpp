#include "LogFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace brimstack {

namespace {

// How much of a replaced file one cut gives back: small enough that a cut stays well
// below a millisecond.
constexpr std::uint64_t kCutBytes = 256 * 1024;

}  // namespace

LogFile::LogFile(std::string name, std::string olderName)
    : name_(std::move(name)), olderName_(std::move(olderName)) {}

bool LogFile::open(std::uint64_t limit) {
  close();
  limit_ = limit;
  // The older file of an earlier run is no part of this one, and with a smaller limit
  // it would not fit into this run's bound. unlink leaves a directory of that name.
  if (limit_ != 0) {
    unlink(olderName_.c_str());
  }
  file_.reset(std::fopen(name_.c_str(), "w"));
  written_ = 0;
  lost_ = false;
  return file_ != nullptr;
}

bool LogFile::openKeeping(std::uint64_t limit) {
  close();
  limit_ = limit;
  written_ = 0;
  lost_ = false;
  file_.reset(std::fopen(name_.c_str(), "a"));
  if (!file_) {
    return false;
  }
  // A file beyond half the limit (one of a run with a larger limit) rotates at the
  // first line.
  struct stat info {};
  if (fstat(fileno(file_.get()), &info) == 0 && S_ISREG(info.st_mode)) {
    written_ = static_cast<std::uint64_t>(info.st_size);
  }
  return true;
}

void LogFile::close() {
  if (file_) {
    std::fflush(file_.get());
  }
  file_.reset();
  replaced_.reset();
  replacedSize_ = 0;
  lost_ = false;
}

bool LogFile::reopen(bool now) {
  if (!lost_) {
    return false;
  }
  if (now || leftOut_ % LOG_REOPEN_INTERVAL == 0) {
    file_.reset(std::fopen(name_.c_str(), "w"));
    if (file_) {
      lost_ = false;
      written_ = 0;
      return true;
    }
  }
  if (!now) {
    ++leftOut_;
  }
  return false;
}

std::FILE* LogFile::reserve(std::uint64_t bytes) {
  if (!file_ || limit_ == 0) {
    return file_.get();
  }
  const std::uint64_t half = limit_ / 2;
  if (bytes > half) {
    return nullptr;
  }
  if (written_ + bytes > half) {
    rotate();
    if (!file_) {
      lost_ = true;
      leftOut_ = 1;
      return nullptr;
    }
  }
  written_ += bytes;
  if (replaced_ && written_ + replacedSize_ > half) {
    cutReplaced();
  }
  return file_.get();
}

void LogFile::rotate() {
  // Closing flushes: the file ends with its last line complete.
  file_.reset();
  // What is left of the file replaced last time (rarely anything) goes now.
  replaced_.reset();
  replacedSize_ = 0;
  // The older file is taken out of the way before the rename, so that the rename
  // replaces nothing: renaming over a file makes the filesystem write the renamed
  // file out at once.
  holdReplaced(olderName_.c_str());
  if (std::rename(name_.c_str(), olderName_.c_str()) != 0 && !replaced_) {
    // The rename cannot be done (a directory in the way, a folder that takes no new
    // names): the file is started afresh instead, which keeps the bound too. Where it
    // cannot leave the folder either, opening it with "w" below empties it.
    holdReplaced(name_.c_str());
  }
  file_.reset(std::fopen(name_.c_str(), "w"));
  written_ = 0;
}

void LogFile::holdReplaced(const char* path) {
  File file(std::fopen(path, "r+"));
  struct stat info {};
  if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode) || unlink(path) != 0) {
    return;
  }
  // A file with another name elsewhere lives on under it, and costs nothing to let go.
  if (info.st_nlink == 1) {
    replaced_ = std::move(file);
    replacedSize_ = static_cast<std::uint64_t>(info.st_size);
  }
}

void LogFile::cutReplaced() {
  const std::uint64_t half = limit_ / 2;
  const std::uint64_t room = written_ < half ? half - written_ : 0;
  const std::uint64_t target = room - room % kCutBytes;
  if (target < replacedSize_) {
    replacedSize_ = target;
    if (ftruncate(fileno(replaced_.get()), static_cast<off_t>(target)) != 0) {
      replacedSize_ = 0;
    }
  }
  if (replacedSize_ == 0) {
    replaced_.reset();
  }
}

}  // namespace brimstack

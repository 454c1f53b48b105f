/*
 * Rewrites a small file by swapping in a finished copy. A caller takes the lock, reads the bytes,
 * edits them in memory and hands the whole new content to the replacing step; the destructor lets
 * the lock go. Reading also records whether the file existed and its mode, and replacing relies on
 * both, so the order matters. Failures come back as false with a line in the error argument.
 */
#include "KeysFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

KeysFile::KeysFile(std::string path) : path_(std::move(path)) {
  const size_t slash = path_.rfind('/');
  folder_ = slash == std::string::npos ? std::string(".") : path_.substr(0, slash);
  lockPath_ = path_ + ".lock";
}

KeysFile::~KeysFile() { unlock(); }

// A path that lstat cannot find or examine is not refused here, and error stays untouched; the
// open that follows in read() reports such trouble.
bool KeysFile::refusedAt(const std::string& path, std::string& error) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) {
    return false;
  }
  if (S_ISLNK(status.st_mode)) {
    error = path + " is a link; quazor changes only a plain file";
    return true;
  }
  if (!S_ISREG(status.st_mode)) {
    error = path + " is not a plain file";
    return true;
  }
  return false;
}

bool KeysFile::lock(std::string& error) {
  // The lock file goes when its holder is done, so that it does not stay behind in
  // ~/.ssh. Whoever waited on it then holds a lock on a file with no name, and tries
  // again on the one that has it.
  for (;;) {
    const int fd = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      error = "cannot make the lock file " + lockPath_;
      return false;
    }
    int locked = 0;
    while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    struct stat held {};
    struct stat named {};
    if (locked != 0 || fstat(fd, &held) != 0) {
      close(fd);
      error = "cannot lock " + lockPath_;
      return false;
    }
    // Same device and inode means the name still leads to the file locked here. If the last holder
    // unlinked it during the wait, the two differ or lstat fails, and the loop starts over.
    if (lstat(lockPath_.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      lock_ = fd;
      return true;
    }
    close(fd);
  }
}

void KeysFile::unlock() {
  if (lock_ >= 0) {
    // The name goes while the lock is still held. Closed first, a waiter could take the lock and
    // then lose its name, letting another process lock a new file beside it.
    unlink(lockPath_.c_str());
    close(lock_);
    lock_ = -1;
  }
}

bool KeysFile::read(std::string& bytes, std::string& error) {
  bytes.clear();
  existed_ = false;
  if (refusedAt(path_, error)) {
    return false;
  }
  const int fd = open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      return true;
    }
    error = "cannot read " + path_;
    return false;
  }
  struct stat status {};
  // Checked again on the open descriptor, since the path may have changed after refusedAt()
  // looked.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    error = path_ + " is not a plain file";
    return false;
  }
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, static_cast<size_t>(got));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      close(fd);
      error = "cannot read " + path_;
      return false;
    }
  }
  close(fd);
  existed_ = true;
  mode_ = status.st_mode & 07777;
  return true;
}

bool KeysFile::replace(const std::string& bytes, std::string& error) {
  const size_t slash = path_.rfind('/');
  // Beside the target, because rename cannot cross file systems: a/keys gives a/.keys.XXXXXX,
  // whose X's mkstemp fills in.
  std::string name = folder_ + "/." + (slash == std::string::npos ? path_ : path_.substr(slash + 1)) + ".XXXXXX";
  std::vector<char> temporary(name.begin(), name.end());
  temporary.push_back('\0');
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot write a file in " + folder_;
    return false;
  }
  name = temporary.data();
  const auto failed = [&](const std::string& line) {
    close(fd);
    unlink(name.c_str());
    error = line;
    return false;
  };
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + written, bytes.size() - written);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return failed("cannot write " + name);
    }
    written += static_cast<size_t>(put);
  }
  if (fchmod(fd, existed_ ? mode_ : 0600) != 0) {
    return failed("cannot set the mode of " + name);
  }
  if (fsync(fd) != 0) {
    return failed("cannot flush " + name + " to disk");
  }
  // Not through failed(), which would close the descriptor a second time.
  if (close(fd) != 0) {
    unlink(name.c_str());
    error = "cannot write " + name;
    return false;
  }
  if (rename(name.c_str(), path_.c_str()) != 0) {
    unlink(name.c_str());
    error = "cannot rename " + name + " to " + path_;
    return false;
  }
  // The rename itself reaches the disk with its folder.
  const int folder = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // By now the new file is in place, so a failed flush here is not reported.
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

#ifndef QUAZOR_KEYSFILE_H
#define QUAZOR_KEYSFILE_H

// ~/.ssh/authorized_keys, and the game's settings file, changed the way a file that
// another program or the player's editor relies on must be: under a lock held for the
// whole read, check, write and rename, so that changes made at the same moment each take
// effect; through a temporary file beside it, written whole and flushed to disk before
// it is renamed over the old one, so that sshd (or the next game) reads either the old
// file or the new one, and a full disk or a crash leaves one of them whole. Only a plain
// file is read or changed, never one reached through a link.

#include <sys/types.h>

#include <string>

class KeysFile {
 public:
  explicit KeysFile(std::string path);
  // Releases the lock and takes its file away.
  ~KeysFile();
  KeysFile(const KeysFile&) = delete;
  KeysFile& operator=(const KeysFile&) = delete;

  // Takes the lock, waiting for whoever holds it: an flock on a file beside the keys
  // file. False, with the line that says so, when the lock cannot be had.
  [[nodiscard]] bool lock(std::string& error);
  // Reads the whole file; a file that is not there reads as empty. False, with the line
  // that says so, when it is a link or no plain file, or cannot be read.
  [[nodiscard]] bool read(std::string& bytes, std::string& error);
  // Puts bytes in the file's place. The new file keeps the mode of the one read, and a
  // new one is for its user alone. False, with the line that says so, when it failed;
  // the file is then as it was.
  [[nodiscard]] bool replace(const std::string& bytes, std::string& error);

  const std::string& path() const { return path_; }
  // Whether a link or something other than a plain file stands at path; the error line.
  static bool refusedAt(const std::string& path, std::string& error);

 private:
  void unlock();

  std::string path_;
  std::string folder_;
  std::string lockPath_;
  int lock_ = -1;
  bool existed_ = false;
  mode_t mode_ = 0600;
};

#endif

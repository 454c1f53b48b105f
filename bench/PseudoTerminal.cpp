/*
 * Puts descriptors 0 and 1 on the slave side of a new pseudo-terminal, while a detached thread
 * reads the master side and adds to an atomic count that settle() polls until it stands still.
 */
#include "PseudoTerminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

namespace bench {

PseudoTerminal::PseudoTerminal(int columns, int rows) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    std::perror("framebudget: pseudo-terminal");
    _exit(2);
  }
  const int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
  if (slave < 0) {
    std::perror("framebudget: pseudo-terminal slave");
    _exit(2);
  }
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(slave, TIOCSWINSZ, &size);
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  // Descriptors 0 and 1 still hold the slave open, so the reader's read() goes on waiting for
  // output.
  close(slave);
  std::thread([this] {
    char buffer[65536];
    ssize_t got = 0;
    while ((got = read(master_, buffer, sizeof buffer)) > 0) {
      bytes_ += got;
    }
  }).detach();
}

long long PseudoTerminal::settle() {
  long long seen = bytes_.load();
  // Two quiet polls in a row are needed, as the reader may have emptied the terminal but not yet
  // added to bytes_: at 500 with 200 just read, one poll looks quiet, the next sees 700 and starts
  // over.
  for (int quiet = 0; quiet < 2;) {
    usleep(100);
    int pending = 0;
    ioctl(master_, FIONREAD, &pending);
    const long long now = bytes_.load();
    if (now == seen && pending == 0) {
      ++quiet;
    } else {
      quiet = 0;
      seen = now;
    }
  }
  return seen;
}

}  // namespace bench

#ifndef QUAZOR_TESTS_DRAIN_H
#define QUAZOR_TESTS_DRAIN_H

// Reading what a pipe, socket or terminal holds right now, for tests that look at what a
// program wrote without waiting for more.

#include <poll.h>
#include <unistd.h>

#include <string>

// What waits in the descriptor now, without waiting for more.
inline std::string drain(int fd) {
  std::string text;
  char bytes[65536];
  for (pollfd ready{fd, POLLIN, 0}; ::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0;) {
    const ssize_t got = read(fd, bytes, sizeof bytes);
    if (got <= 0) {
      break;
    }
    text.append(bytes, static_cast<size_t>(got));
  }
  return text;
}

#endif

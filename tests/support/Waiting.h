#ifndef QUAZOR_TESTS_WAITING_H
#define QUAZOR_TESTS_WAITING_H

// Waiting on a condition and reading a file back whole, for the tests that watch another
// process through what it writes.

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace support {

// Polls ready() every pollMilliseconds until it holds or milliseconds have passed; its
// last answer.
inline bool waitUntil(const std::function<bool()>& ready, int milliseconds, int pollMilliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return ready();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pollMilliseconds));
  }
  return true;
}

// The whole file, byte for byte; empty when it cannot be read.
inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace support

#endif

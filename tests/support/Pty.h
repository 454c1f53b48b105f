#ifndef QUAZOR_TESTS_PTY_H
#define QUAZOR_TESTS_PTY_H

// A real pseudo-terminal for tests that join terminals to the game: the slave is lent to
// the graphics manager, the master is the test's, read and written as the lending
// program would.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include <brimstack/GraphicsManager.h>
#include <brimstack/InputManager.h>

class Pty {
 public:
  Pty(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    // A second description of the slave, to look at its modes after it was given back.
    watch_ = open(ttyname(slave_), O_RDWR | O_NOCTTY);
    EXPECT_GE(watch_, 0);
  }
  ~Pty() {
    closeMaster();
    if (watch_ >= 0) {
      close(watch_);
    }
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  // The slave, handed to the game (which owns it from then on).
  int slave() const { return slave_; }
  int watch() const { return watch_; }
  // Everything written to the terminal so far.
  const std::string& output() {
    char bytes[65536];
    for (ssize_t got; master_ >= 0 && (got = read(master_, bytes, sizeof bytes)) > 0;) {
      output_.append(bytes, static_cast<size_t>(got));
    }
    return output_;
  }
  // What was written since the last call.
  std::string fresh() {
    output();
    std::string part = output_.substr(seen_);
    seen_ = output_.size();
    return part;
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  }
  // The lending side goes away: the terminal hangs up.
  void closeMaster() {
    if (master_ >= 0) {
      close(master_);
      master_ = -1;
    }
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  int watch_ = -1;
  std::string output_;
  size_t seen_ = 0;
};

constexpr int kStepWaitMs = 20000;

// Runs steps (input, then a frame) until ready says so or the deadline passes.
inline bool stepUntil(const std::function<bool()>& ready, const std::function<void()>& draw = [] {}) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepWaitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    brimstack::InputManager::getInstance().getInput();
    draw();
    brimstack::GraphicsManager::getInstance().swapBuffers();
    if (ready()) {
      return true;
    }
    usleep(2000);
  }
  return ready();
}

#endif

#ifndef QUAZOR_TESTS_E2E_GAMEFIXTURE_H
#define QUAZOR_TESTS_E2E_GAMEFIXTURE_H

// The base of the end-to-end fixtures: a test that owns a game directory and one tmux
// session. The session closes at the end of the test; the directory goes with it when
// the test passed, while a failed test keeps it, log included, for a look afterwards.
// Base is testing::Test or testing::TestWithParam<T>.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "Tmux.h"

namespace e2e {

template <typename Base = testing::Test>
class GameFixture : public Base {
 protected:
  void TearDown() override {
    tmux_.reset();
    if (!this->HasFailure() && !dir_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
    }
  }

  // A fresh game directory, with or without the project's sprites, and a fresh session
  // of the size, with nothing started in it yet.
  void open(int columns, int rows, bool withSprites = true) {
    dir_ = makeGameDir(withSprites);
    openWindow(columns, rows);
  }
  // A fresh session of the size for the directory already chosen; the last one closes.
  void openWindow(int columns, int rows) { tmux_ = std::make_unique<Tmux>(columns, rows); }
  // Quazor started in a fresh game directory and session.
  void launchGame(int columns, int rows, bool withSprites = true) {
    open(columns, rows, withSprites);
    tmux_->startGame(dir_);
  }

  Tmux& tmux() { return *tmux_; }
  // The log of the game started in the directory.
  std::string log() const { return readLog(dir_); }

  std::unique_ptr<Tmux> tmux_;
  std::string dir_;
};

}  // namespace e2e

#endif

// What the terminal receives last when the graphics manager ends, by a normal shutdown
// or by CTRL + C: on a terminal without an alternate screen, the screen is cleared and
// the cursor put at the top left after everything curses sends; on one with an
// alternate screen, leaving it restores the shell's screen and nothing is cleared.
//
// Each case runs the graphics manager in a child process of its own, on a
// pseudo-terminal whose every byte the test reads.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <string>

#include <brimstack/GraphicsManager.h>

using namespace brimstack;

namespace {

enum class Ending { ShutDown, Interrupt, Terminate };

struct Ended {
  std::string output;  // every byte sent to the terminal
  int status = -1;     // exit status, or 128 + the signal
};

// Starts the graphics manager on TERM in a child process whose standard output is a
// fresh pseudo-terminal, draws and shows one frame, and ends it the given way.
Ended runChild(const char* term, Ending ending) {
  Ended ended;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return ended;
  }
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) {
    ADD_FAILURE() << "no pseudo-terminal slave";
    close(master);
    return ended;
  }
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 24;
  ioctl(slave, TIOCSWINSZ, &size);

  const pid_t child = fork();
  if (child == 0) {
    close(master);
    dup2(slave, STDOUT_FILENO);
    close(slave);
    setenv("TERM", term, 1);
    // As a game started from a shell has them, whatever the test runner left.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    GraphicsManager& graphics = GraphicsManager::getInstance();
    graphics.drawString(Position(30, 12), "last-frame", ALIGN_LEFT, 2);
    graphics.swapBuffers();
    switch (ending) {
      case Ending::ShutDown:
        graphics.shutDown();
        _exit(0);
      case Ending::Interrupt:
        raise(SIGINT);
        break;
      case Ending::Terminate:
        raise(SIGTERM);
        break;
    }
    _exit(99);  // the signal did not end the process
  }
  close(slave);
  if (child < 0) {
    ADD_FAILURE() << "no child process";
    close(master);
    return ended;
  }
  // Once the child is gone and everything it wrote is read, the master reports an error.
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got > 0) {
      ended.output.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ended;
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string visible(const std::string& bytes) {
  std::string shown;
  for (const char c : bytes) {
    if (c == '\033') {
      shown += "\\E";
    } else if (static_cast<unsigned char>(c) < ' ') {
      shown += "^" + std::string(1, static_cast<char>(c + '@'));
    } else {
      shown += c;
    }
  }
  return shown;
}

struct ExitCase {
  const char* name;
  const char* term;
  Ending ending;
  int status;
  // Without an alternate screen: the terminal's clear sequence, padding left out, which
  // must be the last thing sent. With one: the sequence that leaves it, after which
  // nothing may clear the screen.
  const char* clear;
  const char* leaveAlternate;
};

void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

class ScreenAfterExit : public testing::TestWithParam<ExitCase> {};

TEST_P(ScreenAfterExit, IsClearedWithTheCursorAtTheTopLeftOnlyWithoutAnAlternateScreen) {
  const ExitCase& c = GetParam();
  const Ended ended = runChild(c.term, c.ending);
  EXPECT_EQ(ended.status, c.status);
  ASSERT_NE(ended.output.find("last-frame"), std::string::npos) << "the frame was never shown";
  if (c.leaveAlternate == nullptr) {
    EXPECT_TRUE(endsWith(ended.output, c.clear))
        << "the last bytes sent: "
        << visible(ended.output.substr(ended.output.size() > 60 ? ended.output.size() - 60 : 0));
    EXPECT_GT(ended.output.rfind(c.clear), ended.output.find("last-frame"));
  } else {
    const std::size_t left = ended.output.rfind(c.leaveAlternate);
    ASSERT_NE(left, std::string::npos) << "the alternate screen was not left";
    const std::string after = ended.output.substr(left);
    EXPECT_EQ(after.find(c.clear), std::string::npos) << visible(after);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, ScreenAfterExit,
    testing::Values(ExitCase{"Vt100ShutDown", "vt100", Ending::ShutDown, 0, "\033[H\033[J", nullptr},
                    ExitCase{"Vt100Interrupt", "vt100", Ending::Interrupt, 1, "\033[H\033[J", nullptr},
                    ExitCase{"Vt100Terminate", "vt100", Ending::Terminate, 1, "\033[H\033[J", nullptr},
                    ExitCase{"LinuxShutDown", "linux", Ending::ShutDown, 0, "\033[H\033[J", nullptr},
                    ExitCase{"LinuxInterrupt", "linux", Ending::Interrupt, 1, "\033[H\033[J", nullptr},
                    ExitCase{"SunInterrupt", "sun", Ending::Interrupt, 1, "\f", nullptr},
                    ExitCase{"XtermShutDown", "xterm-256color", Ending::ShutDown, 0, "\033[2J", "\033[?1049l"},
                    ExitCase{"XtermInterrupt", "xterm-256color", Ending::Interrupt, 1, "\033[2J", "\033[?1049l"},
                    ExitCase{"XtermMonoInterrupt", "xterm-mono", Ending::Interrupt, 1, "\033[H\033[2J", "\033[?47l"}),
    [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

}  // namespace

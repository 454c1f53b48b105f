// quazor-join: lends this program's terminal to a hosted game and waits until the game
// gives it back. The quazor command runs it for --join and --watch, with the socket
// paths to try in order; --probe only tells, by its status, whether a game answers.
// quazor --visit runs it for a room of the arcade, with the tag the arcade gave the
// visit and the arcade's connection, which stays open here until the end, for the
// arcade counts the visitor as present exactly while it is.
//
//   quazor-join [--spectator | --probe] [--tag TAG --arcade FD] SOCKET...
//
// Status 0 when the game gave the terminal back (its player left with q, or the game
// ended, which it says on standard output), 1 after CTRL + C, CTRL + \ or a hang-up,
// and 1 with one line on standard error for every failure, a game that ended without
// giving the terminal back among them (the terminal is then set right from its type's
// terminfo entry). CTRL + Z stops it as any job of a shell: the terminal is the
// shell's, as it was before the join, until fg, when the game takes it again and draws
// it whole.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <brimstack/TerminalLender.h>
#include <brimstack/TerminalListener.h>
#include <brimstack/TerminalRequest.h>
#include <brimstack/TerminalReset.h>

using namespace brimstack;

namespace {

// How long the game has to answer the request, and to give the terminal back once
// asked to, in milliseconds.
constexpr int kAnswerWait = 10000;
constexpr int kReturnWait = 3000;
// How long a room that the arcade has just started has to open its socket, and how
// often a visit looks for it meanwhile, in milliseconds.
constexpr int kRoomOpenWait = 10000;
constexpr int kRoomOpenLook = 50;

// The write end of the pipe through which a signal ends a wait.
int wakeWrite = -1;

// Writes the signal's number, for the wait to tell what came.
void onSignal(int number) {
  const int saved = errno;
  const char byte = static_cast<char>(number);
  const ssize_t ignored = write(wakeWrite, &byte, 1);
  (void)ignored;
  errno = saved;
}

// Whether this program's process group has the terminal: a job that a shell continued
// in the background does not.
bool inForeground() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

// CTRL + Z: the game gives the terminal back as it was before it joined (or, when it
// does not in time, this program sets it right as far as it can), and then this program
// stops as the shell expects.
void stopHere(TerminalLender& lender, const termios& saved, const std::string& term) {
  const TerminalLender::Waited stopped = lender.stop(kReturnWait);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  if (stopped == TerminalLender::Waited::TIMED_OUT) {
    const bool ignored = TerminalReset::reset(STDOUT_FILENO, term);
    (void)ignored;
  }
  struct sigaction previous {};
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &previous);
  raise(SIGTSTP);
  // Continued: the SIGCONT that did it has woken the wait, which sets the game going.
  sigaction(SIGTSTP, &previous, nullptr);
}

int fail(const std::string& message) {
  std::fprintf(stderr, "quazor: %s\n", message.c_str());
  return 1;
}

std::string refusal(const std::string& answer, bool spectator, const std::string& term) {
  if (answer == TERMINAL_REPLY_FULL) {
    return spectator ? "the hosted game has all the spectators it takes (" + std::to_string(SPECTATORS_MAX) + ")"
                     : "every seat of the hosted game is taken (" + std::to_string(JOINED_PLAYERS_MAX + 1) +
                           " terminals play)";
  }
  if (answer == TERMINAL_REPLY_UNKNOWN_TYPE) {
    return "the hosted game cannot drive a terminal of type \"" + term +
           "\"; set TERM to your terminal (for example xterm-256color)";
  }
  if (answer == TERMINAL_REPLY_NOT_A_TERMINAL) {
    return "the hosted game found no terminal to play on";
  }
  if (answer == TERMINAL_REPLY_DENIED) {
    return "the hosted game refused this user";
  }
  return "the hosted game refused to take this terminal";
}

}  // namespace

int main(int argc, char** argv) {
  bool probe = false;
  bool spectator = false;
  std::string tag;
  int arcade = -1;
  std::vector<std::string> sockets;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--probe") {
      probe = true;
    } else if (argument == "--spectator") {
      spectator = true;
    } else if (argument == "--tag" && i + 1 < argc) {
      tag = argv[++i];
      usage = usage || !TerminalRequest::isPlainTag(tag);
    } else if (argument == "--arcade" && i + 1 < argc) {
      const std::string number = argv[++i];
      usage = usage || number.empty() || number.size() > 4 || number.find_first_not_of("0123456789") != std::string::npos;
      arcade = usage ? -1 : std::atoi(number.c_str());
    } else {
      sockets.push_back(argument);
    }
  }
  // The arcade's connection is only kept, never read; a descriptor that is not open is
  // a mistake of the caller's.
  if (sockets.empty() || usage || (arcade >= 0 && fcntl(arcade, F_GETFD) < 0)) {
    return fail("usage: quazor-join [--spectator | --probe] [--tag TAG --arcade FD] SOCKET...");
  }
  if (arcade >= 0) {
    fcntl(arcade, F_SETFD, FD_CLOEXEC);
  }
  signal(SIGPIPE, SIG_IGN);

  TerminalLender lender;
  const auto connect = [&]() -> std::string {
    for (const std::string& path : sockets) {
      const TerminalLender::Connected result = lender.connect(path);
      if (result == TerminalLender::Connected::YES) {
        return std::string();
      }
      if (result == TerminalLender::Connected::FAILED) {
        return "cannot reach the hosted game: " + lender.getError();
      }
    }
    return "no game is hosted; start one with quazor --host";
  };
  // A room the arcade has just started opens its socket a moment later.
  const auto connectToRoom = [&]() -> std::string {
    std::string failure = connect();
    for (int waited = 0; !failure.empty() && waited < kRoomOpenWait; waited += kRoomOpenLook) {
      usleep(kRoomOpenLook * 1000);
      failure = connect();
    }
    return failure.empty() ? failure : "the arcade's room did not open; try again later";
  };
  if (probe) {
    return connect().empty() ? 0 : 1;
  }
  const char* option = arcade >= 0 ? "--visit" : spectator ? "--watch" : "--join";
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    return fail(std::string(option) + " needs a terminal");
  }
  const char* termVariable = std::getenv("TERM");
  const std::string term = termVariable == nullptr ? "" : termVariable;
  if (!TerminalRequest::isPlainTerminalType(term)) {
    return fail("TERM is not the name of a terminal type; set it to your terminal (for example xterm-256color)");
  }

  if (const std::string failure = arcade >= 0 ? connectToRoom() : connect(); !failure.empty()) {
    return fail(failure);
  }

  // A descriptor of the terminal's own: the game may make it non-blocking, and that must
  // not reach this program's standard input.
  int tty = -1;
  if (const char* name = ttyname(STDIN_FILENO)) {
    tty = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  if (tty < 0 || isatty(tty) == 0) {
    return fail(std::string("cannot open this terminal: ") + std::strerror(errno));
  }
  termios saved{};
  if (tcgetattr(tty, &saved) != 0) {
    return fail(std::string("cannot read this terminal's modes: ") + std::strerror(errno));
  }

  int wake[2] = {-1, -1};
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    return fail(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  wakeWrite = wake[1];
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (const int number : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) {
    sigaction(number, &action, nullptr);
  }
  // Until the game has taken the terminal, CTRL + Z does nothing.
  signal(SIGTSTP, SIG_IGN);

  if (!lender.lend(tty, TerminalRequest(spectator, term, tag))) {
    return fail("cannot reach the hosted game: " + lender.getError());
  }
  close(tty);
  std::string answer;
  TerminalLender::Waited answered = lender.waitForAnswer(wake[0], kAnswerWait, answer);
  if (answered == TerminalLender::Waited::READY && answer == TERMINAL_REPLY_WAIT) {
    // The host has yet to press Enter: the game answers once it runs, however long that
    // takes, and the game's screen follows this line.
    std::printf("quazor: the host has yet to start the game; waiting for it (CTRL + C leaves)\n");
    std::fflush(stdout);
    do {
      answered = lender.waitForAnswer(wake[0], kAnswerWait, answer);
    } while (answered == TerminalLender::Waited::TIMED_OUT);
    if (answered == TerminalLender::Waited::WOKEN) {
      // The game has not taken the terminal: leaving closes the connection, and the game
      // that starts later passes this terminal by.
      tcsetattr(STDIN_FILENO, TCSANOW, &saved);
      return 1;
    }
  }
  if (answered == TerminalLender::Waited::WOKEN) {
    lender.askBack();
    lender.waitForClose(-1, kReturnWait);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return 1;
  }
  if (answered != TerminalLender::Waited::READY) {
    return fail(answered == TerminalLender::Waited::TIMED_OUT ? "the hosted game did not answer"
                                                               : "the hosted game closed the connection");
  }
  if (answer != TERMINAL_REPLY_OK) {
    return fail(refusal(answer, spectator, term));
  }

  // From here on CTRL + Z (or SIGSTOP) and fg work as for any program under a shell.
  for (const int number : {SIGTSTP, SIGCONT}) {
    sigaction(number, &action, nullptr);
  }
  int status = 0;
  bool ended = false;
  while (!ended && lender.waitForClose(wake[0], -1) == TerminalLender::Waited::WOKEN) {
    char signals[16];
    const ssize_t count = read(wake[0], signals, sizeof signals);
    for (ssize_t i = 0; i < count && !ended; ++i) {
      const int number = static_cast<unsigned char>(signals[i]);
      if (number == SIGTSTP) {
        stopHere(lender, saved, term);
      } else if (number == SIGCONT) {
        if (inForeground()) {
          // After a stop, caught or not: the game sets its modes again and draws
          // the screen whole.
          lender.resume();
        } else {
          // Continued in the background, where the terminal is the shell's: the game
          // lets go of it, and this program stops again, as a job that wants its
          // terminal does, until fg.
          lender.stop(kReturnWait);
          raise(SIGTTIN);
        }
      } else {
        // CTRL + C, CTRL + \ or a hang-up: the game gives the terminal back, or, if it
        // does not in time, this program puts the modes back itself.
        status = 1;
        ended = true;
        lender.askBack();
        lender.waitForClose(-1, kReturnWait);
      }
    }
  }
  // The game has put the modes back already when it gave the terminal back; setting them
  // again covers a game that ended without.
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  if (!lender.wasGivenBack()) {
    // A game that died, or could not write to this terminal: its screen may still be
    // the game's, which this program puts right itself as far as the terminal's type
    // says how.
    if (TerminalReset::reset(STDOUT_FILENO, term)) {
      return fail("the hosted game has gone; this terminal is set right again");
    }
    return fail("the hosted game ended without giving this terminal back; type reset to set it right");
  }
  if (lender.wasGameOver()) {
    std::fputs(arcade >= 0 ? "quazor: the arcade has closed\n" : "quazor: the host ended the game\n", stdout);
  }
  return status;
}

/*
 * Forks, has the child write to a pipe through a stdio stream, gathers the bytes in the parent and
 * then judges the run by the child's exit status.
 */
#include "Child.h"

#include <sys/wait.h>
#include <unistd.h>

namespace bench {

bool measureInChild(const std::function<void(std::FILE* out)>& measure, std::string& text) {
  int channel[2];
  if (pipe(channel) != 0) {
    return false;
  }
  // Whatever the parent has not printed yet would be printed again by the child.
  std::fflush(stdout);
  const pid_t child = fork();
  if (child < 0) {
    close(channel[0]);
    close(channel[1]);
    return false;
  }
  if (child == 0) {
    close(channel[0]);
    std::FILE* const out = fdopen(channel[1], "w");
    if (out == nullptr) {
      _exit(3);
    }
    measure(out);
    const bool sent = std::ferror(out) == 0;
    if (std::fclose(out) != 0 || !sent) {
      _exit(3);
    }
    _exit(0);
  }
  // The parent must give up its own write end, or read would never report end of file and the loop
  // would hang.
  close(channel[1]);
  text.clear();
  char buffer[512];
  ssize_t got = 0;
  while ((got = read(channel[0], buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<size_t>(got));
  }
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bench

#include "Programs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace programs {

namespace {

std::vector<char*> argumentVector(const std::vector<std::string>& arguments) {
  std::vector<char*> vector;
  for (const std::string& argument : arguments) {
    vector.push_back(const_cast<char*>(argument.c_str()));
  }
  vector.push_back(nullptr);
  return vector;
}

bool isExecutableFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) {
    return std::string();
  }
  const std::string folders = path;
  size_t at = 0;
  while (at <= folders.size()) {
    size_t end = folders.find(':', at);
    if (end == std::string::npos) {
      end = folders.size();
    }
    std::string folder = folders.substr(at, end - at);
    if (folder.empty()) {
      folder = ".";
    }
    const std::string candidate = folder + "/" + name;
    if (isExecutableFile(candidate)) {
      if (candidate[0] == '/') {
        return candidate;
      }
      char* resolved = realpath(candidate.c_str(), nullptr);
      if (resolved != nullptr) {
        std::string absolute = resolved;
        std::free(resolved);
        return absolute;
      }
    }
    at = end + 1;
  }
  return std::string();
}

int run(const std::vector<std::string>& arguments, const std::string* input, std::string* output, bool quiet) {
  if (arguments.empty()) {
    return -1;
  }
  // The input comes from an unnamed file: a pipe would need a writer beside the reader.
  FILE* inputFile = nullptr;
  if (input != nullptr) {
    inputFile = std::tmpfile();
    if (inputFile == nullptr || std::fwrite(input->data(), 1, input->size(), inputFile) != input->size() ||
        std::fflush(inputFile) != 0 || std::fseek(inputFile, 0, SEEK_SET) != 0) {
      if (inputFile != nullptr) {
        std::fclose(inputFile);
      }
      return -1;
    }
  }
  int outputPipe[2] = {-1, -1};
  if (output != nullptr && pipe2(outputPipe, O_CLOEXEC) != 0) {
    if (inputFile != nullptr) {
      std::fclose(inputFile);
    }
    return -1;
  }
  std::vector<char*> vector = argumentVector(arguments);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // Signals held back while a file is being replaced are the caller's business.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (inputFile != nullptr) {
      dup2(fileno(inputFile), STDIN_FILENO);
    }
    if (output != nullptr) {
      dup2(outputPipe[1], STDOUT_FILENO);
    }
    if (quiet) {
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) {
        dup2(null, STDERR_FILENO);
      }
    }
    if (arguments[0].find('/') == std::string::npos) {
      execvp(vector[0], vector.data());
    } else {
      execv(vector[0], vector.data());
    }
    _exit(127);
  }
  if (inputFile != nullptr) {
    std::fclose(inputFile);
  }
  if (output != nullptr) {
    close(outputPipe[1]);
    if (child > 0) {
      char buffer[4096];
      for (;;) {
        const ssize_t got = read(outputPipe[0], buffer, sizeof buffer);
        if (got > 0) {
          output->append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
          break;
        }
      }
    }
    close(outputPipe[0]);
  }
  if (child < 0) {
    return -1;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      return -1;
    }
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void become(const std::vector<std::string>& arguments) {
  std::vector<char*> vector = argumentVector(arguments);
  std::fflush(nullptr);
  execv(vector[0], vector.data());
}

}  // namespace programs

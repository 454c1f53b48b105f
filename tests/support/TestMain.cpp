// The main of every engine and game test binary. ctest runs each test case in a process
// of its own (gtest_discover_tests); this main gives that process a fresh working
// directory and a pseudo-terminal, so that singletons, log files and curses output of
// one test never meet another's and the suite needs no TTY or TERM from its caller.
//
// Curses writes to standard output. The report therefore goes to a duplicate of the
// original standard output, through a printer of our own, while descriptors 0 and 1
// become the pseudo-terminal, whose output a background thread drains and discards.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "Harness.h"

using namespace brimstack;

namespace {

std::FILE* report = nullptr;
std::string tempDir;

class ReportPrinter : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo& test) override {
    std::fprintf(report, "[ RUN      ] %s.%s\n", test.test_suite_name(), test.name());
    std::fflush(report);
  }
  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (result.type() == testing::TestPartResult::kSuccess) {
      return;
    }
    const char* kind = result.type() == testing::TestPartResult::kSkip ? "Skipped" : "Failure";
    std::fprintf(report, "%s:%d: %s\n%s\n", result.file_name() ? result.file_name() : "?", result.line_number(), kind,
                 result.message());
    std::fflush(report);
  }
  void OnTestEnd(const testing::TestInfo& test) override {
    const testing::TestResult& result = *test.result();
    const char* verdict = result.Skipped() ? "[  SKIPPED ]" : (result.Passed() ? "[       OK ]" : "[  FAILED  ]");
    std::fprintf(report, "%s %s.%s (%lld ms)\n", verdict, test.test_suite_name(), test.name(),
                 static_cast<long long>(result.elapsed_time()));
    std::fflush(report);
  }
  void OnTestProgramEnd(const testing::UnitTest& unit) override {
    std::fprintf(report, "%d passed, %d failed, %d skipped\n", unit.successful_test_count(), unit.failed_test_count(),
                 unit.skipped_test_count());
    if (!unit.Passed()) {
      std::fprintf(report, "working directory kept: %s\n", tempDir.c_str());
    }
    std::fflush(report);
  }
};

// Runs after the singletons are gone (it is registered before any exists).
void removeWorkDir() {
  if (testing::UnitTest::GetInstance()->Passed() && !tempDir.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(tempDir, ignored);
  }
}

void enterFreshDirectory() {
  char pattern[] = "/tmp/quazor-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) {
    std::perror("harness: temporary directory");
    std::exit(2);
  }
  tempDir = pattern;
  std::atexit(removeWorkDir);
}

void attachPseudoTerminal() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("harness: pseudo-terminal");
    std::exit(2);
  }
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) {
    std::perror("harness: pseudo-terminal slave");
    std::exit(2);
  }
  std::fflush(stdout);
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  close(slave);
  harness::setTerminalSize(80, 24);
  std::thread([master] {
    char discard[4096];
    while (read(master, discard, sizeof discard) > 0) {
    }
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) {
    listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
  }
  testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  if (listing) {
    return RUN_ALL_TESTS();
  }

  setenv("TERM", "xterm-256color", 1);
  unsetenv("LINES");
  unsetenv("COLUMNS");
  unsetenv("NO_COLOR");
  report = fdopen(dup(STDOUT_FILENO), "w");
  enterFreshDirectory();
  attachPseudoTerminal();

  testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
  delete listeners.Release(listeners.default_result_printer());
  listeners.Append(new ReportPrinter);
  return RUN_ALL_TESTS();
}

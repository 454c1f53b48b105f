// tools/soak.sh ends the game as a player does, with q on the title, and its verdict
// rests on that end: the exit status, the log's closing line and, for a program built
// with AddressSanitizer, LeakSanitizer's report at the normal exit. A soak of no minutes
// starts the game, waits for the title and goes straight to that end. The program is
// this build's own (SOAK_BINARY), so nothing is built here.

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Scripts.h"

namespace {

scripts::Result soak(const std::string& program, const std::string& environment = "") {
  return scripts::run(environment + " SOAK_BINARY=" + scripts::shellQuote(program) + " bash " +
                      scripts::shellQuote(scripts::sourcePath("tools/soak.sh")) + " 0");
}

bool sanitizedBuild() {
#ifdef QUAZOR_SANITIZED
  return true;
#else
  return false;
#endif
}

TEST(SoakScript, TheGameEndsOnQWithStatusZero) {
  const scripts::Result result = soak(scripts::quazorBinary());
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  const std::string ended = "soak: the game ended on q, the engine shut down, exit status 0";
  if (sanitizedBuild()) {
    EXPECT_NE(result.out.find(ended + ": the leak check ran\n"), std::string::npos) << result.out;
  } else {
    EXPECT_NE(result.out.find(ended + " (no AddressSanitizer: no leak check)\n"), std::string::npos) << result.out;
  }
  const std::vector<std::string> lines = scripts::linesOf(result.out);
  ASSERT_FALSE(lines.empty()) << result.err;
  EXPECT_EQ(lines.back(), "soak: passed") << result.out;
}

// The check that proves the leak check alive: gdb has the game allocate 12345 bytes it
// never frees, and LeakSanitizer must report exactly that at the end.
TEST(SoakScript, APlantedLeakIsReported) {
  if (!sanitizedBuild()) {
    GTEST_SKIP() << "LeakSanitizer runs only in the sanitized build";
  }
  if (scripts::whichCommand("gdb").empty()) {
    GTEST_SKIP() << "gdb, which plants the leak, is not installed";
  }
  const scripts::Result result = soak(scripts::quazorBinary(), "SOAK_CANARY=1");
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("exit status 86: the leak check ran\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("soak: the planted leak was found: the leak check is alive\n"), std::string::npos)
      << result.out;
}

// Programs that show the title and end on q, but not as the game must: the soak fails.
TEST(SoakScript, AnyOtherEndFails) {
  struct Case {
    const char* name;
    const char* end;  // the stub's last lines, after q
    const char* failure;
  };
  const Case cases[] = {
      {"status 3", "echo 'Log Closed' >>brimstack.log; exit 3", "soak: FAILED: exit status 3 after q\n"},
      {"log left open", "exit 0", "soak: FAILED: the engine did not shut down (status 0)\n"},
  };
  const std::string dir = scripts::makeTempDir("quazor-soak-stub");
  ASSERT_FALSE(dir.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stub = dir + "/" + std::to_string(&c - cases);
    std::ofstream(stub) << "#!/bin/bash\n"
                           "echo 'Log Started' >brimstack.log\n"
                           "echo 'Press SPACE to start, CTRL + C to exit'\n"
                           "while IFS= read -rsn1 key && [ \"$key\" != q ]; do :; done\n"
                        << c.end << "\n";
    ASSERT_EQ(chmod(stub.c_str(), 0755), 0);
    const scripts::Result result = soak(stub);
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_NE(result.out.find(c.failure), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("soak: passed"), std::string::npos) << result.out;
  }
}

}  // namespace

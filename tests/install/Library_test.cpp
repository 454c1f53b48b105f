// The engine as cmake --install leaves it for other games: its headers, the library, the
// CMake package and the pkg-config file, used from outside the tree with nothing but the
// scratch prefix, by a small program of the fixtures and by the example game.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "Installed.h"

namespace {

namespace fs = std::filesystem;
using installed::shellQuote;

using installed::cmakeBuild;
using installed::engineLibDir;
using installed::hasLine;
using installed::kOutside;
using installed::kOutsideLine;
using installed::pkgConfigLine;
using installed::runAndReadLog;

const std::string kGemfield = e2e::sourceDir() + "/examples/gemfield";

TEST(EngineInstallation, HoldsEveryEngineHeaderTheLibraryAndBothPackageFiles) {
  const std::string prefix = installed::installScratch();
  ASSERT_FALSE(prefix.empty());
  std::vector<std::string> headers;
  // The expected names come from the source tree at run time, so a header added to engine/ is
  // demanded of the installation without a change here. Files there with another extension are
  // passed over.
  for (const std::string& name : installed::entries(e2e::sourceDir() + "/engine")) {
    if (fs::path(name).extension() == ".h") {
      headers.push_back(name);
    }
  }
  ASSERT_FALSE(headers.empty());
  // The whole lists are compared, so a surplus file in the installed include folder fails the test
  // just as a missing header does.
  EXPECT_EQ(installed::entries(prefix + "/" + installed::kEngineIncludeDir), headers);
  for (const std::string& name : headers) {
    EXPECT_EQ(installed::readFile(prefix + "/" + installed::kEngineIncludeDir + "/" + name),
              installed::readFile(e2e::sourceDir() + "/engine/" + name))
        << name;
  }
  const std::string lib = engineLibDir(prefix);
  for (const std::string& file : {lib + "/libbrimstack.a", lib + "/cmake/Brimstack/BrimstackConfig.cmake",
                                  lib + "/cmake/Brimstack/BrimstackConfigVersion.cmake",
                                  lib + "/cmake/Brimstack/BrimstackTargets.cmake", lib + "/pkgconfig/brimstack.pc"}) {
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
  }
  // The Debian copyright file of the engine's package is not in a prefix's installation.
  EXPECT_FALSE(fs::exists(prefix + "/" + installed::kEngineDoc));

  // The assignment stands before the command, so it holds for that one pkg-config call alone. The
  // trailing space lets options be appended directly.
  const std::string pc = "PKG_CONFIG_PATH=" + shellQuote(lib + "/pkgconfig") + " pkg-config ";
  const installed::Result version = installed::run(pc + "--modversion brimstack");
  // pkg-config ends its answer with a newline, which the expected text therefore carries too.
  EXPECT_EQ(version.out, installed::projectVersion() + "\n") << version.err;
}

// The same program built both ways a game builds on the engine, run without a terminal.
struct Route {
  // Becomes the last part of the generated test's name, so it must be unique among the routes and
  // hold only characters that GoogleTest accepts there.
  const char* name;
  bool cmake;  // find_package(Brimstack) and Brimstack::brimstack; else pkg-config
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it, the
// struct's raw bytes, a pointer among them, would be shown.
void PrintTo(const Route& route, std::ostream* out) { *out << route.name; }

class OutsideProgram : public testing::TestWithParam<Route> {};

// Each branch leaves the path of a finished executable in program; the checks of the log after
// them are the same for both routes.
TEST_P(OutsideProgram, BuildsFromThePrefixAloneRunsAndLogs) {
  const std::string prefix = installed::installScratch();
  ASSERT_FALSE(prefix.empty());
  std::string program;
  if (GetParam().cmake) {
    const std::string build = cmakeBuild(kOutside, prefix);
    ASSERT_FALSE(build.empty());
    program = build + "/outside";
  } else {
    ASSERT_EQ(installed::run("command -v pkg-config").status, 0) << "pkg-config is not installed";
    program = installed::makeTempDir("quazor-outside-bin") + "/outside";
    // The empty argument adds no compiler options; the shared library test passes its own in that
    // place.
    const installed::Result built = installed::run(pkgConfigLine(prefix, "", program));
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    // A compiler warning leaves the status at 0, so the output itself must be empty as well.
    EXPECT_EQ(built.out + built.err, "") << "warnings";
  }
  const std::vector<std::string> log = runAndReadLog(program);
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(hasLine(log, "Log Started")) << log.front();
  EXPECT_TRUE(hasLine(log, kOutsideLine));
  // The closing line has to be the last one: a program that died after writing its own line would
  // pass the check above but not this one.
  EXPECT_NE(log.back().find("Log Closed"), std::string::npos) << log.back();
}

INSTANTIATE_TEST_SUITE_P(Routes, OutsideProgram,
                         testing::Values(Route{"FindPackage", true}, Route{"PkgConfig", false}),
                         [](const testing::TestParamInfo<Route>& info) { return std::string(info.param.name); });

TEST(EnginePackage, FindPackageTakesTheSameMajorVersionOnly) {
  const std::string prefix = installed::installScratch();
  ASSERT_FALSE(prefix.empty());
  const std::string version = installed::projectVersion();
  // For a version 1.4.2 this is "1". Without a dot, find gives npos and substr keeps the whole
  // text.
  const std::string major = version.substr(0, version.find('.'));
  const int number = std::stoi(major);
  struct Case {
    std::string asked;
    bool found;
  };
  // With 1.4.2 installed, requests for 1, 1.4.2 and 1.0 must succeed, while 2 (another major
  // version) and 1.99 (newer than what is installed) must be refused. The last case relies on a
  // minor version below 99.
  std::vector<Case> cases = {
      {major, true}, {version, true}, {major + ".0", true}, {std::to_string(number + 1), false}, {major + ".99", false}};
  // At major version 0 there is no lower one to ask for, and "-1" is no version.
  if (number > 0) {
    cases.push_back({std::to_string(number - 1), false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE("find_package(Brimstack " + c.asked + ")");
    // A folder for each case, since CMake's cache would carry the package found for one request
    // into the next.
    const std::string build = installed::makeTempDir("quazor-outside-build");
    // Configuring is enough, because find_package decides at that stage; nothing is compiled. The
    // package registry is switched off so that an engine registered elsewhere by the user cannot
    // answer the request.
    const installed::Result configured = installed::run(
        shellQuote(installed::cmakeCommand()) + " -S " + shellQuote(kOutside) + " -B " + shellQuote(build) + " -G " +
        shellQuote(installed::generator()) + " -DCMAKE_PREFIX_PATH=" + shellQuote(prefix) +
        " -DCMAKE_CXX_COMPILER=" + shellQuote(installed::cxxCompiler()) +
        " -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DOUTSIDE_BRIMSTACK_VERSION=" + shellQuote(c.asked));
    EXPECT_EQ(configured.status == 0, c.found) << configured.out << configured.err;
  }
}

// A library of the user's links the installed archive too, which only code compiled
// position-independent allows.
TEST(EnginePackage, ArchiveLinksIntoASharedLibrary) {
  ASSERT_EQ(installed::run("command -v pkg-config").status, 0) << "pkg-config is not installed";
  const std::string prefix = installed::installScratch();
  ASSERT_FALSE(prefix.empty());
  const std::string library = installed::makeTempDir("quazor-outside-lib") + "/liboutside.so";
  const installed::Result built = installed::run(pkgConfigLine(prefix, "-shared -fPIC", library));
  EXPECT_EQ(built.status, 0) << built.out << built.err;
  EXPECT_TRUE(fs::is_regular_file(library));
}

// The example game on its own: its CMakeLists.txt finds the installed engine, and the
// game it builds plays in tmux.
TEST(EnginePackage, ExampleGameBuildsAgainstThePrefixAndPlays) {
  const std::string prefix = installed::installScratch();
  ASSERT_FALSE(prefix.empty());
  const std::string build = cmakeBuild(kGemfield, prefix);
  ASSERT_FALSE(build.empty());
  const std::string cache = installed::readFile(build + "/CMakeCache.txt");
  // A successful build alone does not show which engine was used, as one installed system-wide
  // could serve too. The cache records the folder that find_package settled on.
  EXPECT_NE(cache.find("Brimstack_DIR:PATH=" + engineLibDir(prefix) + "/cmake/Brimstack"), std::string::npos)
      << "found no engine in the prefix";

  e2e::Tmux tmux(80, 24);
  tmux.start(shellQuote(build + "/gemfield"), build);
  EXPECT_TRUE(tmux.waitFor("Gems", installed::kWait)) << tmux.screen();
  tmux.keys({"q"});
  // The log is read only once the game has ended, since its closing line is looked for next.
  EXPECT_TRUE(tmux.waitUntil([&](const std::string&) { return tmux.dead(); }, installed::kWait)) << tmux.screen();
  EXPECT_TRUE(hasLine(installed::linesOf(installed::readFile(build + "/brimstack.log")), "Log Closed"));
}

// docs/ENGINE.md's lines for a build without CMake, run as the guide writes them: the
// engine installed into $HOME/.local, PKG_CONFIG_PATH exported, the outside program
// compiled as main.cpp; pkg-config finds nothing in a prefix of one's own without it.
TEST(EngineGuide, PkgConfigLinesBuildAProgramAsWritten) {
  if (!installed::engineFlags().empty()) {
    GTEST_SKIP() << "the guide's compiler line has none of the sanitizer flags that the sanitized engine needs";
  }
  const char* const starts[] = {"cmake --install build ", "export PKG_CONFIG_PATH=", "c++ -std=c++17 main.cpp "};
  std::vector<std::string> lines;
  for (const std::string& line : installed::linesOf(installed::readFile(e2e::sourceDir() + "/docs/ENGINE.md"))) {
    for (const char* start : starts) {
      // rfind with position 0 tests for a prefix. The four spaces are the guide's code
      // indentation, cut off before the line is kept; matches stay in the guide's order, which is
      // the order they run in.
      if (line.rfind(std::string("    ") + start, 0) == 0) {
        lines.push_back(line.substr(4));
      }
    }
  }
  ASSERT_EQ(lines.size(), 3U) << "the guide's install, export and compiler lines";
  const std::string dir = installed::makeTempDir("quazor-guide");
  ASSERT_FALSE(dir.empty());
  fs::create_directory(dir + "/home");
  // Lets the guide's "cmake --install build" work from the scratch folder on the build under test.
  fs::create_directory_symlink(installed::buildDir(), dir + "/build");
  fs::copy_file(kOutside + "/main.cpp", dir + "/main.cpp");
  // The folder of the tested cmake goes first in PATH, so the guide's bare "cmake" means that one.
  // "$PATH" is left for the shell to expand, and PKG_CONFIG_PATH is cleared so that only the
  // guide's export can supply it.
  std::string script = "cd " + shellQuote(dir) + " && export HOME=" + shellQuote(dir + "/home") + " PATH=" +
                       shellQuote(fs::path(installed::cmakeCommand()).parent_path().string()) +
                       ":\"$PATH\" && unset PKG_CONFIG_PATH";
  for (const std::string& line : lines) {
    // Joined in a single shell, the export reaches the compiler line, and the first failing step
    // ends the script with its status.
    script += " && " + line;
  }
  const installed::Result built = installed::run(script);
  ASSERT_EQ(built.status, 0) << script << "\n" << built.out << built.err;
  const std::vector<std::string> log = runAndReadLog(dir + "/game");
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(hasLine(log, kOutsideLine));
  EXPECT_NE(log.back().find("Log Closed"), std::string::npos) << log.back();
}

}  // namespace

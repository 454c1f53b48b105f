// The Debian package that cpack -G DEB makes from the build: its files below /usr, its
// control fields, and the quazor command of an unpacked copy.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Installed.h"

namespace {

using installed::shellQuote;

// The arcade's files outside /usr, from the root.
const std::string kUnit = "lib/systemd/system/quazor-arcade.service";
const std::string kDropIn = "etc/ssh/sshd_config.d/quazor-arcade.conf";

// Builds the packages of a build folder (this suite's own by default) into a scratch
// folder of its own, so that runs side by side do not share cpack's staging folder; the
// one named name (quazor or libbrimstack-dev). Empty when cpack failed or made no such
// package.
std::string makePackage(const std::string& name = "quazor", const std::string& build = installed::buildDir()) {
  const std::string dir = installed::makeTempDir("quazor-deb");
  const installed::Result result =
      installed::run("cd " + shellQuote(dir) + " && " + shellQuote(installed::cpackCommand()) + " -G DEB --config " +
                     shellQuote(build + "/CPackConfig.cmake") + " -B " + shellQuote(dir));
  if (result.status != 0) {
    ADD_FAILURE() << "cpack failed with status " << result.status << ":\n" << result.out << result.err;
    return std::string();
  }
  for (const std::string& file : installed::entries(dir)) {
    if (file.rfind(name + "_", 0) == 0 && file.size() > 4 && file.compare(file.size() - 4, 4, ".deb") == 0) {
      return dir + "/" + file;
    }
  }
  ADD_FAILURE() << "cpack made no " << name << " .deb:\n" << result.out;
  return std::string();
}

std::string field(const std::string& package, const std::string& name) {
  std::string value = installed::run("dpkg-deb -f " + shellQuote(package) + " " + name).out;
  while (!value.empty() && value.back() == '\n') {
    value.pop_back();
  }
  return value;
}

// One line of dpkg-deb -c: mode, owner, size, date, time, path.
struct Entry {
  std::string mode;
  std::string owner;
  std::string path;
};

std::vector<Entry> contents(const std::string& package) {
  std::vector<Entry> found;
  for (const std::string& line : installed::linesOf(installed::run("dpkg-deb -c " + shellQuote(package)).out)) {
    std::istringstream in(line);
    Entry entry;
    std::string size, date, time;
    in >> entry.mode >> entry.owner >> size >> date >> time >> entry.path;
    found.push_back(entry);
  }
  return found;
}

const Entry* find(const std::vector<Entry>& entries, const std::string& path) {
  const auto at = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.path == path; });
  return at == entries.end() ? nullptr : &*at;
}

TEST(DebianPackage, HoldsTheGameBelowUsrWithItsCommandInGames) {
  const std::string package = makePackage();
  ASSERT_FALSE(package.empty());
  const std::vector<Entry> entries = contents(package);
  ASSERT_FALSE(entries.empty());

  struct Expected {
    std::string path;
    const char* mode;
  };
  std::vector<Expected> expected = {{installed::kGamesCommand, "-rwxr-xr-x"},
                                    {installed::kProgram, "-rwxr-xr-x"},
                                    {installed::kJoinProgram, "-rwxr-xr-x"},
                                    {installed::kKeyProgram, "-rwxr-xr-x"},
                                    {installed::kPackageManPage, "-rw-r--r--"},
                                    {installed::kReadme, "-rw-r--r--"},
                                    {installed::kCopyright, "-rw-r--r--"},
                                    {installed::kChangelog, "-rw-r--r--"},
                                    {installed::kDesktopEntry, "-rw-r--r--"},
                                    {installed::kIcon, "-rw-r--r--"},
                                    {installed::kMetainfo, "-rw-r--r--"},
                                    {installed::kLintianOverrides, "-rw-r--r--"}};
  for (const std::string& sprite : installed::kSprites) {
    expected.push_back({installed::kSpriteDir + "/" + sprite, "-rw-r--r--"});
  }
  for (const Expected& file : expected) {
    const Entry* entry = find(entries, "./usr/" + file.path);
    ASSERT_NE(entry, nullptr) << "missing ./usr/" << file.path;
    EXPECT_EQ(entry->mode, file.mode) << file.path;
    EXPECT_EQ(entry->owner, "root/root") << file.path;
  }
  for (const Entry& entry : entries) {
    EXPECT_EQ(entry.path.rfind("./usr/", 0), 0U) << entry.path << " lies outside /usr";
    // The command of an installation into a prefix, the plain manual page and the
    // licence file have their Debian forms here.
    EXPECT_NE(entry.path.rfind("./usr/bin/", 0), 0U) << entry.path;
    EXPECT_NE(entry.path, "./usr/" + installed::kManPage);
    EXPECT_NE(entry.path, "./usr/" + installed::kLicense);
    // The engine's files are in a package of their own.
    EXPECT_NE(entry.path.rfind("./usr/include/", 0), 0U) << entry.path;
    EXPECT_EQ(entry.path.find("brimstack"), std::string::npos) << entry.path;
  }
}

TEST(DebianPackage, EngineDevelopmentPackageHoldsTheEngineAndTheGameDoesNotNeedIt) {
  const std::string package = makePackage("libbrimstack-dev");
  ASSERT_FALSE(package.empty());
  EXPECT_EQ(field(package, "Package"), "libbrimstack-dev");
  EXPECT_EQ(field(package, "Section"), "libdevel");
  EXPECT_EQ(field(package, "Version"), installed::projectVersion());
  EXPECT_NE(field(package, "Depends").find("libncurses-dev"), std::string::npos) << field(package, "Depends");

  const std::vector<Entry> entries = contents(package);
  ASSERT_FALSE(entries.empty());
  std::vector<std::string> expected;
  for (const std::string& name : installed::entries(e2e::sourceDir() + "/engine")) {
    if (std::filesystem::path(name).extension() == ".h") {
      expected.push_back(installed::kEngineIncludeDir + "/" + name);
    }
  }
  const std::string lib = installed::kEngineLibDir;
  for (const std::string& path :
       {lib + "/libbrimstack.a", lib + "/cmake/Brimstack/BrimstackConfig.cmake",
        lib + "/cmake/Brimstack/BrimstackConfigVersion.cmake", lib + "/cmake/Brimstack/BrimstackTargets.cmake",
        lib + "/pkgconfig/brimstack.pc", installed::kEngineDoc + "/copyright", installed::kEngineDoc + "/changelog.gz"}) {
    expected.push_back(path);
  }
  for (const std::string& path : expected) {
    const Entry* entry = find(entries, "./usr/" + path);
    ASSERT_NE(entry, nullptr) << "missing ./usr/" << path;
    EXPECT_EQ(entry->mode, "-rw-r--r--") << path;
    EXPECT_EQ(entry->owner, "root/root") << path;
  }
  for (const Entry& entry : entries) {
    EXPECT_EQ(entry.path.rfind("./usr/", 0), 0U) << entry.path;
    EXPECT_EQ(entry.path.find("quazor"), std::string::npos) << entry.path << ": a file of the game";
  }

  const std::string game = makePackage();
  ASSERT_FALSE(game.empty());
  EXPECT_EQ(field(game, "Depends").find("brimstack"), std::string::npos) << field(game, "Depends");
}

// The engine's package unpacked on its own and used as a game's developer uses it: the
// outside program built against its files both ways a game builds on the engine, run,
// and its log read. An archive without its symbols, for example, links no program.
TEST(DebianPackage, EngineDevelopmentPackageBuildsAProgramBothWays) {
  const std::string package = makePackage("libbrimstack-dev");
  ASSERT_FALSE(package.empty());
  const std::string root = installed::makeTempDir("quazor-unpacked-dev");
  ASSERT_EQ(installed::run("dpkg-deb -x " + shellQuote(package) + " " + shellQuote(root)).status, 0);
  const std::string usr = root + "/usr";

  const std::string build = installed::cmakeBuild(installed::kOutside, usr);
  ASSERT_FALSE(build.empty());
  EXPECT_NE(installed::readFile(build + "/CMakeCache.txt")
                .find("Brimstack_DIR:PATH=" + installed::engineLibDir(usr) + "/cmake/Brimstack"),
            std::string::npos)
      << "the engine was not found in the unpacked package";
  ASSERT_EQ(installed::run("command -v pkg-config").status, 0) << "pkg-config is not installed";
  const std::string linked = installed::makeTempDir("quazor-outside-bin") + "/outside";
  const installed::Result built = installed::run(installed::pkgConfigLine(usr, "", linked));
  ASSERT_EQ(built.status, 0) << built.out << built.err;

  for (const std::string& program : {build + "/outside", linked}) {
    SCOPED_TRACE(program);
    const std::vector<std::string> log = installed::runAndReadLog(program);
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(installed::hasLine(log, "Log Started")) << log.front();
    EXPECT_TRUE(installed::hasLine(log, installed::kOutsideLine));
    EXPECT_NE(log.back().find("Log Closed"), std::string::npos) << log.back();
  }
}

TEST(DebianPackage, LintianFindsNothingInTheEngineDevelopmentPackage) {
  ASSERT_EQ(installed::run("command -v lintian").status, 0) << "lintian is not installed (README.md, Packages)";
  const std::string package = makePackage("libbrimstack-dev");
  ASSERT_FALSE(package.empty());
  const installed::Result result =
      installed::run("lintian --pedantic --display-info --display-experimental --show-overrides " + shellQuote(package));
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "");
}

// lintian, Debian's package checker, on the game's package, as a distribution runs it
// before it takes a package.
void expectNothingButWhatIsOverriddenWithItsReason(const std::string& package) {
  // Every tag lintian knows, informational and pedantic ones too, overridden ones marked.
  const installed::Result result =
      installed::run("lintian --pedantic --display-info --display-experimental --show-overrides " + shellQuote(package));
  // No error, no warning, no hardening tag, and none of the lesser tags either (the
  // compilers' notes left in the program, say, or an override that matches nothing in
  // this build): only the overrides and their reasons.
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  for (const std::string& line : installed::linesOf(result.out)) {
    EXPECT_TRUE(line.rfind("O: ", 0) == 0 || line.rfind("N: ", 0) == 0) << line;
  }
  // The log's own spellings are kept, and overridden with the reason.
  for (const char* word : {"interst", "sucessfully"}) {
    EXPECT_NE(result.out.find(std::string("O: quazor: spelling-error-in-binary ") + word), std::string::npos)
        << word << ":\n" << result.out;
  }
  EXPECT_NE(result.out.find("N: The game's log has always spelled these words so"), std::string::npos) << result.out;
  // Two texts of the pause screen, "...go on" and "the window...", once lay side by
  // side in the program with no byte between them in some builds only: no override
  // stands for a word of the game's own texts.
  EXPECT_EQ(result.out.find("onthe"), std::string::npos) << result.out;
}

TEST(DebianPackage, LintianFindsNothingButWhatIsOverriddenWithItsReason) {
  ASSERT_EQ(installed::run("command -v lintian").status, 0) << "lintian is not installed (README.md, Packages)";
  const std::string package = makePackage();
  ASSERT_FALSE(package.empty());
  expectNothingButWhatIsOverriddenWithItsReason(package);
}

// The optimiser lays out the program's texts differently in each build type, and lintian
// reads the words of the program's strings: the package of each type that Debian builds
// with, Release and RelWithDebInfo, has the same to say. The suite's own build is one of
// them; each other one is built in a scratch folder with only what the package holds
// (no tests, examples or reference), some ten seconds on two cores.
TEST(DebianPackage, LintianFindsTheSameInThePackageOfEachBuildType) {
  ASSERT_EQ(installed::run("command -v lintian").status, 0) << "lintian is not installed (README.md, Packages)";
  for (const std::string type : {"Release", "RelWithDebInfo"}) {
    if (type == installed::buildType()) {
      continue;
    }
    SCOPED_TRACE(type);
    const std::string build = installed::makeTempDir("quazor-build-" + type);
    const installed::Result configured = installed::run(
        shellQuote(installed::cmakeCommand()) + " -S " + shellQuote(e2e::sourceDir()) + " -B " + shellQuote(build) +
        " -G " + shellQuote(installed::generator()) + " -DCMAKE_CXX_COMPILER=" + shellQuote(installed::cxxCompiler()) +
        " -DCMAKE_BUILD_TYPE=" + type + " -DQUAZOR_TESTS=OFF -DQUAZOR_EXAMPLES=OFF -DQUAZOR_DOCS=OFF");
    ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
    // Two jobs: the suite runs beside it.
    const installed::Result compiled =
        installed::run(shellQuote(installed::cmakeCommand()) + " --build " + shellQuote(build) + " -j 2");
    ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
    EXPECT_NE(installed::readFile(build + "/CMakeCache.txt").find("CMAKE_BUILD_TYPE:STRING=" + type + "\n"),
              std::string::npos);
    const std::string package = makePackage("quazor", build);
    ASSERT_FALSE(package.empty());
    expectNothingButWhatIsOverriddenWithItsReason(package);
  }
}

// The package beside another one that the same cpack run made, by its name.
std::string packageBeside(const std::string& package, const std::string& name) {
  const std::string dir = package.substr(0, package.rfind('/'));
  for (const std::string& file : installed::entries(dir)) {
    if (file.rfind(name + "_", 0) == 0) {
      return dir + "/" + file;
    }
  }
  return std::string();
}

// The package unpacked into a scratch folder, for the tests that read its files.
class UnpackedPackage : public testing::Test {
 protected:
  void SetUp() override {
    package_ = makePackage();
    ASSERT_FALSE(package_.empty());
    root_ = installed::makeTempDir("quazor-unpacked");
    ASSERT_EQ(installed::run("dpkg-deb -x " + shellQuote(package_) + " " + shellQuote(root_)).status, 0);
    usr_ = root_ + "/usr";
  }
  std::string file(const std::string& path) const { return installed::readFile(usr_ + "/" + path); }

  std::string package_;
  std::string root_;
  std::string usr_;
};

// The lines of a desktop entry or copyright file that start with key, without it.
std::vector<std::string> valuesOf(const std::string& text, const std::string& key) {
  std::vector<std::string> values;
  for (const std::string& line : installed::linesOf(text)) {
    if (line.rfind(key, 0) == 0) {
      values.push_back(line.substr(key.size()));
    }
  }
  return values;
}

TEST_F(UnpackedPackage, DesktopEntryAndAppStreamMetadataPassTheirValidators) {
  ASSERT_EQ(installed::run("command -v desktop-file-validate").status, 0) << "desktop-file-validate is not installed";
  ASSERT_EQ(installed::run("command -v appstreamcli").status, 0) << "appstreamcli is not installed";
  const std::string desktop = usr_ + "/" + installed::kDesktopEntry;
  const installed::Result entryCheck = installed::run("desktop-file-validate " + shellQuote(desktop));
  EXPECT_EQ(entryCheck.status, 0) << entryCheck.out << entryCheck.err;
  EXPECT_EQ(entryCheck.out + entryCheck.err, "");
  const std::string metainfo = usr_ + "/" + installed::kMetainfo;
  const installed::Result metaCheck = installed::run("appstreamcli validate --no-net " + shellQuote(metainfo));
  EXPECT_EQ(metaCheck.status, 0) << metaCheck.out << metaCheck.err;

  // The entry starts the game in a terminal, by the command the package has in games.
  const std::string entry = file(installed::kDesktopEntry);
  EXPECT_EQ(valuesOf(entry, "Terminal="), std::vector<std::string>{"true"});
  EXPECT_EQ(valuesOf(entry, "Exec="), std::vector<std::string>{"quazor"});
  EXPECT_TRUE(std::filesystem::is_regular_file(usr_ + "/" + installed::kGamesCommand));
  const std::vector<std::string> categories = valuesOf(entry, "Categories=");
  ASSERT_EQ(categories.size(), 1U);
  for (const char* category : {"Game;", "ArcadeGame;"}) {
    EXPECT_NE((";" + categories[0]).find(std::string(";") + category), std::string::npos) << categories[0];
  }
  // Its icon is the package's SVG in the hicolor theme.
  ASSERT_EQ(valuesOf(entry, "Icon=").size(), 1U);
  EXPECT_EQ("share/icons/hicolor/scalable/apps/" + valuesOf(entry, "Icon=")[0] + ".svg", installed::kIcon);
  const std::string icon = file(installed::kIcon);
  EXPECT_NE(icon.find("<svg"), std::string::npos);

  // The metadata names the entry, both licences, a content rating and the binary, and
  // no screenshot, for there is no address to point one at.
  const std::string meta = file(installed::kMetainfo);
  const std::string desktopName = installed::kDesktopEntry.substr(installed::kDesktopEntry.rfind('/') + 1);
  for (const std::string& element :
       {"<launchable type=\"desktop-id\">" + desktopName + "</launchable>",
        std::string("<metadata_license>MIT</metadata_license>"), std::string("<project_license>MIT</project_license>"),
        std::string("<content_rating type=\"oars-1.1\""), std::string("<binary>quazor</binary>"),
        std::string("<summary>"), std::string("<description>")}) {
    EXPECT_NE(meta.find(element), std::string::npos) << element;
  }
  EXPECT_EQ(meta.find("<screenshot"), std::string::npos);
  EXPECT_NE(meta.find("<release version=\"" + installed::projectVersion() + "\""), std::string::npos);
}

TEST_F(UnpackedPackage, CarriesTheLicenceAsAMachineReadableCopyrightFile) {
  const std::string copyright = file(installed::kCopyright);
  const std::vector<std::string> lines = installed::linesOf(copyright);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
  EXPECT_EQ(valuesOf(copyright, "Files: "), std::vector<std::string>{"*"});
  EXPECT_EQ(valuesOf(copyright, "Copyright: "), std::vector<std::string>{"2026 The Quazor developers"});
  EXPECT_EQ(valuesOf(copyright, "License: "), (std::vector<std::string>{"Expat", "Expat"}));
  // The licence paragraph, its blank first column and " ." lines undone, is LICENSE from
  // its permission notice on.
  std::string text;
  bool inLicence = false;
  for (const std::string& line : lines) {
    if (inLicence && !line.empty() && line[0] == ' ') {
      text += (line == " ." ? "" : line.substr(1)) + "\n";
    } else {
      inLicence = line == "License: Expat";
    }
  }
  const std::string licence = installed::readFile(e2e::sourceDir() + "/LICENSE");
  const size_t notice = licence.find("Permission is hereby granted");
  ASSERT_NE(notice, std::string::npos);
  EXPECT_EQ(text, licence.substr(notice));
  EXPECT_NE(licence.find("\nCopyright (c) 2026 The Quazor developers\n"), std::string::npos);
}

TEST_F(UnpackedPackage, HasAGzippedChangelogAndManualPageOfItsVersion) {
  for (const std::string& path : {installed::kChangelog, installed::kPackageManPage}) {
    EXPECT_EQ(installed::run("gzip -t " + shellQuote(usr_ + "/" + path)).status, 0) << path << " is not gzipped";
  }
  const std::vector<std::string> changes =
      installed::linesOf(installed::run("gzip -dc " + shellQuote(usr_ + "/" + installed::kChangelog)).out);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes[0].rfind("quazor (" + field(package_, "Version") + ") ", 0), 0U) << changes[0];
  const std::string page = installed::run("gzip -dc " + shellQuote(usr_ + "/" + installed::kPackageManPage)).out;
  EXPECT_EQ(page.rfind(".TH QUAZOR 6 \"\" \"Quazor " + installed::projectVersion() + "\"", 0), 0U);
}

TEST(DebianPackage, NamesItsSectionVersionMaintainerDependenciesAndDescription) {
  const std::string package = makePackage();
  ASSERT_FALSE(package.empty());
  EXPECT_EQ(field(package, "Package"), "quazor");
  EXPECT_EQ(field(package, "Section"), "games");
  EXPECT_EQ(field(package, "Version"), installed::projectVersion());
  std::string architecture = installed::run("dpkg --print-architecture").out;
  architecture.erase(architecture.find_last_not_of('\n') + 1);
  EXPECT_EQ(field(package, "Architecture"), architecture);

  const std::string maintainer = field(package, "Maintainer");
  EXPECT_NE(maintainer.find(" <"), std::string::npos) << maintainer;
  EXPECT_NE(maintainer.find('@'), std::string::npos) << maintainer;
  EXPECT_EQ(maintainer.back(), '>') << maintainer;

  // Worked out from the program's libraries: the ncurses runtime and the C++ library.
  const std::string depends = field(package, "Depends");
  EXPECT_NE(depends.find("libncursesw6"), std::string::npos) << depends;
  EXPECT_NE(depends.find("libstdc++6"), std::string::npos) << depends;
  // A hosted game and the terminals that join it need no tmux.
  EXPECT_EQ(field(package, "Recommends"), "");
  EXPECT_EQ(depends.find("tmux"), std::string::npos) << depends;
  // Inviting a friend by an SSH key needs OpenSSH; playing does not.
  EXPECT_EQ(field(package, "Suggests"), "openssh-client, openssh-server");

  // A short description on the first line, then the long one, every line within 80
  // columns.
  const std::vector<std::string> description = installed::linesOf(field(package, "Description"));
  ASSERT_GE(description.size(), 2U);
  EXPECT_FALSE(description[0].empty());
  for (size_t i = 1; i < description.size(); ++i) {
    EXPECT_EQ(description[i].rfind(" ", 0), 0U) << description[i];
    EXPECT_LE(description[i].size(), 80U) << description[i];
  }
}

TEST_F(UnpackedPackage, StartsTheGameWithItsPicturesAndHasEveryFileItsManualPageNames) {
  const std::string home = installed::makeTempDir("quazor-home");
  const std::string stateHome = installed::makeTempDir("quazor-xdg");
  const std::string configHome = installed::makeTempDir("quazor-config");
  // A small limit, so that the log soon has its second file.
  const std::string command =
      installed::commandLine(usr_ + "/" + installed::kGamesCommand, {"HOME=" + home, "XDG_STATE_HOME=" + stateHome,
                                                                      "XDG_CONFIG_HOME=" + configHome,
                                                                      "BRIMSTACK_LOG_LIMIT=16K"});
  {
    installed::Session session;
    session.start(command, installed::makeTempDir("quazor-cwd"));
    EXPECT_TRUE(session.waitForTitle(usr_ + "/" + installed::kSpriteDir + "/spr-quazor.txt"))
        << session.tmux().screen();
    EXPECT_TRUE(session.playUntil([&] { return installed::logMovedOn(stateHome + "/quazor"); },
                                  4 * installed::kWait));
    EXPECT_EQ(session.interrupt(), 1);
    EXPECT_FALSE(installed::readFile(stateHome + "/quazor/brimstack.log").empty());
  }
  // A choice kept, in the settings file.
  installed::Session again;
  again.start(command, installed::makeTempDir("quazor-cwd"));
  EXPECT_EQ(again.keepAChoice(), 0) << again.tmux().screen();

  if (installed::run("command -v man").status != 0) {
    GTEST_SKIP() << "man is not installed";
  }
  const installed::ManPage page = installed::readManPage(usr_ + "/" + installed::kPackageManPage);
  ASSERT_EQ(page.man.status, 0) << page.man.err;
  EXPECT_EQ(page.man.err, "") << "warnings from man";
  EXPECT_TRUE(page.entry("FILES", installed::kGamesCommand)) << "the package's page names its command in games";
  EXPECT_EQ(installed::missingFiles(page, usr_, home, stateHome, configHome), std::vector<std::string>());
}

// The arcade's package: its service, the drop-in of sshd's settings and lintian's
// overrides, with the copyright file and changelog that every package has; nothing below
// /usr but the documents. It depends on the game of its own version.
TEST(DebianPackage, ArcadePackageHoldsTheServiceTheDropInAndItsScripts) {
  const std::string package = makePackage("quazor-arcade");
  ASSERT_FALSE(package.empty());
  EXPECT_EQ(field(package, "Package"), "quazor-arcade");
  EXPECT_EQ(field(package, "Section"), "games");
  EXPECT_EQ(field(package, "Architecture"), "all");
  EXPECT_EQ(field(package, "Version"), installed::projectVersion());
  EXPECT_EQ(field(package, "Depends"), "quazor (= " + installed::projectVersion() + "), adduser, openssh-server");

  std::vector<std::string> files;
  for (const Entry& entry : contents(package)) {
    EXPECT_EQ(entry.owner, "root/root") << entry.path;
    if (entry.mode[0] == 'd') {
      EXPECT_EQ(entry.mode, "drwxr-xr-x") << entry.path;
    } else {
      EXPECT_EQ(entry.mode, "-rw-r--r--") << entry.path;
      files.push_back(entry.path);
    }
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"./" + kDropIn, "./" + kUnit, "./usr/share/doc/quazor-arcade/changelog.gz",
                                             "./usr/share/doc/quazor-arcade/copyright",
                                             "./usr/share/lintian/overrides/quazor-arcade",
                                             "./usr/" + installed::kPackageArcadeManPage}));

  // The control archive: the drop-in is a conffile, so that dpkg keeps the
  // administrator's changes; the scripts are executable and sh reads them.
  const std::string control = installed::makeTempDir("quazor-arcade-control");
  ASSERT_EQ(installed::run("dpkg-deb -e " + shellQuote(package) + " " + shellQuote(control)).status, 0);
  EXPECT_EQ(installed::readFile(control + "/conffiles"), "/" + kDropIn + "\n");
  for (const char* script : {"postinst", "prerm", "postrm"}) {
    SCOPED_TRACE(script);
    const std::string path = control + "/" + script;
    EXPECT_EQ(access(path.c_str(), X_OK), 0);
    const installed::Result syntax = installed::run("sh -n " + shellQuote(path));
    EXPECT_EQ(syntax.status, 0) << syntax.err;
    EXPECT_EQ(installed::readFile(path).rfind("#!/bin/sh\n", 0), 0U);
  }
}

TEST(DebianPackage, LintianFindsNothingInTheArcadePackageButWhatIsOverriddenWithItsReason) {
  ASSERT_EQ(installed::run("command -v lintian").status, 0) << "lintian is not installed (README.md, Packages)";
  const std::string package = makePackage("quazor-arcade");
  ASSERT_FALSE(package.empty());
  const installed::Result result =
      installed::run("lintian --pedantic --display-info --display-experimental --show-overrides " + shellQuote(package));
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  size_t overridden = 0;
  for (const std::string& line : installed::linesOf(result.out)) {
    EXPECT_TRUE(line.rfind("O: ", 0) == 0 || line.rfind("N: ", 0) == 0) << line;
    overridden += line.rfind("O: ", 0) == 0 ? 1 : 0;
  }
  // The two overrides: a service that needs systemd's sandbox has no init.d script, and
  // the operator's page describes quazor's options, whose command is in the package quazor.
  EXPECT_EQ(overridden, 2U) << result.out;
  EXPECT_NE(result.out.find("O: quazor-arcade: package-supports-alternative-init-but-no-init.d-script"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("O: quazor-arcade: spare-manual-page [usr/" + installed::kPackageArcadeManPage + "]"),
            std::string::npos)
      << result.out;
}

// The game and the arcade's package unpacked together into a scratch folder, and the
// arcade's unit read as systemd reads its settings.
class UnpackedArcade : public testing::Test {
 protected:
  void SetUp() override {
    arcade_ = makePackage("quazor-arcade");
    ASSERT_FALSE(arcade_.empty());
    const std::string game = packageBeside(arcade_, "quazor");
    ASSERT_FALSE(game.empty());
    root_ = installed::makeTempDir("quazor-unpacked-arcade");
    for (const std::string& package : {game, arcade_}) {
      ASSERT_EQ(installed::run("dpkg-deb -x " + shellQuote(package) + " " + shellQuote(root_)).status, 0);
    }
    unit_ = installed::readFile(root_ + "/" + kUnit);
    ASSERT_FALSE(unit_.empty());
    for (const std::string& line : installed::linesOf(unit_)) {
      const size_t equals = line.find('=');
      if (!line.empty() && line[0] != '#' && equals != std::string::npos) {
        settings_[line.substr(0, equals)].push_back(line.substr(equals + 1));
      }
    }
  }
  // The one value of a setting of the unit; empty when it has none or several.
  std::string setting(const std::string& name) const {
    const auto found = settings_.find(name);
    return found == settings_.end() || found->second.size() != 1 ? std::string() : found->second[0];
  }
  // The variables that the unit sets, "NAME=VALUE" each.
  std::vector<std::string> environment() const {
    std::istringstream words(setting("Environment"));
    std::vector<std::string> variables;
    for (std::string word; words >> word;) {
      variables.push_back(word);
    }
    return variables;
  }
  // A command line run in a mount namespace of its own where /run is empty (no systemd
  // to start a service, an empty /run/sshd for sshd), /etc is a scratch copy, and /usr holds the unpacked packages'
  // files over the system's: the system itself is left as it was.
  std::string inScratchSystem(const std::string& etc, const std::string& command) const {
    const std::string usr = installed::makeTempDir("quazor-usr");
    // The unit where systemd's tools look for it, below /usr (/lib is a link to usr/lib).
    installed::run("mkdir -p " + shellQuote(usr + "/lib/systemd/system") + " && cp " + shellQuote(root_ + "/" + kUnit) +
                   " " + shellQuote(usr + "/lib/systemd/system/"));
    const std::string mounts = "mount -t tmpfs -o mode=0755 quazor-run /run && mkdir -m 0755 /run/sshd && mount --bind " +
                               shellQuote(etc) +
                               " /etc && mount -t tmpfs -o mode=0755 quazor-systemd-state /var/lib/systemd && "
                               "mount -t overlay quazor-usr -o lowerdir=" +
                               usr + ":" + root_ + "/usr:/usr /usr && ";
    return "unshare --mount --propagation private /bin/sh -c " + shellQuote(mounts + command);
  }

  std::string arcade_;
  std::string root_;
  std::string unit_;
  std::map<std::string, std::vector<std::string>> settings_;
};

// systemd finds nothing to say about the unit, with the game installed where its
// ExecStart and its manual page name them.
TEST_F(UnpackedArcade, TheUnitPassesSystemdAnalyzeVerify) {
  ASSERT_EQ(installed::run("command -v systemd-analyze").status, 0)
      << "systemd-analyze is not installed (package systemd; README.md, Packages)";
  const std::string etc = installed::makeTempDir("quazor-etc");
  ASSERT_EQ(installed::run("cp -a /etc/. " + shellQuote(etc)).status, 0);
  const installed::Result verified =
      installed::run(inScratchSystem(etc, "systemd-analyze verify /usr/lib/systemd/system/quazor-arcade.service"));
  EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
  EXPECT_EQ(verified.out + verified.err, "");

  // The arcade as the package's user, in its own folders, with the usual hardening.
  EXPECT_EQ(setting("User"), "quazor");
  EXPECT_EQ(setting("ExecStart"), "/usr/" + installed::kGamesCommand + " --serve");
  EXPECT_EQ(setting("StateDirectory"), "quazor");
  EXPECT_EQ(setting("RuntimeDirectory"), "quazor");
  EXPECT_EQ(setting("StateDirectoryMode"), "0700");
  EXPECT_EQ(setting("RuntimeDirectoryMode"), "0700");
  EXPECT_EQ(setting("StandardInput"), "null");
  for (const char* hardening : {"NoNewPrivileges=yes", "ProtectSystem=strict", "ProtectHome=yes", "PrivateTmp=yes",
                                "PrivateDevices=yes", "RestrictAddressFamilies=AF_UNIX", "CapabilityBoundingSet="}) {
    const std::string line = hardening;
    EXPECT_EQ(setting(line.substr(0, line.find('='))), line.substr(line.find('=') + 1)) << hardening;
  }
  // Its state folder, $XDG_STATE_HOME/quazor, and its socket folder, $XDG_RUNTIME_DIR/quazor,
  // are the folders that systemd makes for it.
  EXPECT_EQ(environment(), (std::vector<std::string>{"XDG_STATE_HOME=/var/lib", "XDG_RUNTIME_DIR=/run"}));
  EXPECT_EQ(setting("WantedBy"), "multi-user.target");
}

// The operator's page, gzipped as Debian's are, of the packages' version: man reads it
// without a warning, and the files it names below /usr and outside it are the packages'.
TEST_F(UnpackedArcade, TheManualPageNamesTheFilesOfThePackages) {
  const std::string path = root_ + "/usr/" + installed::kPackageArcadeManPage;
  EXPECT_EQ(installed::run("gzip -t " + shellQuote(path)).status, 0) << "not gzipped";
  EXPECT_EQ(installed::run("gzip -dc " + shellQuote(path)).out.rfind(
                ".TH QUAZOR-ARCADE 8 \"\" \"Quazor " + installed::projectVersion() + "\"", 0),
            0U);
  if (installed::run("command -v man").status != 0) {
    GTEST_SKIP() << "man is not installed";
  }
  const installed::ManPage page = installed::readManPage(path);
  ASSERT_EQ(page.man.status, 0) << page.man.err;
  EXPECT_EQ(page.man.err, "") << "warnings from man";
  std::vector<std::string> named;
  for (const installed::ManEntry& entry : page.entries("FILES")) {
    if (entry.tag[0] != '$') {
      named.push_back(entry.tag);
    }
  }
  EXPECT_EQ(named, (std::vector<std::string>{installed::kKeyProgram, "/" + kUnit, "/" + kDropIn}));
  // The folders of a running arcade ($XDG_STATE_HOME, $XDG_RUNTIME_DIR) are the service's.
  const std::string none = installed::makeTempDir("quazor-none");
  std::vector<std::string> missing = installed::missingFiles(page, root_ + "/usr", none, none, none, root_);
  missing.erase(std::remove_if(missing.begin(), missing.end(),
                               [](const std::string& entry) { return entry[0] == '$'; }),
                missing.end());
  EXPECT_EQ(missing, std::vector<std::string>());
}

// The drop-in is what the installed quazor --sshd-config prints for the unit's user in
// the unit's environment: the visits find the arcade that the service runs.
TEST_F(UnpackedArcade, TheDropInIsTheBlockOfTheServicesUserAndFolders) {
  std::vector<std::string> variables = {"-u", "XDG_STATE_HOME", "-u", "XDG_RUNTIME_DIR", "HOME=/var/lib/quazor"};
  for (const std::string& variable : environment()) {
    variables.push_back(variable);
  }
  const installed::Result printed =
      installed::run(installed::commandLine(root_ + "/usr/" + installed::kGamesCommand, variables) + " --sshd-config " +
                     setting("User"));
  ASSERT_EQ(printed.status, 0) << printed.err;
  std::string block = printed.out;
  // The unpacked copy names itself; the installed package names /usr.
  for (size_t at = block.find(root_ + "/usr/"); at != std::string::npos; at = block.find(root_ + "/usr/", at)) {
    block.erase(at, root_.size());
  }
  const std::string dropIn = installed::readFile(root_ + "/" + kDropIn);
  EXPECT_EQ(dropIn, block);
  EXPECT_NE(dropIn.find("\nMatch User quazor\n"), std::string::npos) << dropIn;
  EXPECT_NE(dropIn.find("    AuthorizedKeysCommand /usr/" + installed::kKeyProgram + " /usr/" +
                        installed::kGamesCommand + " /var/lib /run %f %t %k\n"),
            std::string::npos)
      << dropIn;
}

// Debian's own sshd_config reads the drop-in first (its Include comes before its
// settings): sshd takes it, and its Match reaches no further than the drop-in.
TEST_F(UnpackedArcade, DebiansSshdTakesTheDropInForTheArcadesUserAlone) {
  const std::string own = installed::readFile("/etc/ssh/sshd_config");
  const std::string include = "Include /etc/ssh/sshd_config.d/*.conf\n";
  ASSERT_NE(own.find(include), std::string::npos) << "no Debian sshd_config (package openssh-server)";
  const std::string dir = installed::makeTempDir("quazor-debian-sshd");
  ASSERT_EQ(installed::run("ssh-keygen -q -t ed25519 -N '' -f " + shellQuote(dir + "/host_key")).status, 0);
  std::string config = own;
  config.replace(config.find(include), include.size(), "Include " + root_ + "/etc/ssh/sshd_config.d/*.conf\n");
  std::ofstream(dir + "/sshd_config") << "HostKey " << dir << "/host_key\n" << config;

  const std::string sshd = "/usr/sbin/sshd -f " + shellQuote(dir + "/sshd_config");
  const std::string etc = installed::makeTempDir("quazor-etc");
  ASSERT_EQ(installed::run("cp -a /etc/. " + shellQuote(etc)).status, 0);
  const installed::Result checked = installed::run(inScratchSystem(etc, sshd + " -t"));
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(checked.out + checked.err, "");
  const auto settingsFor = [&](const std::string& user) {
    return installed::linesOf(
        installed::run(inScratchSystem(etc, sshd + " -T -C user=" + user + ",host=localhost,addr=127.0.0.1")).out);
  };
  const std::vector<std::string> arcade = settingsFor("quazor");
  const std::vector<std::string> other = settingsFor("someone");
  const auto has = [](const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has(arcade, "authorizedkeyscommand /usr/" + installed::kKeyProgram + " /usr/" +
                              installed::kGamesCommand + " /var/lib /run %f %t %k"));
  EXPECT_TRUE(has(arcade, "x11forwarding no"));
  EXPECT_TRUE(has(arcade, "authenticationmethods publickey"));
  EXPECT_TRUE(has(other, "authorizedkeyscommand none"));
  EXPECT_TRUE(has(other, "x11forwarding yes")) << "the drop-in's Match reached Debian's own settings";
  EXPECT_TRUE(has(other, "authenticationmethods any"));
  EXPECT_TRUE(has(other, "persourcemaxstartups 4"));
}

// postinst makes the arcade's system user once, with the state folder as its home, /bin/sh
// as its shell (sshd runs the forced command through it) and no password, and enables
// the service; run again, it changes nothing.
TEST_F(UnpackedArcade, PostinstMakesTheArcadesUserOnceAndEnablesTheService) {
  const std::string control = installed::makeTempDir("quazor-arcade-control");
  ASSERT_EQ(installed::run("dpkg-deb -e " + shellQuote(arcade_) + " " + shellQuote(control)).status, 0);
  const std::string etc = installed::makeTempDir("quazor-etc");
  ASSERT_EQ(installed::run("cp -a /etc/. " + shellQuote(etc)).status, 0);
  ASSERT_EQ(installed::run("grep -q '^quazor:' " + shellQuote(etc + "/passwd")).status, 1)
      << "the system has a user quazor already";
  // As dpkg runs it: deb-systemd-helper does nothing for a script that dpkg did not run.
  const std::string postinst = inScratchSystem(
      etc, "DPKG_MAINTSCRIPT_PACKAGE=quazor-arcade DPKG_MAINTSCRIPT_NAME=postinst " + shellQuote(control + "/postinst") +
               " configure");

  const installed::Result first = installed::run(postinst);
  EXPECT_EQ(first.status, 0) << first.out << first.err;
  // What deb-systemd-helper says of the link, as every install of a service shows it.
  EXPECT_EQ(first.out + first.err,
            "Created symlink /etc/systemd/system/multi-user.target.wants/quazor-arcade.service \u2192 "
            "/lib/systemd/system/quazor-arcade.service.\n");
  const auto lineOf = [&](const std::string& file) {
    for (const std::string& line : installed::linesOf(installed::readFile(etc + "/" + file))) {
      if (line.rfind("quazor:", 0) == 0) {
        return line;
      }
    }
    return std::string();
  };
  const std::string user = lineOf("passwd");
  std::vector<std::string> fields;
  std::istringstream in(user);
  for (std::string part; std::getline(in, part, ':');) {
    fields.push_back(part);
  }
  ASSERT_EQ(fields.size(), 7U) << user;
  EXPECT_LT(std::stoi(fields[2]), 1000) << "not a system user: " << user;
  EXPECT_EQ(fields[5], "/var/lib/quazor");
  EXPECT_EQ(fields[6], "/bin/sh");
  EXPECT_EQ(lineOf("group").rfind("quazor:x:" + fields[3] + ":", 0), 0U) << lineOf("group");
  EXPECT_EQ(lineOf("shadow").rfind("quazor:*:", 0), 0U) << "a password other than '*': " << lineOf("shadow");
  EXPECT_EQ(installed::linkTarget(etc + "/systemd/system/multi-user.target.wants/quazor-arcade.service"),
            "/lib/systemd/system/quazor-arcade.service");

  const std::string passwd = installed::readFile(etc + "/passwd");
  const std::string shadow = installed::readFile(etc + "/shadow");
  const installed::Result again = installed::run(postinst);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(installed::readFile(etc + "/passwd"), passwd);
  EXPECT_EQ(installed::readFile(etc + "/shadow"), shadow);
}

}  // namespace

// cmake --install into a scratch prefix, and the installed quazor command as a player
// runs it: from any folder, with the game's working directory, pictures and log in the
// player's state folder.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Installed.h"

namespace {

namespace fs = std::filesystem;
using installed::kWait;
using installed::makeTempDir;

std::string canonical(const std::string& path) {
  std::error_code error;
  const fs::path resolved = fs::canonical(path, error);
  return error ? std::string() : resolved.string();
}

bool isExecutable(const std::string& path) { return fs::is_regular_file(path) && access(path.c_str(), X_OK) == 0; }

mode_t modeOf(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Starts an installed quazor command in tmux from an empty folder of its own, waits for
// the title with its picture, and checks that the game itself runs in the state folder.
class Player {
 public:
  explicit Player(std::string prefix) : prefix_(std::move(prefix)), cwd_(makeTempDir("quazor-cwd")) {}

  // Starts command (the prefix's quazor when empty) with the environment changes, checks
  // the title screen and the state folder, and ends the game with CTRL + C.
  void play(const std::vector<std::string>& environment, const std::string& state, std::string command = "") {
    SCOPED_TRACE("state folder " + state);
    if (command.empty()) {
      command = prefix_ + "/" + installed::kCommand;
    }
    session_.start(installed::commandLine(command, environment), cwd_);
    const std::string sprites = prefix_ + "/" + installed::kSpriteDir;
    EXPECT_TRUE(session_.waitForTitle(sprites + "/spr-quazor.txt")) << "no title with its picture:\n"
                                                                    << session_.tmux().screen();

    // The command has become the game program (exec), working in the state folder.
    const std::string pid = std::to_string(session_.programPid());
    EXPECT_EQ(installed::linkTarget("/proc/" + pid + "/exe"), canonical(prefix_ + "/" + installed::kProgram));
    EXPECT_EQ(installed::linkTarget("/proc/" + pid + "/cwd"), canonical(state));
    EXPECT_EQ(installed::linkTarget(state + "/sprites"), canonical(sprites));
    EXPECT_FALSE(installed::readFile(state + "/brimstack.log").empty()) << "no log in " << state;
    // The log holds every terminal's keys: the folder and the log are the player's alone.
    EXPECT_EQ(modeOf(state), 0700u);
    EXPECT_EQ(modeOf(state + "/brimstack.log"), 0600u);
    EXPECT_EQ(installed::entries(cwd_), std::vector<std::string>()) << "the game wrote into the current folder";

    // Curses' interrupt handler ends the game with status 1, and the command passes it on.
    EXPECT_EQ(session_.interrupt(), 1);
  }

  const std::string& prefix() const { return prefix_; }
  const std::string& cwd() const { return cwd_; }

 private:
  std::string prefix_;
  std::string cwd_;
  installed::Session session_;
};

TEST(Installation, LaysOutItsFilesBelowThePrefix) {
  const std::string prefix = installed::installScratch();
  ASSERT_FALSE(prefix.empty());
  EXPECT_TRUE(isExecutable(prefix + "/" + installed::kCommand));
  EXPECT_TRUE(isExecutable(prefix + "/" + installed::kProgram));
  EXPECT_EQ(installed::readFile(prefix + "/" + installed::kCommand).rfind("#!/bin/sh\n", 0), 0U);
  std::vector<std::string> sprites = installed::kSprites;
  std::sort(sprites.begin(), sprites.end());
  EXPECT_EQ(installed::entries(prefix + "/" + installed::kSpriteDir), sprites);
  for (const std::string& sprite : installed::kSprites) {
    EXPECT_EQ(installed::readFile(prefix + "/" + installed::kSpriteDir + "/" + sprite),
              installed::readFile(e2e::sourceDir() + "/sprites/" + sprite))
        << sprite;
  }
  EXPECT_EQ(installed::readFile(prefix + "/" + installed::kManPage).rfind(".TH QUAZOR 6 ", 0), 0U);
  EXPECT_EQ(installed::readFile(prefix + "/" + installed::kArcadeManPage).rfind(".TH QUAZOR-ARCADE 8 ", 0), 0U);
  EXPECT_EQ(installed::readFile(prefix + "/" + installed::kReadme), installed::readFile(e2e::sourceDir() + "/README.md"));
  const std::string licence = installed::readFile(prefix + "/" + installed::kLicense);
  EXPECT_EQ(licence, installed::readFile(e2e::sourceDir() + "/LICENSE"));
  EXPECT_NE(licence.find("Copyright (c) 2026 The Quazor developers\n"), std::string::npos);
  for (const std::string& file : {installed::kDesktopEntry, installed::kIcon, installed::kMetainfo}) {
    EXPECT_TRUE(fs::is_regular_file(prefix + "/" + file)) << file;
  }
  // What only the Debian package holds.
  for (const std::string& file : {installed::kGamesCommand, installed::kPackageManPage, installed::kCopyright,
                                  installed::kChangelog, installed::kLintianOverrides,
                                  installed::kPackageArcadeManPage}) {
    EXPECT_FALSE(fs::exists(prefix + "/" + file)) << file;
  }
}

// The targets of a Markdown text's links and pictures, "](target)", that lie beside it.
std::vector<std::string> localLinks(const std::string& text) {
  std::vector<std::string> links;
  for (size_t at = text.find("]("); at != std::string::npos; at = text.find("](", at + 2)) {
    const size_t end = text.find(')', at + 2);
    if (end == std::string::npos) {
      break;
    }
    const std::string target = text.substr(at + 2, end - at - 2);
    if (target.find("://") == std::string::npos && target.rfind('#', 0) != 0) {
      links.push_back(target);
    }
  }
  return links;
}

TEST(Installation, HoldsWhatTheReadmeLinksTo) {
  const std::string prefix = installed::installScratch();
  ASSERT_FALSE(prefix.empty());
  const std::string readme = prefix + "/" + installed::kReadme;
  const std::vector<std::string> links = localLinks(installed::readFile(readme));
  // The pictures of the four screens and the two guides for developers.
  EXPECT_GE(links.size(), 6U);
  const fs::path docDir = fs::path(readme).parent_path();
  for (const std::string& link : links) {
    EXPECT_TRUE(fs::is_regular_file(docDir / link)) << link;
    EXPECT_TRUE(fs::is_regular_file(fs::path(e2e::sourceDir()) / link)) << link << " in the source tree";
  }
}

// The command's own arguments: it answers them itself, whatever its standard output is
// (here a file), and never starts the game for them.
struct ArgumentsCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  enum { Help, Version, Refused } answer;
  const char* named;  // the argument a refusal names, as shown
};

void PrintTo(const ArgumentsCase& c, std::ostream* out) { *out << c.name; }

class CommandArguments : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(CommandArguments, AreAnsweredWithoutStartingTheGame) {
  const ArgumentsCase& c = GetParam();
  const std::string prefix = installed::installScratch();
  ASSERT_FALSE(prefix.empty());
  const std::string home = makeTempDir("quazor-home");
  const std::string cwd = makeTempDir("quazor-cwd");
  std::string line = "cd " + installed::shellQuote(cwd) + " && " +
                     installed::commandLine(prefix + "/" + installed::kCommand, {"-u", "XDG_STATE_HOME", "HOME=" + home});
  for (const std::string& argument : c.arguments) {
    line += " " + installed::shellQuote(argument);
  }
  const installed::Result result = installed::run(line);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.out.find('\033'), std::string::npos) << "escape codes on standard output";
  switch (c.answer) {
    case ArgumentsCase::Help: {
      EXPECT_EQ(result.err, "");
      const std::vector<std::string> lines = installed::linesOf(result.out);
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines[0], "Usage: quazor [--host | --join | --watch | --help | --version]");
      for (const std::string& text : lines) {
        EXPECT_LE(text.size(), 80U) << text;
      }
      // It fits a terminal of 24 rows; the rest is in the manual page.
      EXPECT_LE(lines.size(), 24U) << result.out;
      EXPECT_NE(result.out.find("arcade game for the text terminal"), std::string::npos);
      EXPECT_EQ(lines.back().find("man quazor"), lines.back().size() - 10) << lines.back();
      // The options for a hosted game, and for inviting a friend by an SSH key; not what
      // such a key runs, which is not for typing.
      for (const char* option : {"\n  --host ", "\n  --join ", "\n  --watch ", "\n  --invite FILE.pub [NAME]\n",
                                 "\n  --invites ", "\n  --uninvite NAME ", "\n  -h, --help ", "\n  --version "}) {
        EXPECT_NE(result.out.find(option), std::string::npos) << option;
      }
      EXPECT_EQ(lines.at(1), "       quazor --invite FILE.pub [NAME] | --invites | --uninvite NAME");
      // The arcade's commands, whose page is the operator's.
      EXPECT_EQ(lines.at(2), "       quazor --serve [--rooms N] | --sshd-config USER | --board | --forget NAME");
      const auto serve = std::find_if(lines.begin(), lines.end(),
                                      [](const std::string& text) { return text.rfind("  --serve ", 0) == 0; });
      ASSERT_NE(serve, lines.end()) << result.out;
      EXPECT_NE(serve->find("public arcade"), std::string::npos) << *serve;
      EXPECT_EQ(serve->find("man quazor-arcade"), serve->size() - 17) << *serve;
      EXPECT_EQ(result.out.find("--guest"), std::string::npos);
      break;
    }
    case ArgumentsCase::Version:
      EXPECT_EQ(result.out, "quazor " + installed::projectVersion() + "\n");
      EXPECT_EQ(result.err, "");
      break;
    case ArgumentsCase::Refused:
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, std::string("quazor: unknown argument '") + c.named + "'; see quazor --help\n");
      break;
  }
  EXPECT_EQ(installed::entries(home), std::vector<std::string>()) << "the command made its state folder";
  EXPECT_EQ(installed::entries(cwd), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    Install, CommandArguments,
    testing::Values(ArgumentsCase{"--help", {"--help"}, 0, ArgumentsCase::Help, ""},
                    ArgumentsCase{"-h", {"-h"}, 0, ArgumentsCase::Help, ""},
                    ArgumentsCase{"--version", {"--version"}, 0, ArgumentsCase::Version, ""},
                    ArgumentsCase{"--version then --help", {"--version", "--help"}, 0, ArgumentsCase::Version, ""},
                    ArgumentsCase{"an unknown option", {"--bogus"}, 2, ArgumentsCase::Refused, "--bogus"},
                    ArgumentsCase{"a short unknown option", {"-x"}, 2, ArgumentsCase::Refused, "-x"},
                    ArgumentsCase{"a word", {"play"}, 2, ArgumentsCase::Refused, "play"},
                    ArgumentsCase{"an empty argument", {""}, 2, ArgumentsCase::Refused, ""},
                    ArgumentsCase{"--help and an unknown one", {"--help", "--bogus"}, 2, ArgumentsCase::Refused,
                                  "--bogus"},
                    ArgumentsCase{"a line feed in an argument", {"two\nlines"}, 2, ArgumentsCase::Refused,
                                  "two?lines"}));

// Where the state folder is, by XDG_STATE_HOME.
enum class StateHome { Unset, Empty, Absolute, Relative };

struct StateCase {
  const char* name;
  StateHome stateHome;
};

void PrintTo(const StateCase& c, std::ostream* out) { *out << c.name; }

class StateFolder : public testing::TestWithParam<StateCase> {};

TEST_P(StateFolder, HoldsTheGamesPicturesAndLogWhateverTheCurrentFolder) {
  Player player(installed::installScratch());
  ASSERT_FALSE(player.prefix().empty());
  const std::string home = makeTempDir("quazor-home");
  const std::string stateHome = makeTempDir("quazor-xdg");
  std::vector<std::string> environment = {"HOME=" + home};
  std::string state = home + "/.local/state/quazor";
  switch (GetParam().stateHome) {
    case StateHome::Unset:
      environment.insert(environment.begin(), {"-u", "XDG_STATE_HOME"});
      break;
    case StateHome::Empty:
      environment.push_back("XDG_STATE_HOME=");
      break;
    case StateHome::Absolute:
      // A folder with a blank in its name: every path in the command is quoted.
      environment.push_back("XDG_STATE_HOME=" + stateHome + "/with a space");
      state = stateHome + "/with a space/quazor";
      break;
    case StateHome::Relative:
      // Not a valid XDG folder: ignored, and nothing is made below the current folder.
      environment.push_back("XDG_STATE_HOME=relative/state");
      break;
  }
  player.play(environment, state);
}

INSTANTIATE_TEST_SUITE_P(Install, StateFolder,
                         testing::Values(StateCase{"XDG_STATE_HOME unset", StateHome::Unset},
                                         StateCase{"XDG_STATE_HOME empty", StateHome::Empty},
                                         StateCase{"XDG_STATE_HOME absolute", StateHome::Absolute},
                                         StateCase{"XDG_STATE_HOME relative", StateHome::Relative}));

// An earlier version left the state folder and its logs readable to every user; the
// command keeps them to the player from its next start on.
TEST(StateFolderOfAnEarlierVersion, IsKeptToThePlayerWithItsLogs) {
  const std::string prefix = installed::installScratch();
  ASSERT_FALSE(prefix.empty());
  const std::string home = makeTempDir("quazor-home");
  const std::string state = home + "/.local/state/quazor";
  fs::create_directories(state);
  chmod(state.c_str(), 0755);
  // The game opens the log it finds anew, which keeps the file's mode.
  std::ofstream(state + "/brimstack.log") << "Message: \t earlier run\n";
  chmod((state + "/brimstack.log").c_str(), 0644);
  Player player(prefix);
  player.play({"-u", "XDG_STATE_HOME", "HOME=" + home}, state);
}

// What stands as sprites in the state folder before the game starts.
enum class SpritesEntry { DanglingLink, LinkToAnotherFolder, TheRightLink, PlayersOwnFolder };

struct EntryCase {
  const char* name;
  SpritesEntry entry;
};

void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }

class SpritesInTheStateFolder : public testing::TestWithParam<EntryCase> {};

TEST_P(SpritesInTheStateFolder, LeadToTheInstalledPicturesOrThePlayersOwn) {
  const std::string prefix = installed::installScratch();
  ASSERT_FALSE(prefix.empty());
  const std::string home = makeTempDir("quazor-home");
  const std::string state = home + "/.local/state/quazor";
  const std::string sprites = state + "/sprites";
  fs::create_directories(state);
  const std::string elsewhere = makeTempDir("quazor-elsewhere");
  switch (GetParam().entry) {
    case SpritesEntry::DanglingLink:
      fs::create_symlink(elsewhere + "/gone", sprites);
      break;
    case SpritesEntry::LinkToAnotherFolder:
      fs::create_symlink(elsewhere, sprites);
      break;
    case SpritesEntry::TheRightLink:
      fs::create_symlink(canonical(prefix + "/" + installed::kSpriteDir), sprites);
      break;
    case SpritesEntry::PlayersOwnFolder:
      fs::copy(e2e::sourceDir() + "/sprites", sprites, fs::copy_options::recursive);
      break;
  }
  installed::Session session;
  session.start(installed::commandLine(prefix + "/" + installed::kCommand, {"-u", "XDG_STATE_HOME", "HOME=" + home}),
                makeTempDir("quazor-cwd"));
  EXPECT_TRUE(session.waitForTitle(sprites + "/spr-quazor.txt")) << "no title with its picture:\n"
                                                                 << session.tmux().screen();
  if (GetParam().entry == SpritesEntry::PlayersOwnFolder) {
    EXPECT_FALSE(fs::is_symlink(sprites));
    EXPECT_EQ(installed::entries(sprites).size(), installed::kSprites.size());
  } else {
    EXPECT_EQ(installed::linkTarget(sprites), canonical(prefix + "/" + installed::kSpriteDir));
  }
  EXPECT_EQ(installed::entries(elsewhere), std::vector<std::string>()) << "the command wrote where the old link led";
}

INSTANTIATE_TEST_SUITE_P(Install, SpritesInTheStateFolder,
                         testing::Values(EntryCase{"a dangling link", SpritesEntry::DanglingLink},
                                         EntryCase{"a link to another folder", SpritesEntry::LinkToAnotherFolder},
                                         EntryCase{"the right link", SpritesEntry::TheRightLink},
                                         EntryCase{"the player's own folder", SpritesEntry::PlayersOwnFolder}));

TEST(MovedInstallation, FindsItsOwnFilesAtTheNewPlace) {
  const std::string first = installed::installScratch();
  ASSERT_FALSE(first.empty());
  const std::string home = makeTempDir("quazor-home");
  const std::string state = home + "/.local/state/quazor";
  const std::vector<std::string> environment = {"-u", "XDG_STATE_HOME", "HOME=" + home};
  {
    Player player(first);
    player.play(environment, state);
  }
  // The state folder's link now leads to the old place, which is gone after the move.
  const std::string moved = first + "-moved";
  fs::rename(first, moved);
  e2e::removeAtExit(moved);
  Player player(moved);
  player.play(environment, state);
}

TEST(MovedInstallation, RunsThroughALinkToTheCommand) {
  const std::string prefix = installed::installScratch();
  ASSERT_FALSE(prefix.empty());
  const std::string home = makeTempDir("quazor-home");
  fs::create_directories(home + "/bin");
  // A relative link, the way a player links a command into ~/bin.
  const std::string link = home + "/bin/quazor";
  fs::create_symlink(fs::relative(prefix + "/" + installed::kCommand, home + "/bin"), link);
  Player player(prefix);
  player.play({"-u", "XDG_STATE_HOME", "HOME=" + home}, home + "/.local/state/quazor", link);
}

// The command reached through links on the way to it, in folders whose names have
// blanks: every link and folder is resolved to the real one, and ".." from the
// command's real folder is the prefix.
enum class Route { LinkToTheCommand, ChainOfLinks, LinkedBinFolder, MergedUsr };

struct RouteCase {
  const char* name;
  Route route;
};

void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.name; }

class LinkedRoute : public testing::TestWithParam<RouteCase> {};

TEST_P(LinkedRoute, LeadsToTheInstallationsProgramAndPictures) {
  const std::string prefix = installed::installScratch();
  ASSERT_FALSE(prefix.empty());
  const std::string home = makeTempDir("quazor-home") + "/the player's home";
  const std::string command = prefix + "/" + installed::kCommand;
  std::string start;
  switch (GetParam().route) {
    case Route::LinkToTheCommand:
      // ~/my bin/quazor, a relative link to the command.
      fs::create_directories(home + "/my bin");
      fs::create_symlink(fs::relative(command, home + "/my bin"), home + "/my bin/quazor");
      start = home + "/my bin/quazor";
      break;
    case Route::ChainOfLinks:
      // A link to a link, each in a folder with a blank, the first absolute.
      fs::create_directories(home + "/a b");
      fs::create_directories(home + "/c d");
      fs::create_symlink(fs::relative(command, home + "/c d"), home + "/c d/quazor");
      fs::create_symlink(home + "/c d/quazor", home + "/a b/play quazor");
      start = home + "/a b/play quazor";
      break;
    case Route::LinkedBinFolder:
      // ~/my bin is a link to the prefix's bin folder.
      fs::create_directories(home);
      fs::create_directory_symlink(prefix + "/bin", home + "/my bin");
      start = home + "/my bin/quazor";
      break;
    case Route::MergedUsr:
      // A root whose bin is a relative link to usr/bin, usr being the installation.
      fs::create_directories(home + "/root dir");
      fs::create_directory_symlink(prefix, home + "/root dir/usr");
      fs::create_directory_symlink("usr/bin", home + "/root dir/bin");
      start = home + "/root dir/bin/quazor";
      break;
  }
  Player player(prefix);
  player.play({"-u", "XDG_STATE_HOME", "HOME=" + home}, home + "/.local/state/quazor", start);
}

INSTANTIATE_TEST_SUITE_P(Install, LinkedRoute,
                         testing::Values(RouteCase{"a link to the command", Route::LinkToTheCommand},
                                         RouteCase{"a chain of links", Route::ChainOfLinks},
                                         RouteCase{"a linked bin folder", Route::LinkedBinFolder},
                                         RouteCase{"a merged /usr", Route::MergedUsr}));

// Where the command cannot start the game: one line on stderr and status 1.
enum class Obstacle {
  HomeBelowAFile,
  StateHomeBelowAFile,
  NoHomeAtAll,
  FileNamedSprites,
  ProgramMissing,
  PicturesMissing
};

struct FailureCase {
  const char* name;
  Obstacle obstacle;
  const char* says;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class CommandFails : public testing::TestWithParam<FailureCase> {};

TEST_P(CommandFails, WithOneLineAndStatusOne) {
  const std::string prefix = installed::installScratch();
  ASSERT_FALSE(prefix.empty());
  const std::string home = makeTempDir("quazor-home");
  const std::string cwd = makeTempDir("quazor-cwd");
  // A plain file stops mkdir -p even for root, who ignores permission bits.
  const std::string file = home + "/a-file";
  std::ofstream(file) << "not a folder\n";
  std::vector<std::string> environment = {"-u", "XDG_STATE_HOME", "HOME=" + home};
  switch (GetParam().obstacle) {
    case Obstacle::HomeBelowAFile:
      environment.back() = "HOME=" + file + "/home";
      break;
    case Obstacle::StateHomeBelowAFile:
      environment = {"HOME=" + home, "XDG_STATE_HOME=" + file + "/state"};
      break;
    case Obstacle::NoHomeAtAll:
      environment = {"-u", "XDG_STATE_HOME", "-u", "HOME"};
      break;
    case Obstacle::FileNamedSprites:
      fs::create_directories(home + "/.local/state/quazor");
      std::ofstream(home + "/.local/state/quazor/sprites") << "the player's file\n";
      break;
    case Obstacle::ProgramMissing:
      fs::remove(prefix + "/" + installed::kProgram);
      break;
    case Obstacle::PicturesMissing:
      fs::remove_all(prefix + "/" + installed::kSpriteDir);
      break;
  }
  const installed::Result result = installed::run(
      "cd " + installed::shellQuote(cwd) + " && " +
      installed::commandLine(prefix + "/" + installed::kCommand, environment));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  const std::vector<std::string> lines = installed::linesOf(result.err);
  ASSERT_EQ(lines.size(), 1U) << result.err;
  EXPECT_EQ(lines[0].rfind("quazor: ", 0), 0U) << lines[0];
  EXPECT_NE(lines[0].find(GetParam().says), std::string::npos) << lines[0];
  EXPECT_EQ(installed::entries(cwd), std::vector<std::string>());
  if (GetParam().obstacle == Obstacle::FileNamedSprites) {
    EXPECT_EQ(installed::readFile(home + "/.local/state/quazor/sprites"), "the player's file\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Install, CommandFails,
    testing::Values(FailureCase{"HOME below a file", Obstacle::HomeBelowAFile, "cannot make the state folder"},
                    FailureCase{"XDG_STATE_HOME below a file", Obstacle::StateHomeBelowAFile,
                                "cannot make the state folder"},
                    FailureCase{"neither HOME nor XDG_STATE_HOME", Obstacle::NoHomeAtAll, "neither"},
                    FailureCase{"a file named sprites in the state folder", Obstacle::FileNamedSprites,
                                "is in the way"},
                    FailureCase{"the game program missing", Obstacle::ProgramMissing,
                                "cannot find the game program"},
                    FailureCase{"the installed pictures missing", Obstacle::PicturesMissing,
                                "cannot find the installed pictures"}));

// The installed command's log: a limit of 8M unless the player sets one, and none at all
// with off.
struct LimitCase {
  const char* name;
  std::vector<std::string> environment;
  long long half;  // where brimstack.log moves to brimstack.log.1
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class InstalledLogLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(InstalledLogLimit, RotatesTheLogInTheStateFolderAtHalfOfIt) {
  const std::string prefix = installed::installScratch();
  ASSERT_FALSE(prefix.empty());
  const std::string home = makeTempDir("quazor-home");
  const std::string state = home + "/.local/state/quazor";
  // env takes its -u options before the settings.
  std::vector<std::string> environment = GetParam().environment;
  environment.insert(environment.begin(), {"-u", "XDG_STATE_HOME"});
  environment.push_back("HOME=" + home);
  installed::Session session;
  session.start(installed::commandLine(prefix + "/" + installed::kCommand, environment), makeTempDir("quazor-cwd"));
  ASSERT_TRUE(session.waitForTitle(prefix + "/" + installed::kSpriteDir + "/spr-quazor.txt")) << session.tmux().screen();
  // Matches write the log fastest; one after another until the log has moved on.
  const std::string rotated = state + "/brimstack.log.1";
  EXPECT_TRUE(session.playUntil([&] { return installed::logMovedOn(state); }, 4 * kWait)) << "the log never moved on";
  EXPECT_EQ(session.interrupt(), 1);
  // Rotated when the next line would have passed half the limit: no line is that long.
  const long long size = static_cast<long long>(fs::file_size(rotated));
  EXPECT_LE(size, GetParam().half);
  EXPECT_GT(size, GetParam().half - 1024);
  EXPECT_LE(static_cast<long long>(fs::file_size(state + "/brimstack.log")), GetParam().half);
}

INSTANTIATE_TEST_SUITE_P(
    Install, InstalledLogLimit,
    testing::Values(LimitCase{"unset: 8M", {"-u", "BRIMSTACK_LOG_LIMIT"}, 4LL << 20},
                    LimitCase{"empty: 8M", {"BRIMSTACK_LOG_LIMIT="}, 4LL << 20},
                    LimitCase{"the player's 64K", {"BRIMSTACK_LOG_LIMIT=64K"}, 32LL << 10}));

TEST(InstalledLog, OffLeavesNoLogFileInTheStateFolder) {
  const std::string prefix = installed::installScratch();
  ASSERT_FALSE(prefix.empty());
  const std::string home = makeTempDir("quazor-home");
  const std::string state = home + "/.local/state/quazor";
  installed::Session session;
  session.start(installed::commandLine(prefix + "/" + installed::kCommand,
                                       {"-u", "XDG_STATE_HOME", "HOME=" + home, "BRIMSTACK_LOG_LIMIT=off"}),
                makeTempDir("quazor-cwd"));
  ASSERT_TRUE(session.waitForTitle(prefix + "/" + installed::kSpriteDir + "/spr-quazor.txt")) << session.tmux().screen();
  // Through the menu into a match and on: the game plays as ever, without a log.
  session.tmux().keys({"Space"});
  ASSERT_TRUE(session.tmux().waitFor("press SPACE to play", kWait)) << session.tmux().screen();
  session.tmux().keys({"Space"});
  EXPECT_TRUE(session.tmux().waitForGone("press SPACE to play", kWait)) << session.tmux().screen();
  EXPECT_EQ(installed::entries(state), std::vector<std::string>{"sprites"});
  EXPECT_EQ(session.interrupt(), 1);
  EXPECT_EQ(installed::entries(state), std::vector<std::string>{"sprites"});
}

// The manual page of an installation into a prefix, read with man as a player reads it.
class ManPage : public testing::Test {
 protected:
  void SetUp() override {
    if (installed::run("command -v man").status != 0) {
      GTEST_SKIP() << "man is not installed";
    }
    prefix_ = installed::installScratch();
    ASSERT_FALSE(prefix_.empty());
    page_ = installed::readManPage(prefix_ + "/" + installed::kManPage);
    ASSERT_EQ(page_.man.status, 0) << page_.man.err;
  }

  std::string prefix_;
  installed::ManPage page_;
};

TEST_F(ManPage, ReadsWithoutWarningsAndHasItsSections) {
  EXPECT_EQ(page_.man.err, "") << "warnings from man";
  const std::vector<std::string> headings = {"NAME",        "SYNOPSIS",    "DESCRIPTION", "OPTIONS",
                                             "KEYS",        "FILES",       "ENVIRONMENT", "EXIT STATUS",
                                             "SECURITY",    "SEE ALSO"};
  EXPECT_EQ(page_.headings, headings) << page_.man.out;
  // For players first: the finer points of the rules are in docs/ARCHITECTURE.md.
  EXPECT_LE(installed::linesOf(page_.man.out).size(), 200U) << page_.man.out;
  const auto text = [&](const std::string& heading) {
    std::string all;
    for (const std::string& line : page_.sections[heading]) {
      all += line + "\n";
    }
    return all;
  };
  EXPECT_NE(text("NAME").find("quazor - "), std::string::npos) << text("NAME");
  EXPECT_NE(text("SYNOPSIS").find("quazor [--host | --join | --watch | --help | --version]"), std::string::npos)
      << text("SYNOPSIS");
  EXPECT_NE(text("SYNOPSIS").find("quazor --invite FILE.pub [NAME] | --invites | --uninvite NAME"),
            std::string::npos)
      << text("SYNOPSIS");
  for (const char* option : {"--host", "--join", "--watch", "--invite FILE.pub [NAME]", "--invites",
                             "--uninvite NAME", "--guest", "-h, --help", "--version"}) {
    EXPECT_TRUE(page_.entry("OPTIONS", option)) << option;
  }
  EXPECT_NE(text("DESCRIPTION").find("   Inviting a friend\n"), std::string::npos) << "no steps for inviting";
  // Public arcades, whose page is the operator's.
  EXPECT_NE(text("DESCRIPTION").find("quazor@host:"), std::string::npos) << text("DESCRIPTION");
  EXPECT_NE(text("SEE ALSO").find("quazor-arcade(8)"), std::string::npos) << text("SEE ALSO");
  // The options screen, and the settings file with its names.
  const std::optional<installed::ManEntry> options = page_.entry("KEYS", "o");
  ASSERT_TRUE(options);
  EXPECT_NE(options->text.find("the defaults"), std::string::npos) << options->text;
  const std::optional<installed::ManEntry> settings = page_.entry("FILES", "$XDG_CONFIG_HOME/quazor/settings");
  ASSERT_TRUE(settings);
  for (const char* name : {"player1.up", "player2", "pause", "quit", "wall-length", "seats", "computer", "keyboard"}) {
    EXPECT_NE(settings->text.find(name), std::string::npos) << name << ":\n" << settings->text;
  }
  // What size a hosted game takes, and whom it is open to.
  const std::optional<installed::ManEntry> host = page_.entry("OPTIONS", "--host");
  ASSERT_TRUE(host);
  EXPECT_NE(host->text.find("Title, menu and match fit the smallest of them"), std::string::npos) << host->text;
  std::string security;  // the section's words, one blank apart
  std::istringstream words(text("SECURITY"));
  for (std::string word; words >> word;) {
    security += (security.empty() ? "" : " ") + word;
  }
  EXPECT_NE(security.find("a joining player logs in as the host's user"), std::string::npos) << security;
  EXPECT_NE(security.find("a folder that only that user may enter"), std::string::npos) << security;
  EXPECT_NE(security.find("refuses, and logs, any of another user id"), std::string::npos) << security;
  // What an invited key can and cannot do.
  for (const char* words : {"An invited key is no login.", "A guest can join the game you host and play in it",
                            "A guest cannot get a shell or run a command"}) {
    EXPECT_NE(security.find(words), std::string::npos) << words << "\n" << security;
  }
  for (const std::string& name : installed::kVariables) {
    EXPECT_TRUE(page_.entry("ENVIRONMENT", name)) << name;
  }
  const std::optional<installed::ManEntry> limit = page_.entry("ENVIRONMENT", "BRIMSTACK_LOG_LIMIT");
  ASSERT_TRUE(limit);
  EXPECT_NE(limit->text.find("off no log at all"), std::string::npos) << limit->text;
  EXPECT_NE(limit->text.find("limit of 8M"), std::string::npos) << limit->text;
  // The whatis line that mandb and apropos read from NAME.
  if (installed::run("command -v lexgrog").status == 0) {
    const std::string page = installed::shellQuote(prefix_ + "/" + installed::kManPage);
    EXPECT_NE(installed::run("lexgrog " + page).out.find("\"quazor - "), std::string::npos);
  }
}

// The keys an entry's tag or a cell of the README's table names: "w, a, s, d", "p or P".
// A key's other case, named beside it ("q or Q"), is the same key.
std::vector<std::string> keysNamed(const std::string& text) {
  std::vector<std::string> keys;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = std::min(text.find(", ", at), text.find(" or ", at));
    const std::string key = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const bool otherCase = key.size() == 1 && std::any_of(keys.begin(), keys.end(), [&](const std::string& k) {
                             return k.size() == 1 && std::tolower(k[0]) == std::tolower(key[0]);
                           });
    if (!otherCase) {
      keys.push_back(key);
    }
    if (end == std::string::npos) {
      break;
    }
    at = end + (text.compare(end, 2, ", ") == 0 ? 2 : 4);
  }
  return keys;
}

TEST_F(ManPage, HasAnEntryUnderKeysForEveryKeyOfTheReadmesTable) {
  const std::vector<std::string> cells = installed::readmeKeys();
  ASSERT_FALSE(cells.empty()) << "no key table in README.md";
  std::vector<std::string> tags;
  for (const installed::ManEntry& entry : page_.entries("KEYS")) {
    tags.push_back(entry.tag);
  }
  // Each row's keys are one entry's keys, no more and no fewer: a key folded into
  // another entry's tag or text is no entry of its own.
  for (const std::string& cell : cells) {
    EXPECT_TRUE(std::any_of(tags.begin(), tags.end(), [&](const std::string& tag) {
      return keysNamed(tag) == keysNamed(cell);
    })) << "the README's key \"" << cell << "\" is no entry of its own under KEYS:\n"
        << testing::PrintToString(tags);
  }
}

TEST_F(ManPage, NamesUnderFilesOnlyPathsThatExistOnceTheGameHasRun) {
  const std::string home = makeTempDir("quazor-home");
  const std::string stateHome = makeTempDir("quazor-xdg");
  const std::string configHome = makeTempDir("quazor-config");
  // A small limit, so that the log soon has its second file.
  const std::vector<std::string> environment = {"HOME=" + home, "XDG_STATE_HOME=" + stateHome,
                                                "XDG_CONFIG_HOME=" + configHome, "BRIMSTACK_LOG_LIMIT=16K"};
  {
    installed::Session session;
    session.start(installed::commandLine(prefix_ + "/" + installed::kCommand, environment), makeTempDir("quazor-cwd"));
    ASSERT_TRUE(session.waitForTitle(prefix_ + "/" + installed::kSpriteDir + "/spr-quazor.txt"))
        << session.tmux().screen();
    EXPECT_TRUE(session.playUntil([&] { return installed::logMovedOn(stateHome + "/quazor"); }, 4 * kWait));
    EXPECT_EQ(session.interrupt(), 1);
  }
  // A choice kept: the settings file is made where the page says.
  installed::Session again;
  again.start(installed::commandLine(prefix_ + "/" + installed::kCommand, environment), makeTempDir("quazor-cwd"));
  EXPECT_EQ(again.keepAChoice(), 0) << again.tmux().screen();

  std::vector<std::string> tags;
  for (const installed::ManEntry& entry : page_.entries("FILES")) {
    tags.push_back(entry.tag);
  }
  for (const std::string& file : {installed::kCommand, installed::kProgram, installed::kSpriteDir + "/"}) {
    EXPECT_NE(std::find(tags.begin(), tags.end(), file), tags.end()) << file << " is not under FILES";
  }
  EXPECT_EQ(installed::missingFiles(page_, prefix_, home, stateHome, configHome), std::vector<std::string>());
}

// The arcade operator's page, quazor-arcade(8), beside the players' page.
TEST_F(ManPage, OfTheArcadeReadsWithoutWarningsAndHasAnEntryForEachOfItsOptions) {
  const installed::ManPage arcade = installed::readManPage(prefix_ + "/" + installed::kArcadeManPage);
  ASSERT_EQ(arcade.man.status, 0) << arcade.man.err;
  EXPECT_EQ(arcade.man.err, "") << "warnings from man";
  const std::vector<std::string> headings = {"NAME",        "SYNOPSIS",    "DESCRIPTION", "OPTIONS",  "FILES",
                                             "ENVIRONMENT", "EXIT STATUS", "SECURITY",    "SEE ALSO"};
  EXPECT_EQ(arcade.headings, headings) << arcade.man.out;
  const auto text = [&](const std::string& heading) {
    std::string all;
    for (const std::string& line : arcade.sections.at(heading)) {
      std::istringstream words(line);
      for (std::string word; words >> word;) {
        all += (all.empty() ? "" : " ") + word;
      }
    }
    return all;
  };
  EXPECT_EQ(text("NAME").rfind("quazor-arcade - ", 0), 0U) << text("NAME");
  for (const char* line : {"quazor --serve [--rooms N] [--board-url URL]", "quazor --sshd-config USER",
                           "quazor --board [--board-url URL]", "quazor --forget NAME [--board-url URL]"}) {
    EXPECT_NE(text("SYNOPSIS").find(line), std::string::npos) << line << "\n" << text("SYNOPSIS");
  }
  // An entry for each option, and each an option that the command knows: with a word
  // too many it is refused for that, never as an unknown argument.
  const std::string home = makeTempDir("quazor-home");
  for (const char* option : {"--serve [--rooms N]", "--board-url URL", "--sshd-config USER", "--board",
                             "--forget NAME"}) {
    SCOPED_TRACE(option);
    EXPECT_TRUE(arcade.entry("OPTIONS", option));
    const std::string word = std::string(option).substr(0, std::string(option).find(' '));
    const installed::Result result =
        installed::run(installed::commandLine(prefix_ + "/" + installed::kCommand, {"HOME=" + home}) + " " + word +
                       " one two three");
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_EQ(result.err.find("unknown argument '" + word + "'"), std::string::npos) << result.err;
  }
  // What a stranger can and cannot do.
  for (const char* words : {"An arcade lets strangers in.", "and then only visit the arcade",
                            "They cannot run a shell, a command or sftp"}) {
    EXPECT_NE(text("SECURITY").find(words), std::string::npos) << words << "\n" << text("SECURITY");
  }
  for (const char* page : {"quazor(6)", "sshd_config(5)"}) {
    EXPECT_NE(text("SEE ALSO").find(page), std::string::npos) << page;
  }
  // The files below the prefix are there; those of the package and of a running arcade
  // are the package's tests' and the arcade's.
  std::vector<std::string> belowPrefix;
  for (const installed::ManEntry& entry : arcade.entries("FILES")) {
    if (entry.tag.find_first_of("$/~") != 0) {
      belowPrefix.push_back(entry.tag);
    }
  }
  EXPECT_EQ(belowPrefix, std::vector<std::string>{installed::kKeyProgram});
  EXPECT_TRUE(isExecutable(prefix_ + "/" + installed::kKeyProgram));
  if (installed::run("command -v lexgrog").status == 0) {
    const std::string page = installed::shellQuote(prefix_ + "/" + installed::kArcadeManPage);
    EXPECT_NE(installed::run("lexgrog " + page).out.find("\"quazor-arcade - "), std::string::npos);
  }
}

// What makes the command end with each status, and what the page's entry for that
// status must name.
enum class Ending { Help, Version, Quit, UnknownArgument, Interrupt, PicturesMissing, UnknownTerminal, HangUp };

struct EndingCase {
  const char* name;
  Ending ending;
  const char* tag;
  const char* named;
};

TEST_F(ManPage, GivesTheExitStatusesThatTheCommandAndTheGameReturn) {
  const EndingCase cases[] = {
      {"--help", Ending::Help, "0", "--help"},
      {"--version", Ending::Version, "0", "--version"},
      {"q on the title", Ending::Quit, "0", "q on the title"},
      {"an unknown argument", Ending::UnknownArgument, "2", "unknown argument"},
      {"CTRL + C", Ending::Interrupt, "1", "CTRL + C"},
      {"the installed pictures missing", Ending::PicturesMissing, "1", "installed pictures"},
      {"an unknown terminal", Ending::UnknownTerminal, "1", "unknown terminal"},
      {"SIGHUP", Ending::HangUp, "128 + n", "129 for SIGHUP"},
  };
  const std::string home = makeTempDir("quazor-home");
  const std::vector<std::string> environment = {"-u", "XDG_STATE_HOME", "HOME=" + home};
  const std::string command = prefix_ + "/" + installed::kCommand;
  std::vector<std::string> seen;
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    switch (c.ending) {
      case Ending::Help:
        status = installed::run(installed::commandLine(command, environment) + " --help").status;
        break;
      case Ending::Version:
        status = installed::run(installed::commandLine(command, environment) + " --version").status;
        break;
      case Ending::UnknownArgument:
        status = installed::run(installed::commandLine(command, environment) + " --bogus").status;
        break;
      case Ending::UnknownTerminal: {
        std::vector<std::string> unknown = environment;
        unknown.push_back("TERM=no-such-terminal");
        status = installed::run(installed::commandLine(command, unknown)).status;
        break;
      }
      case Ending::PicturesMissing: {
        const std::string moved = prefix_ + "-pictures";
        fs::rename(prefix_ + "/" + installed::kSpriteDir, moved);
        status = installed::run(installed::commandLine(command, environment)).status;
        fs::rename(moved, prefix_ + "/" + installed::kSpriteDir);
        break;
      }
      case Ending::Quit:
      case Ending::Interrupt:
      case Ending::HangUp: {
        installed::Session session;
        session.start(installed::commandLine(command, environment), makeTempDir("quazor-cwd"));
        EXPECT_TRUE(session.waitForTitle(prefix_ + "/" + installed::kSpriteDir + "/spr-quazor.txt"))
            << session.tmux().screen();
        if (c.ending == Ending::Quit) {
          session.tmux().keys({"q"});
          status = session.waitForStatus();
        } else {
          status = c.ending == Ending::Interrupt ? session.interrupt() : session.signal(SIGHUP);
        }
        break;
      }
    }
    const std::string tag = status > 128 ? "128 + n" : std::to_string(status);
    EXPECT_EQ(tag, c.tag) << "status " << status;
    const std::optional<installed::ManEntry> entry = page_.entry("EXIT STATUS", tag);
    ASSERT_TRUE(entry) << "no entry for status " << status << " under EXIT STATUS";
    EXPECT_NE(entry->text.find(c.named), std::string::npos) << entry->text;
    seen.push_back(tag);
  }
  // No status on the page that neither the command nor the game returns.
  for (const installed::ManEntry& entry : page_.entries("EXIT STATUS")) {
    EXPECT_NE(std::find(seen.begin(), seen.end(), entry.tag), seen.end()) << "status " << entry.tag;
  }
}

}  // namespace

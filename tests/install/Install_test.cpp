// cmake --install into a scratch prefix, and the installed quazor command as a player
// runs it: from any folder, with the game's working directory, pictures and log in the
// player's state folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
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
  EXPECT_EQ(installed::readFile(prefix + "/" + installed::kReadme), installed::readFile(e2e::sourceDir() + "/README.md"));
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

// Where the command cannot start the game: one line on stderr and status 1.
enum class Obstacle { HomeBelowAFile, StateHomeBelowAFile, NoHomeAtAll, FileNamedSprites, ProgramMissing };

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
                                "cannot find the game program"}));

TEST(ManPage, ReadsWithManAndHasItsSections) {
  if (installed::run("command -v man").status != 0) {
    GTEST_SKIP() << "man is not installed";
  }
  const std::string prefix = installed::installScratch();
  ASSERT_FALSE(prefix.empty());
  const std::string page = prefix + "/" + installed::kManPage;
  const installed::Result result =
      installed::run("MANWIDTH=80 MANPAGER=cat man --warnings -l " + installed::shellQuote(page));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "") << "warnings from man";

  // The section headings, in order, and what each of some sections must name.
  const std::vector<std::string> headings = {"NAME",  "SYNOPSIS",    "DESCRIPTION", "KEYS",
                                             "FILES", "ENVIRONMENT", "EXIT STATUS"};
  std::vector<std::string> found;
  std::string section;
  std::map<std::string, std::string> text;
  for (const std::string& line : installed::linesOf(result.out)) {
    if (!line.empty() && line[0] != ' ' && line.find("QUAZOR(6)") == std::string::npos &&
        line.find("Quazor ") != 0) {
      found.push_back(line);
      section = line;
    } else {
      text[section] += line + "\n";
    }
  }
  EXPECT_EQ(found, headings) << result.out;
  EXPECT_NE(text["NAME"].find("quazor - "), std::string::npos) << text["NAME"];
  // Each variable is a tag of its own, on a line of its own or before its text.
  for (const std::string name : {"XDG_STATE_HOME", "HOME", "TERM", "NO_COLOR", "BRIMSTACK_LOG_LIMIT"}) {
    const std::vector<std::string> lines = installed::linesOf(text["ENVIRONMENT"]);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line == "       " + name || line.rfind("       " + name + " ", 0) == 0;
    })) << name;
  }
  for (const char* name : {"/brimstack.log\n", "/brimstack.log.1\n", "/sprites\n"}) {
    EXPECT_NE(text["FILES"].find(name), std::string::npos) << name;
  }
  // The whatis line that mandb and apropos read from NAME.
  if (installed::run("command -v lexgrog").status == 0) {
    EXPECT_NE(installed::run("lexgrog " + installed::shellQuote(page)).out.find("\"quazor - "), std::string::npos);
  }
}

}  // namespace

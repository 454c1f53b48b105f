// Friends invited by their SSH keys: quazor --invite adds a public key to
// ~/.ssh/authorized_keys on a line that lets it do nothing but join the hosted game,
// --invites lists the invitations and --uninvite takes one back. A real sshd of the
// test's own reads that file, and a real ssh logs in with the keys.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Installed.h"
#include "Sshd.h"

namespace {

namespace fs = std::filesystem;
using installed::kWait;
using installed::makeTempDir;
using installed::readFile;
using installed::Result;
using installed::shellQuote;

const std::string kNoGame = "no game is hosted\r\n";  // as the guest's terminal shows it

// A file's bytes, mode and inode: a file left untouched keeps all three.
struct FileState {
  bool exists = false;
  std::string bytes;
  unsigned mode = 0;
  ino_t inode = 0;
  bool operator==(const FileState& other) const {
    return exists == other.exists && bytes == other.bytes && mode == other.mode && inode == other.inode;
  }
};
FileState fileState(const std::string& path) {
  FileState state;
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) {
    state.exists = true;
    state.bytes = readFile(path);
    state.mode = status.st_mode & 07777;
    state.inode = status.st_ino;
  }
  return state;
}
unsigned modeOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

void writeFile(const std::string& path, const std::string& bytes, unsigned mode = 0600) {
  std::ofstream(path, std::ios::binary) << bytes;
  chmod(path.c_str(), mode);
}

// The words of a public key file: type, blob and comment.
std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < line.size()) {
    const size_t end = line.find_first_of(" \n", at);
    words.push_back(line.substr(at, end - at));
    at = end == std::string::npos ? line.size() : end + 1;
  }
  return words;
}

// An installation, the inviting user's home (with no ~/.ssh yet) and runtime folder,
// and keys of friends in a folder of their own.
class Inviting : public testing::Test {
 protected:
  void SetUp() override {
    prefix_ = installed::installScratch();
    ASSERT_FALSE(prefix_.empty());
    home_ = makeTempDir("quazor-home");
    runtime_ = makeTempDir("quazor-runtime");
    friends_ = makeTempDir("quazor-friends");
    keys_ = home_ + "/.ssh/authorized_keys";
  }

  // A fresh ed25519 key pair in the friends' folder: the private key's path; the public
  // key is beside it, with .pub.
  std::string makeKey(const std::string& name, const std::string& comment) const {
    const std::string key = friends_ + "/" + name;
    const Result made = installed::run("ssh-keygen -q -t ed25519 -N '' -C " + shellQuote(comment) + " -f " +
                                       shellQuote(key));
    EXPECT_EQ(made.status, 0) << made.err;
    return key;
  }
  // The command line of the installed quazor with its arguments, in the inviting user's
  // environment.
  std::string quazor(const std::vector<std::string>& arguments) const {
    std::string line = installed::commandLine(
        prefix_ + "/" + installed::kCommand, {"-u", "XDG_STATE_HOME", "HOME=" + home_, "XDG_RUNTIME_DIR=" + runtime_});
    for (const std::string& argument : arguments) {
      line += " " + shellQuote(argument);
    }
    return line;
  }
  Result invite(const std::string& publicKey, const std::string& name = "") const {
    std::vector<std::string> arguments = {"--invite", publicKey};
    if (!name.empty()) {
      arguments.push_back(name);
    }
    return installed::run(quazor(arguments));
  }
  // The line that --invite writes for the key in publicKey under the name.
  std::string invitation(const std::string& publicKey, const std::string& name) const {
    const std::vector<std::string> words = wordsOf(readFile(publicKey));
    return "restrict,pty,command=\"'" + prefix_ + "/" + installed::kCommand + "' --guest '" + home_ +
           "/.local/state' '" + runtime_ + "'\" " + words.at(0) + " " + words.at(1) + " " + name + "\n";
  }
  std::string fingerprint(const std::string& publicKey) const {
    const std::vector<std::string> words = wordsOf(installed::run("ssh-keygen -l -f " + shellQuote(publicKey)).out);
    return words.size() > 1 ? words[1] : std::string();
  }
  // The files in ~/.ssh: a temporary file left behind would show here.
  std::vector<std::string> sshFolder() const { return installed::entries(home_ + "/.ssh"); }

  std::string prefix_;
  std::string home_;
  std::string runtime_;
  std::string friends_;
  std::string keys_;
};

// What sshd logged of each session it started: "forced-command (key-option) '...'",
// "shell", "command" or "subsystem 'sftp'", and what follows.
std::vector<std::string> sessionsStarted(const std::string& log) {
  std::vector<std::string> sessions;
  const std::string mark = "Starting session: ";
  for (const std::string& line : installed::linesOf(log)) {
    const size_t at = line.find(mark);
    if (at != std::string::npos) {
      sessions.push_back(line.substr(at + mark.size()));
    }
  }
  return sessions;
}

// The guest's terminal gets one line when nothing is hosted, whatever command the guest
// asks for; the command itself never runs. Once uninvited, the key does not log in.
TEST_F(Inviting, AnInvitedKeyGetsTheGameAndNothingElse) {
  const std::string key = makeKey("friend", "friend");
  const Result invited = invite(key + ".pub");
  ASSERT_EQ(invited.status, 0) << invited.err;
  EXPECT_EQ(invited.err, "");
  const std::string user = installed::run("id -un").out;
  const std::string host = installed::run("uname -n").out;
  ASSERT_FALSE(user.empty());
  EXPECT_NE(invited.out.find("\n    ssh " + user.substr(0, user.size() - 1) + "@" + host), std::string::npos)
      << invited.out;

  installed::Sshd sshd(keys_);
  ASSERT_TRUE(sshd.running());
  const std::string marker = makeTempDir("quazor-marker") + "/ran";
  const std::string login = "TERM=xterm-256color " + sshd.ssh(key, "-tt");
  Result result = installed::run(login);
  EXPECT_EQ(result.status, 1) << result.err << sshd.log();
  EXPECT_EQ(result.out, kNoGame);
  EXPECT_EQ(result.err, "");

  // A command of the guest's own, with a terminal and without.
  result = installed::run(login + " touch " + shellQuote(marker));
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(result.out, kNoGame);
  result = installed::run("TERM=xterm-256color " + sshd.ssh(key, "-T") + " touch " + shellQuote(marker));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "quazor: a guest plays in a terminal; log in with ssh -t\n");
  EXPECT_FALSE(fs::exists(marker)) << "the guest's own command ran";
  // The server's sftp, which serves the user's files to every other key.
  result = installed::run(sshd.ssh(key, "-s") + " sftp </dev/null");
  // sshd passes on no standard error from a subsystem's command.
  EXPECT_EQ(result.status, 1) << result.err << sshd.log();
  EXPECT_EQ(result.out, "");
  // Every session the server started ran the key's command: no shell, command or
  // subsystem of the guest's.
  const std::vector<std::string> sessions = sessionsStarted(sshd.log());
  EXPECT_EQ(sessions.size(), 4U) << sshd.log();
  for (const std::string& session : sessions) {
    EXPECT_EQ(session.rfind("forced-command (key-option) ", 0), 0U) << session;
  }

  ASSERT_EQ(installed::run(quazor({"--uninvite", "friend"})).status, 0);
  result = installed::run(login);
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.err.find("Permission denied (publickey)"), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
}

// A guest's ssh lands in the game that the inviting user hosts, as a joined terminal
// with a seat of its own, whatever command it asked for; q there leaves the game, which
// plays on, and the game's end ends the guest's connection.
TEST_F(Inviting, AnInvitedKeyLogsInToTheHostedGameAndItsOwnCommandDoesNotRun) {
  const std::string key = makeKey("friend", "friend");
  ASSERT_EQ(invite(key + ".pub").status, 0);
  installed::Sshd sshd(keys_);
  ASSERT_TRUE(sshd.running());
  const std::string picture = prefix_ + "/" + installed::kSpriteDir + "/spr-quazor.txt";
  const std::string log = home_ + "/.local/state/quazor/brimstack.log";

  installed::Session hosting(90, 30);
  hosting.start(quazor({"--host"}), makeTempDir("quazor-cwd"));
  ASSERT_TRUE(hosting.tmux().waitFor("Press Enter to start the game.", kWait)) << hosting.tmux().screen();
  hosting.tmux().keys({"Enter"});
  ASSERT_TRUE(hosting.waitForTitle(picture)) << hosting.tmux().screen();

  const std::string marker = makeTempDir("quazor-marker") + "/ran";
  installed::Session guest(80, 24);
  guest.start("TERM=vt100 " + sshd.ssh(key, "-tt") + " touch " + shellQuote(marker), friends_);
  ASSERT_TRUE(guest.waitForTitle(picture)) << guest.tmux().screen() << sshd.log();
  EXPECT_EQ(e2e::countOf(installed::readFile(log), " joined as a player, TERM vt100 (process "), 1)
      << installed::readFile(log);
  // The guest's keys reach the game: its Space opens the menu on both terminals.
  guest.tmux().keys({"Space"});
  EXPECT_TRUE(hosting.tmux().waitFor("press SPACE to play", kWait)) << hosting.tmux().screen();
  EXPECT_TRUE(guest.tmux().waitFor("press SPACE to play", kWait)) << guest.tmux().screen();
  guest.tmux().keys({"q"});
  EXPECT_EQ(guest.waitForStatus(), 0) << guest.tmux().screen();
  EXPECT_TRUE(hosting.tmux().waitUntil(
      [&](const std::string&) { return e2e::countOf(installed::readFile(log), "terminal 1 left") > 0; }, kWait))
      << installed::readFile(log);
  EXPECT_TRUE(hosting.tmux().waitFor("press SPACE to play", kWait)) << "the game ended with the guest";

  // Once more without a command; the host's q ends the game and the connection.
  installed::Session again(80, 24);
  again.start("TERM=xterm-256color " + sshd.ssh(key, "-tt"), friends_);
  ASSERT_TRUE(again.tmux().waitFor("press SPACE to play", kWait)) << again.tmux().screen();
  hosting.tmux().keys({"q"});
  EXPECT_EQ(hosting.waitForStatus(), 0);
  EXPECT_EQ(again.waitForStatus(), 0) << again.tmux().screen();

  EXPECT_FALSE(fs::exists(marker)) << "the guest's own command ran";
  const std::vector<std::string> sessions = sessionsStarted(sshd.log());
  EXPECT_EQ(sessions.size(), 2U) << sshd.log();
  for (const std::string& session : sessions) {
    EXPECT_EQ(session.rfind("forced-command (key-option) ", 0), 0U) << session;
  }
}

// A guest who logs in while the host has yet to press Enter is told so, not that no
// game is hosted, and gets the game once it starts.
TEST_F(Inviting, AGuestWhoComesBeforeTheHostStartsWaitsForTheGame) {
  const std::string key = makeKey("friend", "friend");
  ASSERT_EQ(invite(key + ".pub").status, 0);
  installed::Sshd sshd(keys_);
  ASSERT_TRUE(sshd.running());
  const std::string picture = prefix_ + "/" + installed::kSpriteDir + "/spr-quazor.txt";

  installed::Session hosting(90, 30);
  hosting.start(quazor({"--host"}), makeTempDir("quazor-cwd"));
  ASSERT_TRUE(hosting.tmux().waitFor("Press Enter to start the game.", kWait)) << hosting.tmux().screen();
  installed::Session guest(80, 24);
  guest.start("TERM=vt100 " + sshd.ssh(key, "-tt"), friends_);
  ASSERT_TRUE(guest.tmux().waitFor("the host has yet to start the game", kWait)) << guest.tmux().screen()
                                                                                 << sshd.log();
  EXPECT_EQ(guest.tmux().screen().find("no game is hosted"), std::string::npos) << guest.tmux().screen();
  hosting.tmux().keys({"Enter"});
  ASSERT_TRUE(guest.waitForTitle(picture)) << guest.tmux().screen();
  hosting.tmux().keys({"q"});
  EXPECT_EQ(hosting.waitForStatus(), 0);
  EXPECT_EQ(guest.waitForStatus(), 0) << guest.tmux().screen();
}

// The forced command names the installation where it is now: invited after a move, a
// key runs the command at the new place.
TEST_F(Inviting, AMovedInstallationInvitesWithItsNewPlace) {
  const std::string moved = prefix_ + "-moved";
  fs::rename(prefix_, moved);
  e2e::removeAtExit(moved);
  prefix_ = moved;
  const std::string key = makeKey("friend", "friend");
  const Result invited = invite(key + ".pub");
  ASSERT_EQ(invited.status, 0) << invited.err;
  EXPECT_EQ(readFile(keys_), invitation(key + ".pub", "friend"));
  EXPECT_NE(readFile(keys_).find("'" + moved + "/" + installed::kCommand + "' --guest "), std::string::npos);
}

// Runs the command lines all at once, in the background of one shell, and gives their
// exit statuses, in order, once all have ended.
std::vector<int> runAtOnce(const std::vector<std::string>& lines, const std::string& dir) {
  std::string script;
  for (size_t i = 0; i < lines.size(); ++i) {
    script += "(" + lines[i] + "; echo $? >" + shellQuote(dir + "/status-" + std::to_string(i)) + ") >/dev/null 2>&1 &\n";
  }
  installed::run(script + "wait");
  std::vector<int> statuses;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string status = readFile(dir + "/status-" + std::to_string(i));
    statuses.push_back(status.empty() ? -1 : std::stoi(status));
  }
  return statuses;
}

// Each invitation reads the file, checks it and renames a new one over it under a lock:
// ten started at once give ten lines, none lost to another's rename.
TEST_F(Inviting, TenInvitationsAtOnceGiveTenLines) {
  ASSERT_EQ(mkdir((home_ + "/.ssh").c_str(), 0700), 0);
  writeFile(keys_, "# mine\n", 0600);
  std::vector<std::string> lines;
  std::string expected = "# mine\n";
  for (int i = 0; i < 10; ++i) {
    const std::string name = "friend" + std::to_string(i);
    lines.push_back(quazor({"--invite", makeKey(name, name) + ".pub"}));
  }
  EXPECT_EQ(runAtOnce(lines, makeTempDir("quazor-status")), std::vector<int>(10, 0));
  const std::string after = readFile(keys_);
  EXPECT_EQ(after.rfind("# mine\n", 0), 0U) << after;
  for (int i = 0; i < 10; ++i) {
    const std::string name = "friend" + std::to_string(i);
    EXPECT_NE(after.find(invitation(friends_ + "/" + name + ".pub", name)), std::string::npos) << name << "\n" << after;
  }
  EXPECT_EQ(installed::linesOf(after).size(), 11U) << after;
  EXPECT_EQ(installed::linesOf(installed::run(quazor({"--invites"})).out).size(), 10U);
  EXPECT_EQ(sshFolder(), std::vector<std::string>{"authorized_keys"});
}

// An invitation and a withdrawal started together both take effect, round after round:
// the withdrawn key's line is gone, the new one's is there. The withdrawal starts a
// little later each round, so that one of them falls between the invitation's read of
// the file and its rename, wherever that lies in its run.
TEST_F(Inviting, AnInvitationAndAWithdrawalAtOnceBothTakeEffect) {
  const std::string first = makeKey("alice0", "alice0");
  ASSERT_EQ(invite(first + ".pub").status, 0);
  const std::string status = makeTempDir("quazor-status");
  constexpr int kRounds = 12;
  for (int round = 1; round <= kRounds; ++round) {
    const int milliseconds = (round - 1) * 8;
    char delay[16];
    std::snprintf(delay, sizeof delay, "%d.%03d", milliseconds / 1000, milliseconds % 1000);
    SCOPED_TRACE("round " + std::to_string(round) + ", the withdrawal " + std::string(delay) + " s later");
    const std::string leaving = "alice" + std::to_string(round - 1);
    const std::string coming = "alice" + std::to_string(round);
    const std::string key = makeKey(coming, coming);
    EXPECT_EQ(runAtOnce({quazor({"--invite", key + ".pub"}), "sleep " + std::string(delay) + " && " + quazor({"--uninvite", leaving})},
                        status),
              (std::vector<int>{0, 0}));
    const std::string after = readFile(keys_);
    EXPECT_EQ(after, invitation(key + ".pub", coming)) << after;
  }
  EXPECT_EQ(installed::run(quazor({"--invites"})).out.rfind("alice" + std::to_string(kRounds) + " ", 0), 0U);
}

// A socket that listens on 127.0.0.1 and counts what connects to it.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 8) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~Listener() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  int port() const { return port_; }
  // Whether a connection waits to be accepted.
  bool connected() {
    const int peer = accept(fd_, nullptr, nullptr);
    if (peer < 0) {
      return false;
    }
    close(peer);
    return true;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Connects to a port of 127.0.0.1 and hangs up; false when nothing listens there.
bool knock(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) {
    close(fd);
  }
  return connected;
}

// The server allows forwarding in general; the key's line refuses it.
TEST_F(Inviting, ForwardingIsRefused) {
  const std::string key = makeKey("friend", "friend");
  ASSERT_EQ(invite(key + ".pub").status, 0);
  installed::Sshd sshd(keys_);
  ASSERT_TRUE(sshd.running());
  Listener target;
  ASSERT_NE(target.port(), 0);
  const std::string to = "127.0.0.1:" + std::to_string(target.port());

  const Result stdio = installed::run(sshd.ssh(key, "-o LogLevel=INFO -W " + to));
  EXPECT_EQ(stdio.status, 255);
  EXPECT_NE(stdio.err.find("administratively prohibited"), std::string::npos) << stdio.err;

  // A local forward: ssh listens on a port here, and what connects to it is refused on
  // the server's side.
  const int local = [] {
    Listener spare;
    return spare.port();
  }();
  ASSERT_NE(local, 0);
  installed::Session client;
  client.start(sshd.ssh(key, "-o LogLevel=INFO -N -L 127.0.0.1:" + std::to_string(local) + ":" + to), friends_);
  EXPECT_TRUE(client.tmux().waitUntil(
      [&](const std::string& screen) {
        knock(local);
        return screen.find("administratively prohibited") != std::string::npos;
      },
      kWait))
      << client.tmux().screen();
  EXPECT_FALSE(target.connected()) << "a forwarded connection reached its target";

  // A remote forward: the server would listen on a port of its side for the guest.
  const int remote = [] {
    Listener spare;
    return spare.port();
  }();
  ASSERT_NE(remote, 0);
  const Result reverse = installed::run(
      sshd.ssh(key, "-o LogLevel=INFO -o ExitOnForwardFailure=yes -N -R 127.0.0.1:" + std::to_string(remote) + ":" + to));
  EXPECT_EQ(reverse.status, 255);
  EXPECT_NE(reverse.err.find("remote port forwarding failed"), std::string::npos) << reverse.err;
  EXPECT_FALSE(knock(remote)) << "the server listens for the guest";
  EXPECT_FALSE(target.connected()) << "a forwarded connection reached its target";
}

// What ~/.ssh/authorized_keys holds before an invitation.
struct FileCase {
  const char* label;
  bool folder;  // ~/.ssh is there, with mode 0755
  bool exists;
  std::string bytes;  // with PUBLIC for the line of another key, not invited
  unsigned mode;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.label; }

class InvitingIntoAFile : public Inviting, public testing::WithParamInterface<FileCase> {};

// The invitation is one more line, at the end; everything else stays byte for byte, the
// file's mode too, and --uninvite gives back the file as it was.
TEST_P(InvitingIntoAFile, KeepsTheRestOfTheFile) {
  const FileCase& c = GetParam();
  const std::string key = makeKey("friend", "friend");
  const std::string other = makeKey("other", "someone@elsewhere");
  std::string before = c.bytes;
  const size_t at = before.find("PUBLIC");
  if (at != std::string::npos) {
    std::string line = readFile(other + ".pub");
    before.replace(at, 6, line.substr(0, line.size() - 1));
  }
  if (c.folder) {
    ASSERT_EQ(mkdir((home_ + "/.ssh").c_str(), 0755), 0);
  }
  if (c.exists) {
    writeFile(keys_, before, c.mode);
  }

  const Result invited = invite(key + ".pub");
  ASSERT_EQ(invited.status, 0) << invited.err;
  const std::string line = invitation(key + ".pub", "friend");
  std::string after = before + line;
  if (!before.empty() && before.back() != '\n') {
    // A last line without its line feed stays the last, as it was.
    const size_t last = before.rfind('\n');
    const size_t cut = last == std::string::npos ? 0 : last + 1;
    after = before.substr(0, cut) + line + before.substr(cut);
  }
  EXPECT_EQ(readFile(keys_), after);
  EXPECT_EQ(modeOf(keys_), c.mode);
  EXPECT_EQ(modeOf(home_ + "/.ssh"), c.folder ? 0755U : 0700U);
  EXPECT_EQ(sshFolder(), std::vector<std::string>{"authorized_keys"});

  const Result listed = installed::run(quazor({"--invites"}));
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, "friend " + fingerprint(key + ".pub") + " (ED25519)\n");

  const Result uninvited = installed::run(quazor({"--uninvite", "friend"}));
  EXPECT_EQ(uninvited.status, 0) << uninvited.err;
  EXPECT_EQ(uninvited.out, "friend is no longer invited.\n");
  EXPECT_EQ(readFile(keys_), before);
  EXPECT_EQ(modeOf(keys_), c.mode);
  EXPECT_EQ(sshFolder(), std::vector<std::string>{"authorized_keys"});
  EXPECT_EQ(installed::run(quazor({"--invites"})).out,
            "nobody is invited; invite a friend with quazor --invite FILE.pub [NAME]\n");
  const Result again = installed::run(quazor({"--uninvite", "friend"}));
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "quazor: friend is not invited\n");
}

INSTANTIATE_TEST_SUITE_P(
    Install, InvitingIntoAFile,
    testing::Values(FileCase{"no ~/.ssh", false, false, "", 0600},
                    FileCase{"a ~/.ssh without the file", true, false, "", 0600},
                    FileCase{"an empty file", true, true, "", 0640},
                    FileCase{"lines of all kinds", true, true,
                             "# keys of mine\n"
                             "\n"
                             "PUBLIC\n"
                             "  \t \n"
                             "from=\"10.0.0.1\",command=\"echo \\\"hi there\\\"\" PUBLIC\r\n"
                             "restrict,pty,command=\"/bin/true\" ssh-ed25519 AAAA friend-of-mine\n"
                             "not a key at all\n",
                             0644},
                    FileCase{"a last line without its line feed", true, true, "# first\nPUBLIC", 0600}),
    [](const testing::TestParamInfo<FileCase>& info) {
      std::string name;
      for (const char* c = info.param.label; *c != '\0'; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      }
      return name;
    });

// An invitation that cannot be made: status 1, one line on standard error, and the file
// as it was.
struct RefusalCase {
  const char* label;
  // The arguments after --invite, made from the fixture's keys: friend (invited as
  // friend), other (in the file, not invited), fresh (in no file) and nameless (comment
  // me@laptop), each a private key with its .pub beside it.
  std::function<std::vector<std::string>(const std::string& keys)> arguments;
  std::string error;  // the line on standard error after "quazor: "; @FILE@ the key file, @HOME@ the home
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.label; }

class InvitingRefuses : public Inviting, public testing::WithParamInterface<RefusalCase> {};

TEST_P(InvitingRefuses, LeavesTheFileUntouched) {
  const RefusalCase& c = GetParam();
  const std::string friendKey = makeKey("friend", "friend");
  const std::string other = makeKey("other", "other");
  makeKey("fresh", "fresh");
  makeKey("nameless", "me@laptop");
  // Made by hand, as a user's own file, with a key of the user's own in it.
  ASSERT_EQ(mkdir((home_ + "/.ssh").c_str(), 0700), 0);
  writeFile(keys_, "# mine\n\nfrom=\"127.0.0.1\" " + readFile(other + ".pub"), 0640);
  ASSERT_EQ(invite(friendKey + ".pub").status, 0);
  const FileState before = fileState(keys_);

  std::vector<std::string> arguments = c.arguments(friends_);
  const std::string file = arguments.at(0);
  arguments.insert(arguments.begin(), "--invite");
  const Result result = installed::run(quazor(arguments));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  std::string error = c.error;
  for (const auto& [placeholder, text] : {std::pair<std::string, std::string>{"@FILE@", file}, {"@HOME@", home_}}) {
    const size_t at = error.find(placeholder);
    if (at != std::string::npos) {
      error.replace(at, placeholder.size(), text);
    }
  }
  EXPECT_EQ(result.err, "quazor: " + error + "\n");
  EXPECT_TRUE(fileState(keys_) == before) << readFile(keys_);
  EXPECT_EQ(sshFolder(), std::vector<std::string>{"authorized_keys"});
}

// Writes bytes into a file of the friends' folder and names it.
std::string fixture(const std::string& keys, const std::string& name, const std::string& bytes) {
  writeFile(keys + "/" + name, bytes);
  return keys + "/" + name;
}

INSTANTIATE_TEST_SUITE_P(
    Install, InvitingRefuses,
    testing::Values(
        RefusalCase{"no such file", [](const std::string& k) { return std::vector<std::string>{k + "/none.pub"}; },
                    "cannot read the key file @FILE@"},
        RefusalCase{"an empty file",
                    [](const std::string& k) { return std::vector<std::string>{fixture(k, "empty.pub", "")}; },
                    "@FILE@ is not one public key on one line"},
        RefusalCase{"text that is no key",
                    [](const std::string& k) {
                      return std::vector<std::string>{fixture(k, "text.pub", "hello there\n"), "pal"};
                    },
                    "@FILE@ is not an OpenSSH public key (its first word is no key type)"},
        RefusalCase{"a line longer than any key",
                    [](const std::string& k) {
                      const std::string key = readFile(k + "/fresh.pub");
                      return std::vector<std::string>{
                          fixture(k, "long.pub", key.substr(0, key.size() - 1) + std::string(100000, 'x') + "\n"),
                          "pal"};
                    },
                    "@FILE@ is not one public key on one line"},
        RefusalCase{"two keys in one file",
                    [](const std::string& k) {
                      return std::vector<std::string>{
                          fixture(k, "two.pub", readFile(k + "/fresh.pub") + readFile(k + "/nameless.pub")), "pal"};
                    },
                    "@FILE@ is not one public key on one line"},
        RefusalCase{"a key with options in front",
                    [](const std::string& k) {
                      return std::vector<std::string>{fixture(k, "options.pub", "restrict " + readFile(k + "/fresh.pub")),
                                                      "pal"};
                    },
                    "@FILE@ is not an OpenSSH public key (its first word is no key type)"},
        RefusalCase{"a key whose blob is cut short",
                    [](const std::string& k) {
                      const std::string key = readFile(k + "/fresh.pub");
                      return std::vector<std::string>{
                          fixture(k, "short.pub", key.substr(0, key.find(' ') + 30) + " fresh\n"), "pal"};
                    },
                    "@FILE@ is not a valid public key (ssh-keygen -l cannot read it)"},
        RefusalCase{"a private key", [](const std::string& k) { return std::vector<std::string>{k + "/fresh", "pal"}; },
                    "@FILE@ is a private key, which stays with its owner; invite with the public key, a .pub file"},
        RefusalCase{"an invited key under another name",
                    [](const std::string& k) { return std::vector<std::string>{k + "/friend.pub", "pal"}; },
                    "the key in @FILE@ is already in @HOME@/.ssh/authorized_keys"},
        RefusalCase{"a key of the file's own",
                    [](const std::string& k) { return std::vector<std::string>{k + "/other.pub", "pal"}; },
                    "the key in @FILE@ is already in @HOME@/.ssh/authorized_keys"},
        RefusalCase{"a name already invited",
                    [](const std::string& k) { return std::vector<std::string>{k + "/fresh.pub", "friend"}; },
                    "friend is already invited"},
        RefusalCase{"a comment that is no name",
                    [](const std::string& k) { return std::vector<std::string>{k + "/nameless.pub"}; },
                    "the key's comment is not one word of letters, digits and . _ - to name your friend by; give a "
                    "name: quazor --invite FILE NAME"},
        RefusalCase{"a name of two words",
                    [](const std::string& k) { return std::vector<std::string>{k + "/fresh.pub", "my pal"}; },
                    "the name 'my pal' is not one word of letters, digits and . _ - (at most 64)"},
        RefusalCase{"a name with a quote",
                    [](const std::string& k) { return std::vector<std::string>{k + "/fresh.pub", "pal\""}; },
                    "the name 'pal\"' is not one word of letters, digits and . _ - (at most 64)"},
        RefusalCase{"a name with a line feed",
                    [](const std::string& k) { return std::vector<std::string>{k + "/fresh.pub", "pal\nx"}; },
                    "the name 'pal?x' is not one word of letters, digits and . _ - (at most 64)"},
        RefusalCase{"a name that is a path",
                    [](const std::string& k) { return std::vector<std::string>{k + "/fresh.pub", "../pal"}; },
                    "the name '../pal' is not one word of letters, digits and . _ - (at most 64)"},
        RefusalCase{"a name of 65 letters",
                    [](const std::string& k) { return std::vector<std::string>{k + "/fresh.pub", std::string(65, 'p')}; },
                    "the name '" + std::string(65, 'p') +
                        "' is not one word of letters, digits and . _ - (at most 64)"}),
    [](const testing::TestParamInfo<RefusalCase>& info) {
      std::string name;
      for (const char* c = info.param.label; *c != '\0'; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      }
      return name;
    });

// A guest's TERM comes from the client; one that is not a plain terminal type never
// reaches curses.
TEST_F(Inviting, AGuestsTermMustBeAPlainName) {
  const std::string key = makeKey("friend", "friend");
  ASSERT_EQ(invite(key + ".pub").status, 0);
  installed::Sshd sshd(keys_);
  ASSERT_TRUE(sshd.running());
  const std::string refused =
      "quazor: TERM is not a plain terminal type (letters, digits and . _ + -, at most 64); set it to your "
      "terminal's, such as xterm-256color\r\n";
  for (const std::string& term : {std::string("../../../tmp/x"), std::string("xterm/vt100"),
                                 std::string("xterm\033[31m"), std::string("xterm\n"), std::string(65, 'x'),
                                 std::string("")}) {
    SCOPED_TRACE(shellQuote(term));
    const Result result = installed::run("TERM=" + shellQuote(term) + " " + sshd.ssh(key, "-tt"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, refused);
  }
  // The longest and the oddest plain names are let through.
  for (const std::string& term : {std::string(64, 'x'), std::string("Xterm+256color_1.2-x")}) {
    SCOPED_TRACE(term);
    EXPECT_EQ(installed::run("TERM=" + term + " " + sshd.ssh(key, "-tt")).out, kNoGame);
  }
}

// Wrong arguments for the options of inviting: status 2, one line, nothing written.
TEST_F(Inviting, WrongArgumentsAreRefused) {
  const std::string key = makeKey("friend", "friend") + ".pub";
  const std::string invite = "quazor: --invite takes a public key file and, optionally, a name; see quazor --help\n";
  const std::string guest = "quazor: --guest is what an invited key runs over ssh; see quazor --invite\n";
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"--invite"}, invite},
      {{"--invite", key, "friend", "more"}, invite},
      {{"--invites", "friend"}, "quazor: --invites takes no other argument; see quazor --help\n"},
      {{"--uninvite"}, "quazor: --uninvite takes the name of an invited friend; see quazor --help\n"},
      {{"--uninvite", "friend", "more"}, "quazor: --uninvite takes the name of an invited friend; see quazor --help\n"},
      {{"--guest"}, guest},
      {{"--guest", "relative/state"}, guest},
      {{"--guest", "/state", "relative/runtime"}, guest},
      {{"--guest", "/state", "/runtime", "/more"}, guest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " with " + std::to_string(c.arguments.size() - 1) + " more");
    const Result result = installed::run(quazor(c.arguments));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.error);
  }
  EXPECT_EQ(installed::entries(home_), std::vector<std::string>());
}

// With a PATH that holds every command of the system but ssh-keygen.
TEST_F(Inviting, WithoutSshKeygenInvitingNamesThePackage) {
  const std::string key = makeKey("friend", "friend") + ".pub";
  const std::string bin = makeTempDir("quazor-bin");
  for (const char* dir : {"/usr/bin", "/bin"}) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
      const std::string name = entry.path().filename().string();
      if (name != "ssh-keygen" && !fs::exists(bin + "/" + name)) {
        fs::create_symlink(entry.path(), bin + "/" + name, error);
      }
    }
  }
  ASSERT_TRUE(fs::exists(bin + "/sh"));
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--invite", key},
                                                    std::vector<std::string>{"--invites"}}) {
    SCOPED_TRACE(arguments.front());
    const Result result = installed::run("PATH=" + shellQuote(bin) + " " + quazor(arguments));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "quazor: " + arguments.front() + " needs ssh-keygen, which is not installed; install the package openssh-client\n");
  }
  EXPECT_EQ(installed::entries(home_), std::vector<std::string>());
}

}  // namespace

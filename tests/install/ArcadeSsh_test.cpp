// The arcade on OpenSSH: the block that quazor --sshd-config USER prints, read by a real
// sshd of the test's own after its own settings, and the key command quazor-keys that
// the block names. The server sees a scratch copy of /etc with two users of the test's
// own, the arcade's and another one, both with a password; sshd runs a key command only
// from folders that root owns and no one else may write to, so the installation lies in
// a fresh folder below /opt, removed at the end.

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Installed.h"
#include "Sshd.h"

namespace {

namespace fs = std::filesystem;
using installed::makeTempDir;
using installed::readFile;
using installed::Result;
using installed::shellQuote;

const std::string kArcadeUser = "qzarcade";
const std::string kOtherUser = "qzplain";
const std::string kPassword = "quazor-test-secret";

// A fresh folder below /opt, root's and mode 0755; empty when none could be made. Unlike
// the scratch folders in /tmp, kept for a look when a test fails, it goes with the test.
std::string rootOwnedFolder() {
  std::string pattern = "/opt/quazor-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    return std::string();
  }
  if (chmod(pattern.c_str(), 0755) != 0) {
    rmdir(pattern.c_str());
    return std::string();
  }
  return pattern;
}

// A user and group id that the system does not use, from start on.
unsigned freeId(unsigned start) {
  for (unsigned id = start;; ++id) {
    if (getpwuid(id) == nullptr && getgrgid(id) == nullptr) {
      return id;
    }
  }
}

void appendTo(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::app | std::ios::binary) << text;
}

// A fresh ed25519 key pair in the folder: the private key's path.
std::string makeKey(const std::string& dir, const std::string& name) {
  const std::string key = dir + "/" + name;
  const Result made = installed::run("ssh-keygen -q -t ed25519 -N '' -C " + name + " -f " + shellQuote(key));
  EXPECT_EQ(made.status, 0) << made.err;
  return key;
}

std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  size_t at = line.find_first_not_of(" \n");
  while (at != std::string::npos) {
    const size_t end = line.find_first_of(" \n", at);
    words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? end : line.find_first_not_of(" \n", end);
  }
  return words;
}

std::string fingerprintOf(const std::string& publicKey) {
  const std::vector<std::string> words = wordsOf(installed::run("ssh-keygen -l -f " + shellQuote(publicKey)).out);
  return words.size() > 1 ? words[1] : std::string();
}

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

// An installation where sshd runs its key command, the arcade's user with its state and
// runtime folders, another user, and a server that has the block that quazor
// --sshd-config printed, for the arcade's user, after its own settings. The other user
// logs in with a key of the server's keys file, or either of them with the password.
class ArcadeSsh : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(geteuid(), 0U) << "the arcade's tests need root: a mount namespace, users of their own and /opt";
    prefix_ = rootOwnedFolder();
    ASSERT_FALSE(prefix_.empty());
    ASSERT_TRUE(installed::installInto(prefix_));
    // The other user reads the keys file as itself, and a command of either user's
    // could make the marker.
    keys_ = makeTempDir("quazor-arcade-keys");
    const std::string markers = makeTempDir("quazor-arcade-marker");
    ASSERT_EQ(chmod(keys_.c_str(), 0755) | chmod(markers.c_str(), 0777), 0);
    marker_ = markers + "/ran";

    // The users, in a scratch /etc that only the server sees.
    etc_ = makeTempDir("quazor-etc");
    ASSERT_EQ(installed::run("cp -a /etc/. " + shellQuote(etc_)).status, 0);
    const std::string hash = installed::run("perl -e 'print crypt($ARGV[0], q($6$quazortest$))' " +
                                            shellQuote(kPassword)).out;
    ASSERT_EQ(hash.rfind("$6$", 0), 0U) << hash;
    unsigned id = 61000;
    for (const std::string& user : {kArcadeUser, kOtherUser}) {
      id = freeId(id + 1);
      const std::string home = makeTempDir("quazor-home-" + user);
      ASSERT_EQ(chown(home.c_str(), id, id), 0);
      const std::string number = std::to_string(id);
      appendTo(etc_ + "/passwd", user + ":x:" + number + ":" + number + "::" + home + ":/bin/sh\n");
      appendTo(etc_ + "/group", user + ":x:" + number + ":\n");
      appendTo(etc_ + "/shadow", user + ":" + hash + ":20000:0:99999:7:::\n");
      if (user == kArcadeUser) {
        home_ = home;
        uid_ = id;
      }
    }
    runtime_ = makeTempDir("quazor-arcade-runtime");
    ASSERT_EQ(chown(runtime_.c_str(), uid_, uid_), 0);

    const Result printed = quazor({"--sshd-config", kArcadeUser});
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.err, "");
    block_ = printed.out;

    otherKey_ = makeKey(keys_, "other");
    const std::string keysFile = keys_ + "/authorized_keys";
    std::ofstream(keysFile) << readFile(otherKey_ + ".pub");
    ASSERT_EQ(chmod(keysFile.c_str(), 0644), 0);
    sshd_ = std::make_unique<installed::Sshd>(installed::SshdOptions{keysFile, true, "\n" + block_, etc_});
    ASSERT_TRUE(sshd_->running());
  }
  void TearDown() override {
    sshd_.reset();
    if (!prefix_.empty()) {
      std::error_code ignored;
      fs::remove_all(prefix_, ignored);
    }
  }

  // The installed quazor with its arguments, in the arcade user's environment.
  Result quazor(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) const {
    std::vector<std::string> variables = {"-u", "XDG_STATE_HOME", "HOME=" + home_, "XDG_RUNTIME_DIR=" + runtime_};
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::string line = installed::commandLine(prefix_ + "/" + installed::kCommand, variables);
    for (const std::string& argument : arguments) {
      line += " " + shellQuote(argument);
    }
    return installed::run(line);
  }
  // The command that a visit with the key runs, as sshd logs it.
  std::string visit(const std::string& key) const {
    return "/usr/bin/env 'XDG_STATE_HOME=" + home_ + "/.local/state' 'XDG_RUNTIME_DIR=" + runtime_ + "' '" + prefix_ +
           "/" + installed::kCommand + "' --visit " + fingerprintOf(key + ".pub");
  }
  std::string ssh(const std::string& key, const std::string& options, const std::string& user = kArcadeUser) const {
    return sshd_->ssh(key, options, user);
  }
  // ssh with the password instead of a key.
  std::string sshWithPassword(const std::string& user, const std::string& method) const {
    const std::string askpass = keys_ + "/askpass";
    std::ofstream(askpass) << "#!/bin/sh\necho " << shellQuote(kPassword) << "\n";
    chmod(askpass.c_str(), 0755);
    return "SSH_ASKPASS=" + shellQuote(askpass) + " SSH_ASKPASS_REQUIRE=force " +
           sshd_->ssh(otherKey_,
                      "-o BatchMode=no -o PubkeyAuthentication=no -o NumberOfPasswordPrompts=1 "
                      "-o PreferredAuthentications=" + method,
                      user);
  }

  std::string prefix_;
  std::string keys_;
  std::string marker_;
  std::string etc_;
  std::string home_;
  std::string runtime_;
  unsigned uid_ = 0;
  std::string block_;
  std::string otherKey_;
  std::unique_ptr<installed::Sshd> sshd_;
};

// What sshd makes of its configuration for a login of that user: "keyword value" lines.
std::vector<std::string> settingsFor(const installed::Sshd& sshd, const std::string& user) {
  return installed::linesOf(
      installed::run(sshd.sshdCommand("-T -f " + shellQuote(sshd.config()) + " -C user=" + user +
                                      ",host=localhost,addr=127.0.0.1"))
          .out);
}

bool hasSetting(const std::vector<std::string>& settings, const std::string& line) {
  for (const std::string& setting : settings) {
    if (setting == line) {
      return true;
    }
  }
  return false;
}

// sshd takes the block after its own settings, and with it the arcade's user has public
// keys through the key command only, a terminal and no forwarding; every other user
// keeps the server's own settings.
TEST_F(ArcadeSsh, SshdTakesTheBlockAndItChangesTheArcadesUserAlone) {
  const Result checked = installed::run(sshd_->sshdCommand("-t -f " + shellQuote(sshd_->config())));
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  EXPECT_EQ(checked.out + checked.err, "");

  const std::vector<std::string> arcade = settingsFor(*sshd_, kArcadeUser);
  const std::vector<std::string> other = settingsFor(*sshd_, kOtherUser);
  ASSERT_FALSE(arcade.empty());
  const std::string keyCommand = prefix_ + "/" + installed::kKeyProgram + " " + prefix_ + "/" + installed::kCommand +
                                 " " + home_ + "/.local/state " + runtime_ + " %f %t %k";
  const struct {
    std::string arcade;
    std::string other;
  } cases[] = {
      {"authorizedkeyscommand " + keyCommand, "authorizedkeyscommand none"},
      {"authorizedkeyscommanduser " + kArcadeUser, "authorizedkeyscommanduser none"},
      {"authorizedkeysfile none", "authorizedkeysfile " + keys_ + "/authorized_keys"},
      {"authenticationmethods publickey", "authenticationmethods any"},
      {"passwordauthentication no", "passwordauthentication yes"},
      {"kbdinteractiveauthentication no", "kbdinteractiveauthentication yes"},
      {"trustedusercakeys none", "trustedusercakeys none"},
      {"disableforwarding yes", "disableforwarding no"},
      {"allowtcpforwarding no", "allowtcpforwarding yes"},
      {"allowstreamlocalforwarding no", "allowstreamlocalforwarding yes"},
      {"allowagentforwarding no", "allowagentforwarding yes"},
      {"x11forwarding no", "x11forwarding yes"},
      {"permittunnel no", "permittunnel no"},
      {"permituserrc no", "permituserrc yes"},
      {"permittty yes", "permittty yes"},
      {"maxsessions 1", "maxsessions 10"},
      // Outside the Match block: for every user.
      {"persourcemaxstartups 4", "persourcemaxstartups 4"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(hasSetting(arcade, c.arcade)) << c.arcade;
    EXPECT_TRUE(hasSetting(other, c.other)) << c.other;
  }
}

// Any key at all logs in as the arcade's user, and sshd runs the visit with that key's
// fingerprint, whatever the client asks for: its own command, no terminal, the sftp
// subsystem. The visitor's command never runs.
TEST_F(ArcadeSsh, AnyFreshKeyRunsTheVisitWithItsFingerprintAndNothingElse) {
  const std::string first = makeKey(keys_, "first");
  const std::string second = makeKey(keys_, "second");
  ASSERT_NE(fingerprintOf(first + ".pub"), fingerprintOf(second + ".pub"));
  const std::string touch = " touch " + shellQuote(marker_);
  installed::run("TERM=xterm-256color " + ssh(first, "-tt") + touch);
  installed::run("TERM=xterm-256color " + ssh(second, "-tt") + touch);
  installed::run(ssh(first, "-T") + touch);
  installed::run(ssh(second, "-s") + " sftp </dev/null");
  EXPECT_FALSE(fs::exists(marker_)) << "the visitor's own command ran";

  const std::vector<std::string> sessions = sessionsStarted(sshd_->log());
  ASSERT_EQ(sessions.size(), 4U) << sshd_->log();
  // "forced-command (key-option) 'COMMAND' [on pts/N] for USER from ADDRESS ...".
  const std::string ofUser = " for " + kArcadeUser + " from 127.0.0.1 ";
  const std::string keys[] = {first, second, first, second};
  for (size_t i = 0; i < sessions.size(); ++i) {
    const std::string command = "forced-command (key-option) '" + visit(keys[i]) + "'";
    EXPECT_EQ(sessions[i].rfind(command, 0), 0U) << sessions[i];
    EXPECT_NE(sessions[i].find(ofUser, command.size()), std::string::npos) << sessions[i];
  }

  // The other user, with the server's own settings, runs what it asks for.
  const Result own = installed::run(ssh(otherKey_, "-T", kOtherUser) + touch);
  EXPECT_EQ(own.status, 0) << own.err << sshd_->log();
  EXPECT_TRUE(fs::exists(marker_));
}

// Forwarding of a port (-L, -R) and of standard input (-W) is refused to a visitor, and
// works for the other user on the same server.
TEST_F(ArcadeSsh, ForwardingIsRefusedToVisitors) {
  const std::string key = makeKey(keys_, "visitor");
  const std::string port = std::to_string(sshd_->port());
  const std::string target = "127.0.0.1:" + port;
  // The server's greeting through a forwarded connection.
  const std::string greeting = "SSH-2.0";
  // A connection to a local port, through bash's /dev/tcp: the first bytes it reads.
  const auto readThrough = [](const std::string& localPort) {
    return "bash -c " + shellQuote("exec 3<>/dev/tcp/127.0.0.1/" + localPort + " && timeout 10 head -c 7 <&3");
  };

  for (const std::string& user : {kArcadeUser, kOtherUser}) {
    SCOPED_TRACE(user);
    const bool visitor = user == kArcadeUser;
    const std::string& identity = visitor ? key : otherKey_;

    const Result stdio = installed::run("sleep 2 | " + ssh(identity, "-W " + target, user) + " | head -c 7");
    EXPECT_EQ(stdio.out, visitor ? "" : greeting) << stdio.err;
    if (visitor) {
      EXPECT_NE(stdio.err.find("stdio forwarding failed"), std::string::npos) << stdio.err;
    }

    // ssh listens on the local port once it has logged in; a connection to it is
    // forwarded, or refused by the server, then.
    const std::string localPort = std::to_string(installed::freePort());
    const std::string forwarding =
        ssh(identity, "-N -o ExitOnForwardFailure=yes -L 127.0.0.1:" + localPort + ":" + target, user) +
        " & pid=$!\n"
        "for i in $(seq 300); do (exec 3<>/dev/tcp/127.0.0.1/" + localPort + ") 2>/dev/null && break; sleep 0.1; done\n" +
        readThrough(localPort) + "\nkill $pid; wait $pid\n";
    const Result local = installed::run("bash -c " + shellQuote(forwarding));
    EXPECT_EQ(local.out, visitor ? "" : greeting) << local.err;

    const std::string remotePort = std::to_string(installed::freePort());
    const Result remote = installed::run(
        ssh(identity, "-o ExitOnForwardFailure=yes -R 127.0.0.1:" + remotePort + ":" + target, user) + " " +
        shellQuote(readThrough(remotePort)));
    EXPECT_EQ(remote.out, visitor ? "" : greeting) << remote.err;
    if (visitor) {
      EXPECT_EQ(remote.status, 255);
      EXPECT_NE(remote.err.find("remote port forwarding failed"), std::string::npos) << remote.err;
    }
  }
  EXPECT_NE(sshd_->log().find("refused local port forward"), std::string::npos) << sshd_->log();
}

// The arcade's user has no password login and no keyboard-interactive one, though the
// server takes both for the other user, whose password is the same.
TEST_F(ArcadeSsh, PasswordsAreRefusedToVisitors) {
  for (const std::string& method : {std::string("password"), std::string("keyboard-interactive")}) {
    SCOPED_TRACE(method);
    const Result visitor = installed::run(sshWithPassword(kArcadeUser, method) + " touch " + shellQuote(marker_));
    EXPECT_EQ(visitor.status, 255);
    EXPECT_NE(visitor.err.find("Permission denied (publickey)"), std::string::npos) << visitor.err;
  }
  EXPECT_FALSE(fs::exists(marker_));
  const Result other = installed::run(sshWithPassword(kOtherUser, "password") + " touch " + shellQuote(marker_));
  EXPECT_EQ(other.status, 0) << other.err << sshd_->log();
  EXPECT_TRUE(fs::exists(marker_));
  EXPECT_EQ(sessionsStarted(sshd_->log()).size(), 1U) << sshd_->log();
}

// The arcade's process, quazor --serve as the arcade's user in its environment, ended by
// SIGTERM with the object.
class ServedArcade {
 public:
  ServedArcade(const std::string& command, unsigned uid, const std::string& home, const std::string& runtime) {
    const std::string pidFile = makeTempDir("quazor-arcade-pid") + "/pid";
    installed::run("setpriv --reuid=" + std::to_string(uid) + " --regid=" + std::to_string(uid) +
                   " --clear-groups " +
                   installed::commandLine(command, {"-u", "XDG_STATE_HOME", "HOME=" + home, "XDG_RUNTIME_DIR=" + runtime}) +
                   " --serve </dev/null >/dev/null 2>&1 & echo $! >" + shellQuote(pidFile));
    const std::string pid = readFile(pidFile);
    pid_ = pid.empty() ? 0 : std::stoi(pid);
  }
  ~ServedArcade() { end(); }
  ServedArcade(const ServedArcade&) = delete;
  ServedArcade& operator=(const ServedArcade&) = delete;
  int pid() const { return pid_; }

  // SIGTERM, as a service manager ends it; whether it ended in time.
  bool end() {
    if (pid_ <= 0) {
      return true;
    }
    kill(pid_, SIGTERM);
    // The arcade ends once its rooms have: gone once /proc has it no more, or only as a
    // zombie, which this process reaps when it is its parent (a subreaper's orphan).
    const std::string proc = "/proc/" + std::to_string(pid_);
    for (int i = 0; i < installed::kWait / 20 && fs::exists(proc); ++i) {
      if (readFile(proc + "/stat").find(") Z ") != std::string::npos) {
        waitpid(pid_, nullptr, WNOHANG);
        break;
      }
      usleep(20000);
    }
    const bool ended = !fs::exists(proc) || readFile(proc + "/stat").find(") Z ") != std::string::npos;
    pid_ = 0;
    return ended;
  }

 private:
  int pid_ = 0;
};

// A fresh key's ssh reaches the arcade that the user serves: the visit with its
// fingerprint takes a seat in room 1 and shows the room's game, whatever command it
// asked for; a second session on its connection is refused (one a connection); q
// leaves, and the arcade lets the visit go.
TEST_F(ArcadeSsh, AFreshKeysLoginReachesTheArcade) {
  const ServedArcade arcade(prefix_ + "/" + installed::kCommand, uid_, home_, runtime_);
  ASSERT_GT(arcade.pid(), 0);
  const std::string state = home_ + "/.local/state/quazor";
  const std::string arcadeLog = state + "/arcade.log";
  const auto until = [](const std::function<bool()>& done) {
    for (int i = 0; i < installed::kWait / 20; ++i) {
      if (done()) {
        return true;
      }
      usleep(20000);
    }
    return false;
  };
  ASSERT_TRUE(until([&] { return fs::exists(runtime_ + "/quazor/arcade"); })) << readFile(arcadeLog);

  const std::string key = makeKey(keys_, "visitor");
  installed::Session visitor(80, 24);
  const std::string control = "-o ControlPath=" + shellQuote(keys_ + "/control");
  visitor.start("TERM=xterm-256color " + ssh(key, "-tt -o ControlMaster=yes " + control) + " touch " +
                    shellQuote(marker_),
                keys_);
  // A fresh key is asked for a name first, through the login's own terminal, and the
  // room greets it by that name.
  ASSERT_TRUE(visitor.tmux().waitFor("Your name:", installed::kWait)) << visitor.tmux().screen() << sshd_->log();
  visitor.tmux().type("visitor");
  visitor.tmux().keys({"Enter"});
  EXPECT_TRUE(visitor.tmux().waitFor("hello visitor, seat 1", installed::kWait)) << visitor.tmux().screen();
  EXPECT_TRUE(visitor.tmux().waitFor("SPACE", installed::kWait)) << visitor.tmux().screen() << sshd_->log();
  const std::string fingerprint = fingerprintOf(key + ".pub");
  EXPECT_TRUE(until([&] { return readFile(arcadeLog).find("visit v1 of " + fingerprint + " (process ") != std::string::npos; }))
      << readFile(arcadeLog);
  EXPECT_TRUE(until([&] {
    return readFile(state + "/rooms/1/brimstack.log").find(" joined as a player, TERM xterm-256color, tag v1 (process ") !=
           std::string::npos;
  })) << readFile(state + "/rooms/1/brimstack.log");
  // A session refused on the connection sends ssh to a connection of its own, which is
  // another visit: without a key it gets none.
  const Result second = installed::run("TERM=xterm-256color timeout 20 " +
                                       ssh(key, "-tt -o ControlMaster=no -o PubkeyAuthentication=no " + control));
  EXPECT_EQ(second.status, 255) << second.err;
  EXPECT_EQ(e2e::countOf(sshd_->log(), "no more sessions"), 1) << sshd_->log();
  EXPECT_EQ(readFile(arcadeLog).find("visit v2 "), std::string::npos) << readFile(arcadeLog);

  visitor.tmux().keys({"q"});
  EXPECT_EQ(visitor.waitForStatus(), 0) << visitor.tmux().screen();
  EXPECT_TRUE(until([&] { return readFile(arcadeLog).find("visit v1 left room 1") != std::string::npos; }))
      << readFile(arcadeLog);
  EXPECT_FALSE(fs::exists(marker_)) << "the visitor's own command ran";
}

bool waitUntil(const std::function<bool()>& done, int milliseconds = installed::kWait) {
  for (int i = 0; i < milliseconds / 20; ++i) {
    if (done()) {
      return true;
    }
    usleep(20000);
  }
  return done();
}

// A visitor's terminal of 80 x 24: ssh -tt with the key in a tmux pane, asking for a
// command of its own that must never run. The pane notes its modes before and after,
// ssh's status (last, once the others are written) and its standard error, then waits as
// a login shell would.
class Visitor {
 public:
  Visitor(const std::string& sshCommand, const std::string& files) : files_(files), tmux_(80, 24) {
    const std::string quoted = shellQuote(files);
    const std::string script = "stty -a > " + quoted + ".before; " + sshCommand + " 2> " + quoted + ".err; s=$?; stty -a > " +
                               quoted + ".after; echo $s > " + quoted + ".status; echo visit over; read -r line";
    tmux_.start("/bin/sh -c " + shellQuote(script), "/", "xterm-256color");
  }
  e2e::Tmux& tmux() { return tmux_; }
  std::string screen() { return tmux_.screen(); }
  std::string file(const char* what) const { return readFile(files_ + "." + what); }
  // ssh's exit status, -1 while it runs.
  int status() const {
    const std::string status = file("status");
    return status.empty() ? -1 : std::atoi(status.c_str());
  }
  bool waitForStatus() {
    return waitUntil([&] { return status() >= 0; });
  }

 private:
  std::string files_;
  e2e::Tmux tmux_;
};

// How many times the visitor's screen changed while the work went on, read after each
// piece of it; work returns true once it is done.
int changesWhile(Visitor& visitor, const std::function<bool()>& work) {
  std::string last = visitor.screen();
  int changes = 0;
  for (bool done = false; !done;) {
    done = work();
    const std::string now = visitor.screen();
    changes += now != last ? 1 : 0;
    last = now;
  }
  return changes;
}

// The room processes that the arcade's log says it started, by room number.
std::map<int, pid_t> roomsOf(const std::string& log) {
  std::map<int, pid_t> rooms;
  for (const std::string& line : installed::linesOf(log)) {
    const size_t at = line.find(" room ");
    int room = 0;
    int pid = 0;
    if (at != std::string::npos && std::sscanf(line.c_str() + at, " room %d starts (process %d)", &room, &pid) == 2) {
      rooms[room] = pid;
    }
  }
  return rooms;
}

// Whether the visitor's screen changes the number of times before long.
bool changesSoon(Visitor& visitor, int times) {
  std::string last = visitor.screen();
  int changes = 0;
  return waitUntil([&] {
    const std::string now = visitor.screen();
    changes += now != last ? 1 : 0;
    last = now;
    return changes >= times;
  });
}

// The arcade played end to end through the server: fresh keys' ssh -tt clients at
// 80 x 24 in the rooms of the arcade their user serves, one arcade and one server for
// the whole story, each step waiting on what the arcade's log, the rooms' logs or the
// screens show. Five keys: four share room 1 and the fifth gets room 2; a match starts
// by itself; p pauses nothing; garbage and a stream of Escapes from one visitor leave
// the others' screens moving; q leaves and the next visitor takes the free seat; a key
// visits twice at most, and its third visit's refusal is one line; idle players are
// moved to watching, and the arcade hears of it and gives the seat to the next; a room
// ends when its last visitors leave; no visitor's own command runs; and SIGTERM gives
// every terminal back whole with "quazor: the arcade has closed".
TEST_F(ArcadeSsh, FreshKeysPlayTheArcadeThroughSshUntilItCloses) {
  ServedArcade arcade(prefix_ + "/" + installed::kCommand, uid_, home_, runtime_);
  ASSERT_GT(arcade.pid(), 0);
  const std::string state = home_ + "/.local/state/quazor";
  const auto arcadeLog = [&] { return readFile(state + "/arcade.log"); };
  // A room's log with its older part: the room moves it to brimstack.log.1 at 4M.
  const auto roomLog = [&](int room) {
    const std::string log = state + "/rooms/" + std::to_string(room) + "/brimstack.log";
    return readFile(log + ".1") + readFile(log);
  };
  const auto logged = [&](const std::function<std::string()>& log, const std::string& text) {
    return waitUntil([&] { return log().find(text) != std::string::npos; });
  };
  ASSERT_TRUE(waitUntil([&] { return fs::exists(runtime_ + "/quazor/arcade"); })) << arcadeLog();

  const std::string files = makeTempDir("quazor-arcade-visits");
  std::vector<std::string> keys;
  std::vector<std::unique_ptr<Visitor>> visitors;
  // A fresh key is asked its name first (the key file's own name here); a key that has
  // one is not asked again.
  const auto visitWith = [&](const std::string& key, bool fresh = true) -> Visitor& {
    const std::string name = files + "/visit" + std::to_string(visitors.size() + 1);
    visitors.push_back(std::make_unique<Visitor>(ssh(key, "-tt") + " touch " + shellQuote(marker_), name));
    Visitor& visitor = *visitors.back();
    if (fresh) {
      EXPECT_TRUE(visitor.tmux().waitFor("Your name:", installed::kWait)) << visitor.screen();
      visitor.tmux().type(fs::path(key).filename().string());
      visitor.tmux().keys({"Enter"});
    }
    return visitor;
  };
  // The arcade's line for the visit with the tag, once it came.
  const auto placing = [&](int tag) {
    const std::string mark = " visit v" + std::to_string(tag) + " of ";
    if (!logged(arcadeLog, mark)) {
      return std::string();
    }
    const std::string log = arcadeLog();
    const size_t at = log.find(mark);
    return log.substr(at + 1, log.find('\n', at) - at - 1);
  };

  // Five fresh keys, one after the other: four seats of room 1, then room 2.
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    keys.push_back(makeKey(keys_, "key" + std::to_string(i)));
    Visitor& visitor = visitWith(keys.back());
    const int room = i <= 4 ? 1 : 2;
    const std::string line = placing(i);
    EXPECT_EQ(line.rfind("visit v" + std::to_string(i) + " of " + fingerprintOf(keys.back() + ".pub") + " (process ",
                         0),
              0U)
        << arcadeLog() << visitor.file("err");
    EXPECT_NE(line.find(", TERM xterm-256color, name key" + std::to_string(i) + ") plays in room " + std::to_string(room)),
              std::string::npos)
        << line;
    EXPECT_TRUE(visitor.tmux().waitFor("Room " + std::to_string(room), installed::kWait)) << visitor.screen();
    EXPECT_TRUE(visitor.tmux().waitFor("hello key" + std::to_string(i) + ", seat ", installed::kWait)) << visitor.screen();
  }
  ASSERT_EQ(visitors.size(), 5U);
  EXPECT_NE(arcadeLog().find(" room 2 starts (process "), std::string::npos) << arcadeLog();
  EXPECT_EQ(arcadeLog().find(" room 3 starts"), std::string::npos) << arcadeLog();

  // Nobody pressed anything, and room 1's match starts by itself after its countdown.
  EXPECT_TRUE(visitors[1]->tmux().waitFor("the match starts in ", installed::kWait)) << visitors[1]->screen();
  ASSERT_TRUE(logged([&] { return roomLog(1); }, "Room 1: a match starts, players in 4 of its seats")) << roomLog(1);

  // p from a seated player pauses nothing: the other players' screens go on changing,
  // and the room logs no pause.
  Visitor& noisy = *visitors[0];
  noisy.tmux().keys({"p", "P"});
  EXPECT_TRUE(changesSoon(*visitors[1], 5)) << visitors[1]->screen();
  EXPECT_EQ(roomLog(1).find("MenuControl::pause"), std::string::npos) << roomLog(1).substr(0, 4000);

  // Garbage and a long stream of Escapes from the same visitor, whole sequences of keys
  // that steer nothing and cut-off ones, broken into pieces anywhere: room 1 plays on
  // meanwhile, its match ends and the next one counts down and starts, and the second
  // visitor's screen changes all along, second by second at least. The bytes hold no Q:
  // what comes of a sequence after the escape delay is keys of its own, and the Q of a
  // cut-off F2 would let the visitor go.
  std::string garbage;
  for (int i = 0; i < 40; ++i) {
    garbage += std::string("\033[") + std::to_string(i % 25) + "~" + std::string(i % 7 + 1, '\033') + "\033O" +
               "PRS"[i % 3] + "\033[1;5" + "\x01\x7f\xc3\x28\xff\033[M" + std::to_string(i);
  }
  const auto countdown = [](const std::string& screen) {
    return screen.find("next match in ") != std::string::npos ||
           screen.find("the match starts in ") != std::string::npos;
  };
  bool before = countdown(visitors[1]->screen());
  bool ended = false;
  size_t sent = 0;
  const int changes = changesWhile(*visitors[1], [&] {
    const size_t piece = 17 + sent % 13;
    noisy.tmux().type(garbage.substr((sent * piece) % (garbage.size() - piece), piece));
    ++sent;
    // A match's end is a countdown after a screen without one; the next match, the
    // countdown's end after that.
    const bool counting = countdown(visitors[1]->screen());
    const bool started = ended && counting != before && !counting;
    ended = ended || (counting && !before);
    before = counting;
    return started || sent == 3000;
  });
  EXPECT_LT(sent, 3000U) << "no next match in room 1" << visitors[1]->screen();
  EXPECT_GE(changes, 5) << visitors[1]->screen();
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(visitors[i]->status(), -1) << visitors[i]->screen() << visitors[i]->file("err");
    EXPECT_NE(visitors[i]->screen().find(", seat "), std::string::npos) << visitors[i]->screen();
  }

  // q leaves: the fourth visitor's ssh ends well, and a sixth key takes its seat in
  // room 1, the room with the most players that has a free one.
  visitors[3]->tmux().keys({"q"});
  ASSERT_TRUE(visitors[3]->waitForStatus()) << visitors[3]->screen();
  EXPECT_EQ(visitors[3]->status(), 0) << visitors[3]->file("err");
  EXPECT_TRUE(logged(arcadeLog, " visit v4 left room 1\n")) << arcadeLog();
  keys.push_back(makeKey(keys_, "key6"));
  Visitor& sixth = visitWith(keys.back());
  EXPECT_NE(placing(6).find(") plays in room 1"), std::string::npos) << arcadeLog();
  EXPECT_TRUE(sixth.tmux().waitFor("Room 1", installed::kWait)) << sixth.screen();

  // The fifth key visits a second time; its third visit at once is refused in one line,
  // before any room hears of it.
  Visitor& again = visitWith(keys[4], false);
  EXPECT_NE(placing(7).find("visit v7 of " + fingerprintOf(keys[4] + ".pub")), std::string::npos) << arcadeLog();
  EXPECT_TRUE(again.tmux().waitFor("Room ", installed::kWait)) << again.screen();
  const Result third =
      installed::run("TERM=xterm-256color timeout 60 " + ssh(keys[4], "-tt") + " touch " + shellQuote(marker_));
  EXPECT_EQ(third.status, 1) << third.err;
  EXPECT_EQ(third.out, "quazor: this key is already in the arcade twice\r\n");
  EXPECT_TRUE(logged(arcadeLog, "): this key is already in the arcade twice")) << arcadeLog();
  EXPECT_EQ(arcadeLog().find(" visit v8 "), std::string::npos) << arcadeLog();

  // The players of room 1 who pressed nothing, and the fifth key's two visits in room 2,
  // watch after two whole matches; each room tells the arcade, which frees the seat. The
  // noisy visitor's keys came, and it keeps its seat for a match more.
  for (const auto& idle : {std::make_pair(2, 1), std::make_pair(3, 1), std::make_pair(5, 2), std::make_pair(7, 2)}) {
    SCOPED_TRACE(idle.first);
    const std::string tag = "v" + std::to_string(idle.first);
    const std::string room = std::to_string(idle.second);
    EXPECT_TRUE(logged(arcadeLog, " visit " + tag + " watches room " + room + " now: its seat is free\n"))
        << arcadeLog();
    EXPECT_TRUE(visitors[idle.first - 1]->tmux().waitFor(", you watch", installed::kWait))
        << visitors[idle.first - 1]->screen();
    if (idle.first == 3) {
      EXPECT_EQ(arcadeLog().find(" visit v1 watches"), std::string::npos) << arcadeLog();
      EXPECT_NE(noisy.screen().find(", seat "), std::string::npos) << noisy.screen();
    }
  }

  // A seat freed so is a seat again: a new key plays in room 1, the busiest with one
  // free, and the room seats it.
  keys.push_back(makeKey(keys_, "key8"));
  const std::string newcomer = fingerprintOf(keys.back() + ".pub");
  Visitor& late = visitWith(keys.back());
  EXPECT_TRUE(logged(arcadeLog, " of " + newcomer + " (process ")) << arcadeLog() << late.file("err");
  const std::string log = arcadeLog();
  const size_t at = log.find(" of " + newcomer + " (process ");
  EXPECT_NE(log.find(") plays in room 1\n", at), std::string::npos) << log;
  EXPECT_TRUE(late.tmux().waitFor("hello key8, seat ", installed::kWait)) << late.screen();

  // Each terminal given back whole, once ssh has ended well: its modes as before, its
  // main screen and its cursor, and the arcade's last words only where it closed.
  const auto givenBack = [](Visitor& visitor, bool closed) {
    EXPECT_TRUE(visitor.tmux().waitFor("visit over", installed::kWait)) << visitor.screen();
    EXPECT_EQ(visitor.status(), 0) << visitor.file("err");
    EXPECT_EQ(visitor.screen().find("quazor: the arcade has closed") != std::string::npos, closed)
        << visitor.screen();
    EXPECT_EQ(visitor.file("after"), visitor.file("before"));
    EXPECT_NE(visitor.file("after").find(" icanon "), std::string::npos);
    EXPECT_EQ(visitor.tmux().format("#{alternate_on}"), "0");
    EXPECT_EQ(visitor.tmux().format("#{cursor_flag}"), "1");
  };
  givenBack(*visitors[3], false);

  // Room 2's last visitors, both watching now, leave with q, and the room ends.
  const std::map<int, pid_t> rooms = roomsOf(arcadeLog());
  ASSERT_EQ(rooms.count(2), 1U) << arcadeLog();
  for (const size_t i : {size_t(4), size_t(6)}) {
    SCOPED_TRACE(i + 1);
    visitors[i]->tmux().keys({"q"});
    givenBack(*visitors[i], false);
  }
  EXPECT_TRUE(logged(arcadeLog, " room 2 has no visitor left and ends\n")) << arcadeLog();
  EXPECT_TRUE(waitUntil([&] { return kill(rooms.at(2), 0) != 0; })) << arcadeLog();
  EXPECT_EQ(kill(rooms.at(1), 0), 0) << arcadeLog();

  // SIGTERM ends the arcade once room 1 has given every terminal back.
  ASSERT_TRUE(arcade.end()) << arcadeLog();
  EXPECT_FALSE(fs::exists(runtime_ + "/quazor/arcade"));
  EXPECT_NE(kill(rooms.at(1), 0), 0);
  const std::vector<std::string> lines = installed::linesOf(arcadeLog());
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(" the arcade has closed"), std::string::npos) << arcadeLog();
  for (const size_t i : {size_t(0), size_t(1), size_t(2), size_t(5), size_t(7)}) {
    SCOPED_TRACE(i + 1);
    givenBack(*visitors[i], true);
  }
  EXPECT_FALSE(fs::exists(marker_)) << "a visitor's own command ran";
  for (const std::string& session : sessionsStarted(sshd_->log())) {
    EXPECT_EQ(session.rfind("forced-command (key-option) '/usr/bin/env ", 0), 0U) << session;
  }
}

// The key command's line for its arguments, or nothing. Each bad case changes one
// argument of a good one.
TEST(KeyCommand, PrintsTheVisitsLineForAKeyAndNothingForAnythingElse) {
  const std::string program = installed::buildDir() + "/quazor-keys";
  const std::string keys = makeTempDir("quazor-key-command");
  std::vector<std::vector<std::string>> good;
  for (const char* type : {"ed25519", "rsa", "ecdsa"}) {
    const std::string key = keys + "/" + type;
    ASSERT_EQ(installed::run(std::string("ssh-keygen -q -N '' -t ") + type + " -f " + shellQuote(key)).status, 0);
    const std::vector<std::string> words = wordsOf(readFile(key + ".pub"));
    good.push_back({"/usr/games/quazor", "/var/lib", "/run", fingerprintOf(key + ".pub"), words.at(0), words.at(1)});
  }
  const std::vector<std::string> ed25519 = good[0];
  const std::string rsaBlob = good[1][5];
  const auto runWith = [&](const std::vector<std::string>& arguments) {
    std::string line = shellQuote(program);
    for (const std::string& argument : arguments) {
      line += " " + shellQuote(argument);
    }
    return installed::run(line);
  };

  for (const std::vector<std::string>& arguments : good) {
    SCOPED_TRACE(arguments[4]);
    const Result result = runWith(arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "restrict,pty,command=\"/usr/bin/env 'XDG_STATE_HOME=/var/lib' 'XDG_RUNTIME_DIR=/run' "
                          "'/usr/games/quazor' --visit " + arguments[3] + "\" " + arguments[4] + " " + arguments[5] +
                          "\n");
  }
  std::vector<std::string> noRuntime = ed25519;
  noRuntime[2] = "-";
  EXPECT_EQ(runWith(noRuntime).out, "restrict,pty,command=\"/usr/bin/env -u XDG_RUNTIME_DIR "
                                    "'XDG_STATE_HOME=/var/lib' '/usr/games/quazor' --visit " +
                                        ed25519[3] + "\" " + ed25519[4] + " " + ed25519[5] + "\n");

  const std::string fingerprint = ed25519[3];
  const struct {
    const char* label;
    size_t argument;
    std::string value;
  } bad[] = {
      {"a relative command", 0, "games/quazor"},
      {"a command with a blank", 0, "/usr/games/qua zor"},
      {"a command with a quote", 0, "/usr/games/quazor\"; touch /tmp/x; \""},
      {"a command with a single quote", 0, "/usr/games/quazor'"},
      {"a command with a token", 0, "/usr/games/%u"},
      {"a command with a line feed", 0, "/usr/games/quazor\nx"},
      {"a command with two slashes", 0, "/usr//games/quazor"},
      {"an empty state home", 1, ""},
      {"a relative state home", 1, "var/lib"},
      {"a state home with a dollar", 1, "/var/$HOME"},
      {"an empty runtime folder", 2, ""},
      {"a relative runtime folder", 2, "run"},
      {"an MD5 fingerprint", 3, "MD5:" + fingerprint.substr(7)},
      {"a fingerprint a character short", 3, fingerprint.substr(0, fingerprint.size() - 1)},
      {"a fingerprint a character long", 3, fingerprint + "A"},
      {"a fingerprint with padding", 3, fingerprint.substr(0, fingerprint.size() - 1) + "="},
      {"a fingerprint of base64url", 3, fingerprint.substr(0, fingerprint.size() - 1) + "-"},
      {"a fingerprint with a blank", 3, fingerprint.substr(0, fingerprint.size() - 1) + " "},
      {"a fingerprint with a quote", 3, fingerprint.substr(0, fingerprint.size() - 1) + "\""},
      {"an empty fingerprint", 3, ""},
      {"a type that is no key type", 4, "ssh-nope"},
      {"a certificate's type", 4, "ssh-ed25519-cert-v01@openssh.com"},
      {"the type of another key", 4, "ssh-rsa"},
      {"a type with a quote", 4, "ssh-ed25519\""},
      {"an empty type", 4, ""},
      {"a key of another type", 5, rsaBlob},
      {"a key that is not base64", 5, "AAAA$AAA"},
      {"a key cut short", 5, ed25519[5].substr(0, ed25519[5].size() - 1)},
      {"a key and a comment", 5, ed25519[5] + " friend"},
      {"a key and a second line", 5, ed25519[5] + "\nssh-ed25519 " + ed25519[5]},
      {"a key and options", 5, ed25519[5] + "\" command=\"sh"},
      {"an empty key", 5, ""},
      {"a key of 12 KiB", 5, std::string(12 * 1024, 'A')},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> arguments = ed25519;
    arguments[c.argument] = c.value;
    const Result result = runWith(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
  }
  // sshd gives exactly three tokens after the block's three paths.
  for (const size_t count : {size_t(0), size_t(5), size_t(7)}) {
    SCOPED_TRACE(count);
    std::vector<std::string> arguments = ed25519;
    arguments.resize(count, ed25519[5]);
    const Result result = runWith(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out + result.err, "");
  }
}

// A user that would make visitors root, or no plain user name, and a folder that the
// block cannot carry, are refused with one line and nothing on standard output; an
// installation from which sshd will not run the key command gets the block and a line
// that says why.
TEST(SshdConfig, RefusesWhatTheBlockCannotCarryAndWarnsOfAnUnsafeKeyCommand) {
  const std::string prefix = installed::installScratch();
  ASSERT_FALSE(prefix.empty());
  const std::string home = makeTempDir("quazor-home");
  const auto quazor = [&](const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    std::vector<std::string> variables = {"-u", "XDG_STATE_HOME", "-u", "XDG_RUNTIME_DIR", "HOME=" + home};
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::string line = installed::commandLine(prefix + "/" + installed::kCommand, variables);
    for (const std::string& argument : arguments) {
      line += " " + shellQuote(argument);
    }
    return installed::run(line);
  };
  const std::string notAName = "' is not a user name (letters, digits and . _ -, at most 32)\n";
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    int status;
    std::string error;
  } cases[] = {
      {{"--sshd-config"}, {}, 2,
       "quazor: --sshd-config takes the name of the user that runs the arcade; see man quazor-arcade\n"},
      {{"--sshd-config", "quazor", "more"}, {}, 2,
       "quazor: --sshd-config takes the name of the user that runs the arcade; see man quazor-arcade\n"},
      {{"--sshd-config", "root"}, {}, 1,
       "quazor: the arcade's visitors would be root; give it a user of its own (adduser --system quazor)\n"},
      {{"--sshd-config", "quazor*"}, {}, 1, "quazor: 'quazor*" + notAName},
      {{"--sshd-config", "quazor,root"}, {}, 1, "quazor: 'quazor,root" + notAName},
      {{"--sshd-config", "!root"}, {}, 1, "quazor: '!root" + notAName},
      {{"--sshd-config", "-quazor"}, {}, 1, "quazor: '-quazor" + notAName},
      {{"--sshd-config", "quazor\nMatch"}, {}, 1, "quazor: 'quazor?Match" + notAName},
      {{"--sshd-config", std::string(33, 'q')}, {}, 1, "quazor: '" + std::string(33, 'q') + notAName},
      {{"--sshd-config", "quazor"}, {"HOME=relative/home"}, 1,
       "quazor: cannot find a state folder: neither XDG_STATE_HOME nor HOME is an absolute path\n"},
      {{"--sshd-config", "quazor"}, {"XDG_STATE_HOME=/var/lib/my state"}, 1,
       "quazor: the path /var/lib/my state holds a character other than letters, digits and / . _ + -, which "
       "sshd_config cannot carry\n"},
      {{"--sshd-config", "quazor"}, {"XDG_RUNTIME_DIR=/run/%u"}, 1,
       "quazor: the path /run/%u holds a character other than letters, digits and / . _ + -, which sshd_config "
       "cannot carry\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments) + testing::PrintToString(c.environment));
    const Result result = quazor(c.arguments, c.environment);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.error);
  }

  // The scratch prefix lies below /tmp, which everyone may write to.
  const Result printed = quazor({"--sshd-config", "quazor"}, {"XDG_RUNTIME_DIR=/run/quazor-test"});
  EXPECT_EQ(printed.status, 0);
  EXPECT_NE(printed.out.find("\nMatch User quazor\n"), std::string::npos) << printed.out;
  EXPECT_NE(printed.out.find("    AuthorizedKeysCommand " + prefix + "/" + installed::kKeyProgram + " " + prefix + "/" +
                             installed::kCommand + " " + home + "/.local/state /run/quazor-test %f %t %k\n"),
            std::string::npos)
      << printed.out;
  EXPECT_EQ(printed.err, "quazor: sshd will not run the key command: /tmp must belong to root and be writable by no "
                         "one else; install quazor where it is\n");
}

}  // namespace

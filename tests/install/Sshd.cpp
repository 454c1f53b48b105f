#include "Sshd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <thread>
#include <vector>

#include "FreePort.h"
#include "Installed.h"

namespace installed {

int freePort() { return freeLoopbackPort(); }

namespace {

std::string userName() {
  const passwd* entry = getpwuid(geteuid());
  return entry == nullptr ? std::string() : std::string(entry->pw_name);
}

std::string sshdProgram() {
  // sshd wants to be started by its absolute path.
  for (const char* path : {"/usr/sbin/sshd", "/usr/local/sbin/sshd", "/sbin/sshd"}) {
    if (access(path, X_OK) == 0) {
      return path;
    }
  }
  return std::string();
}

// A scratch copy of /etc in which root's login shell is /bin/sh; empty when it cannot be
// made.
std::string etcWithPlainRootShell() {
  const std::string etc = makeTempDir("quazor-sshd-etc");
  if (etc.empty() || run("cp -a /etc/. " + shellQuote(etc)).status != 0) {
    return std::string();
  }
  std::string users;
  for (const std::string& line : linesOf(readFile(etc + "/passwd"))) {
    // name:password:uid:gid:gecos:home:shell
    if (line.rfind("root:x:0:", 0) == 0 && line.rfind(':') != std::string::npos) {
      users += line.substr(0, line.rfind(':') + 1) + "/bin/sh\n";
    } else {
      users += line + "\n";
    }
  }
  std::ofstream(etc + "/passwd", std::ios::trunc) << users;
  return etc;
}

}  // namespace

Sshd::Sshd(const std::string& authorizedKeys) : Sshd(SshdOptions{authorizedKeys, false, "", ""}) {}

Sshd::Sshd(const SshdOptions& options) : options_(options) {
  // A port taken between freePort() and sshd's bind is tried again with another.
  for (int attempt = 0; attempt < 3 && !running(); ++attempt) {
    if (!start()) {
      stop();
    }
  }
}

Sshd::~Sshd() { stop(); }

std::string Sshd::log() const { return readFile(dir_ + "/sshd.log"); }

// As root, sshd needs its empty folder /run/sshd. Where the system has none (no sshd
// service has run), the server gets one of its own: /run in a mount namespace of its
// own is a fresh tmpfs, which nothing outside sees. The scratch /etc is bound in such a
// namespace too.
std::vector<std::string> Sshd::launcher() const {
  struct stat status {};
  const bool ownRun = geteuid() == 0 && stat("/run/sshd", &status) != 0;
  if (!ownRun && options_.etc.empty()) {
    return {};
  }
  std::string script;
  if (!options_.etc.empty()) {
    script += "mount --bind \"$QUAZOR_SSHD_ETC\" /etc && ";
  }
  if (ownRun) {
    script += "mount -t tmpfs -o mode=0755 quazor-sshd /run && mkdir -m 0755 /run/sshd && ";
  }
  return {"env", "QUAZOR_SSHD_ETC=" + options_.etc, "unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
          script + "exec \"$0\" \"$@\""};
}

std::string Sshd::sshdCommand(const std::string& arguments) const {
  std::string line;
  for (const std::string& word : launcher()) {
    line += shellQuote(word) + " ";
  }
  return line + shellQuote(sshdProgram()) + " " + arguments;
}

bool Sshd::start() {
  const std::string program = sshdProgram();
  if (program.empty()) {
    std::cerr << "no sshd: install the package openssh-server\n";
    return false;
  }
  dir_ = makeTempDir("quazor-sshd");
  port_ = freePort();
  if (dir_.empty() || port_ == 0) {
    std::cerr << "no scratch folder or free port for sshd\n";
    return false;
  }
  const Result hostKey = run("ssh-keygen -q -t ed25519 -N '' -C quazor-test-host -f " + shellQuote(dir_ + "/host_key"));
  if (hostKey.status != 0) {
    std::cerr << "ssh-keygen failed: " << hostKey.err;
    return false;
  }
  const bool root = geteuid() == 0;
  // A session as root would start root's own login shell, which reads the machine's
  // start-up files (~/.bashrc) and may print into the guest's terminal whatever they
  // print: the server sees an /etc of its own in which that shell is /bin/sh.
  if (root && options_.etc.empty()) {
    options_.etc = etcWithPlainRootShell();
    if (options_.etc.empty()) {
      std::cerr << "no scratch copy of /etc for sshd\n";
      return false;
    }
  }
  {
    std::ofstream config(dir_ + "/sshd_config");
    config << "ListenAddress 127.0.0.1:" << port_ << "\n"
           << "HostKey " << dir_ << "/host_key\n"
           << "PidFile " << dir_ << "/sshd.pid\n"
           << "AuthorizedKeysFile " << options_.authorizedKeys << "\n"
           << "AuthorizedPrincipalsFile none\n"
           // The scratch folders lie in /tmp, which everyone may write to.
           << "StrictModes no\n"
           << "UsePAM no\n"
           << "PermitRootLogin " << (root ? "forced-commands-only" : "no") << "\n"
           << "PubkeyAuthentication yes\n"
           << "PasswordAuthentication " << (options_.passwords ? "yes" : "no") << "\n"
           << "KbdInteractiveAuthentication " << (options_.passwords ? "yes" : "no") << "\n"
           << "HostbasedAuthentication no\n"
           << "AllowTcpForwarding yes\n"
           << "AllowAgentForwarding yes\n"
           << "AllowStreamLocalForwarding yes\n"
           << "X11Forwarding yes\n"
           << "PermitTTY yes\n"
           << "PermitUserRC yes\n"
           << "Subsystem sftp internal-sftp\n"
           << "PrintMotd no\n"
           << "PrintLastLog no\n"
           << "AcceptEnv LANG LC_*\n"
           << "LogLevel VERBOSE\n"
           << options_.added;
  }
  std::vector<std::string> arguments = launcher();
  for (const std::string& word : {program, std::string("-D"), std::string("-e"), std::string("-f"),
                                  dir_ + "/sshd_config"}) {
    arguments.push_back(word);
  }
  std::vector<char*> argv;
  for (std::string& word : arguments) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  const std::string logPath = dir_ + "/sshd.log";
  const pid_t parent = getpid();

  pid_ = fork();
  if (pid_ < 0) {
    std::cerr << "cannot fork for sshd\n";
    return false;
  }
  if (pid_ == 0) {
    // The server and whatever it starts form a process group of their own, which the
    // test ends as a whole; the server ends too when the test process dies.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) {
      _exit(127);
    }
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0) {
      _exit(127);
    }
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  setpgid(pid_, pid_);

  const std::string listening = "Server listening on 127.0.0.1 port " + std::to_string(port_) + ".";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
  while (std::chrono::steady_clock::now() < deadline) {
    if (log().find(listening) != std::string::npos) {
      return true;
    }
    int exitStatus = 0;
    if (waitpid(pid_, &exitStatus, WNOHANG) == pid_) {
      pid_ = -1;
      std::cerr << "sshd ended before it listened:\n" << log();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::cerr << "sshd did not listen in time:\n" << log();
  return false;
}

void Sshd::stop() {
  if (pid_ <= 0) {
    return;
  }
  kill(-pid_, SIGTERM);
  kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
  int exitStatus = 0;
  while (waitpid(pid_, &exitStatus, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, &exitStatus, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
}

std::string Sshd::ssh(const std::string& key, const std::string& options) const {
  return ssh(key, options, userName());
}

std::string Sshd::ssh(const std::string& key, const std::string& options, const std::string& user) const {
  // ssh takes the first value it is given for an option: the caller's come first.
  return "ssh " + options + " -F /dev/null -o BatchMode=yes -o StrictHostKeyChecking=no -o UserKnownHostsFile=" +
         shellQuote(dir_ + "/known_hosts") +
         " -o GlobalKnownHostsFile=/dev/null -o IdentitiesOnly=yes -o IdentityAgent=none -o LogLevel=ERROR"
         " -o ConnectTimeout=30 -i " +
         shellQuote(key) + " -p " + std::to_string(port_) + " " + shellQuote(user) + "@127.0.0.1";
}

}  // namespace installed

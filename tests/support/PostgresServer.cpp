#include "PostgresServer.h"

#include "FreePort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <glob.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "Program.h"

namespace support {

namespace {

constexpr const char* kServerUser = "postgres";
constexpr const char* kRole = "quazor";

bool asRoot() { return geteuid() == 0; }

// The first line of a program's complaint, for error().
std::string firstLine(const ProgramResult& result) {
  std::string text = result.err.empty() ? result.out : result.err;
  const size_t end = text.find('\n');
  return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

std::string PostgresServer::programs() {
  glob_t found{};
  std::string newest;
  if (glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &found) == 0) {
    // The versions' folders sort as numbers: 9.6, 15, 16.
    std::vector<std::string> paths(found.gl_pathv, found.gl_pathv + found.gl_pathc);
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
      return std::atof(a.c_str() + 20) < std::atof(b.c_str() + 20);
    });
    newest = paths.back().substr(0, paths.back().size() - std::string("/initdb").size());
  }
  globfree(&found);
  return newest;
}

PostgresServer::PostgresServer(bool durable) : durable_(durable), programs_(programs()) {
  if (programs_.empty()) {
    error_ = "the PostgreSQL server is not installed (Debian package postgresql)";
    return;
  }
  if (!create()) {
    return;
  }
  // A port taken between freeLoopbackPort() and the server's bind is tried again with another.
  for (int attempt = 0; attempt < 3 && !running_; ++attempt) {
    port_ = freeLoopbackPort();
    if (port_ != 0 && start()) {
      break;
    }
  }
  if (!running_) {
    return;
  }
  password_ = "pw" + std::to_string(getpid()) + "x" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007);
  running_ = psql("postgres", std::string("CREATE ROLE ") + kRole + " LOGIN PASSWORD '" + password_ + "'") &&
             psql("postgres", std::string("CREATE DATABASE ") + kRole + " OWNER " + kRole);
}

PostgresServer::~PostgresServer() {
  // The keeper stops the server and removes the folder once its pipe closes.
  if (keeperPipe_ >= 0) {
    close(keeperPipe_);
  }
  if (keeper_ > 0) {
    int status = 0;
    while (waitpid(keeper_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

std::string PostgresServer::url() const {
  return std::string("postgresql://") + kRole + ":" + password_ + "@127.0.0.1:" + std::to_string(port_) + "/" + kRole;
}

std::string PostgresServer::urlWithoutPassword() const {
  return std::string("postgresql://") + kRole + "@127.0.0.1:" + std::to_string(port_) + "/" + kRole;
}

bool PostgresServer::runAsServer(const std::vector<std::string>& arguments) {
  std::vector<std::string> command;
  if (asRoot()) {
    command = {"runuser", "-u", kServerUser, "--"};
  }
  command.insert(command.end(), arguments.begin(), arguments.end());
  const ProgramResult result = runProgram(command, folder_);
  if (result.status != 0) {
    error_ = arguments[0] + " failed (" + std::to_string(result.status) + "): " + firstLine(result);
    return false;
  }
  return true;
}

bool PostgresServer::create() {
  char scratch[] = "/tmp/quazor-postgres-XXXXXX";
  if (mkdtemp(scratch) == nullptr) {
    error_ = "no scratch folder for PostgreSQL";
    return false;
  }
  folder_ = scratch;
  if (!startKeeper()) {
    return false;
  }
  if (asRoot()) {
    const passwd* user = getpwnam(kServerUser);
    if (user == nullptr || chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
      error_ = "no user postgres to run the server as (Debian package postgresql)";
      return false;
    }
  }
  return runAsServer({programs_ + "/initdb", "-D", folder_ + "/data", "-U", "postgres", "--auth-local=trust",
                      "--auth-host=scram-sha-256", "-E", "UTF8", "--locale=C", "--no-sync", "--no-instructions"}) &&
         runAsServer({"mkdir", "-m", "700", folder_ + "/socket"});
}

bool PostgresServer::startKeeper() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    error_ = "no pipe for the keeper of PostgreSQL";
    return false;
  }
  std::vector<std::string> stop;
  if (asRoot()) {
    stop = {"runuser", "-u", kServerUser, "--"};
  }
  const std::vector<std::string> pgCtl = {programs_ + "/pg_ctl", "-D", folder_ + "/data", "-m", "immediate", "-w",
                                          "stop"};
  stop.insert(stop.end(), pgCtl.begin(), pgCtl.end());
  std::vector<std::string> arguments = {
      "/bin/sh", "-c", "cat >/dev/null; folder=$1; shift; \"$@\" >/dev/null 2>&1; rm -rf \"$folder\"", "sh", folder_};
  arguments.insert(arguments.end(), stop.begin(), stop.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  keeper_ = fork();
  if (keeper_ == 0) {
    // A session of its own, so that a signal to the test's process group leaves it be.
    setsid();
    dup2(ends[0], STDIN_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(ends[0]);
  if (keeper_ < 0) {
    close(ends[1]);
    error_ = "cannot start the keeper of PostgreSQL";
    return false;
  }
  keeperPipe_ = ends[1];
  return true;
}

bool PostgresServer::start() {
  const std::string options = "-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) + " -k " + folder_ +
                              "/socket" + (durable_ ? "" : " -c fsync=off -c synchronous_commit=off");
  running_ = runAsServer({programs_ + "/pg_ctl", "-D", folder_ + "/data", "-l", folder_ + "/server.log", "-w", "-t",
                          "60", "-o", options, "start"});
  return running_;
}

bool PostgresServer::stop() {
  const bool stopped = runAsServer({programs_ + "/pg_ctl", "-D", folder_ + "/data", "-m", "fast", "-w", "stop"});
  running_ = running_ && !stopped;
  return stopped;
}

bool PostgresServer::sql(const std::string& statements) { return psql(kRole, statements); }

bool PostgresServer::psql(const std::string& database, const std::string& statements) {
  const ProgramResult result =
      runProgram({programs_ + "/psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", folder_ + "/socket", "-p",
                  std::to_string(port_), "-U", "postgres", "-d", database, "-c", statements});
  if (result.status != 0) {
    error_ = "psql failed: " + firstLine(result);
    return false;
  }
  return true;
}

}  // namespace support

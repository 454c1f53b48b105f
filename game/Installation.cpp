/*
 * Tells from the program's own path whether it is installed, and under which prefix, and builds
 * the paths of the files that belong to it from that. ofRunningProgram only finds the path and
 * hands it to ofProgram, which works on the text alone. Once built, an Installation does not
 * change; of its path methods, only command() looks at the disk.
 */
#include "Installation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

bool isFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

Installation Installation::ofProgram(const std::string& program) {
  Installation installation;
  installation.program_ = program;
  const size_t slash = program.rfind('/');
  installation.folder_ = slash == std::string::npos ? std::string(".") : program.substr(0, slash);
  // The leading slash makes the match start at a whole folder name. With libexec/quazor as the
  // program folder, /opt/q/libexec/quazor gives the prefix /opt/q, while /opt/mylibexec/quazor
  // does not count as installed.
  const std::string programDir = std::string("/") + QUAZOR_PROGRAMDIR;
  if (endsWith(installation.folder_, programDir)) {
    installation.installed_ = true;
    installation.prefix_ = installation.folder_.substr(0, installation.folder_.size() - programDir.size());
  }
  return installation;
}

Installation Installation::ofRunningProgram() {
  std::vector<char> path(4096);
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  // readlink adds no terminating zero and does not tell when it cuts a path short, so a result
  // that fills the 4095 bytes offered is treated like a failure.
  if (length <= 0 || static_cast<size_t>(length) >= path.size() - 1) {
    return Installation();
  }
  return ofProgram(std::string(path.data(), static_cast<size_t>(length)));
}

std::string Installation::joinProgram() const { return folder_ + "/quazor-join"; }

std::string Installation::keyProgram() const { return folder_ + "/quazor-keys"; }

std::string Installation::sprites() const {
  return installed_ ? prefix_ + "/" + QUAZOR_DATADIR + "/sprites" : std::string();
}

std::string Installation::command() const {
  if (!installed_) {
    return program_;
  }
  const std::string inBin = prefix_ + "/" + QUAZOR_BINDIR + "/quazor";
  return isFile(inBin) ? inBin : prefix_ + "/" + QUAZOR_GAMESDIR + "/quazor";
}

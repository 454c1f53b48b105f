/*
 * Works out where the state and runtime folders are from the environment, and prepares a folder
 * for use. The functions that return a path touch no file and return an empty string when there is
 * no usable variable. Those that return bool change the disk and, on failure, fill in error with
 * one line. make comes before keepPrivate and linkPictures, which both need the folder to exist.
 */
#include "StateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace stateFolder {

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

std::string linkTarget(const std::string& link) {
  std::vector<char> target(4096);
  // readlink adds no terminating zero, so the string is built from the returned length. A missing
  // file or one that is not a link gives an empty string.
  const ssize_t length = readlink(link.c_str(), target.data(), target.size() - 1);
  return length < 0 ? std::string() : std::string(target.data(), static_cast<size_t>(length));
}

}  // namespace

std::string base() {
  const std::string stateHome = variable("XDG_STATE_HOME");
  if (!stateHome.empty() && stateHome[0] == '/') {
    return stateHome;
  }
  const std::string home = variable("HOME");
  return home.empty() ? std::string() : home + "/.local/state";
}

std::string path() {
  const std::string below = base();
  return below.empty() ? std::string() : below + "/quazor";
}

std::string runtimeFolder() {
  const std::string runtime = variable("XDG_RUNTIME_DIR");
  return !runtime.empty() && runtime[0] == '/' ? runtime + "/quazor" : std::string();
}

bool make(const std::string& folder, std::string& error) {
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  // The outcome is judged by whether a folder is there now, so one that already existed, or that
  // another process made meanwhile, is a success.
  if (!std::filesystem::is_directory(folder, failed)) {
    error = "cannot make the state folder " + folder;
    return false;
  }
  return true;
}

bool keepPrivate(const std::string& folder, std::string& error) {
  struct stat status {};
  // lstat does not follow a link, so a link in the folder's place is refused. chmod runs only when
  // the mode is not exactly 0700.
  if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      ((status.st_mode & 07777) != 0700 && chmod(folder.c_str(), 0700) != 0)) {
    error = "cannot keep the state folder " + folder + " to yourself (chmod 700)";
    return false;
  }
  for (const char* log : {"brimstack.log", "brimstack.log.1"}) {
    const std::string file = folder + "/" + log;
    // Only a plain file of that name: a link would have its target changed.
    if (lstat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 077) != 0) {
      // Takes away the rights of group and others and keeps the owner's: 0644 becomes 0600.
      chmod(file.c_str(), status.st_mode & 0700);
    }
  }
  return true;
}

bool linkPictures(const std::string& folder, const std::string& pictures, std::string& error) {
  const std::string link = folder + "/sprites";
  const auto linked = [&] { return linkTarget(link) == pictures; };
  struct stat status {};
  if (lstat(link.c_str(), &status) == 0) {
    if (S_ISLNK(status.st_mode)) {
      // A link with another target is replaced. The last test reads the link again, in case
      // another process set it right between the two calls.
      if (linked() || (unlink(link.c_str()) == 0 && symlink(pictures.c_str(), link.c_str()) == 0) || linked()) {
        return true;
      }
    } else if (S_ISDIR(status.st_mode)) {
      // A real folder of that name is left as it is and counts as success.
      return true;
    } else {
      error = link + " is in the way of the link to the installed pictures; move it away";
      return false;
    }
  } else if (symlink(pictures.c_str(), link.c_str()) == 0 || linked()) {
    // A second quazor starting at the same moment may have made the link first.
    return true;
  }
  error = "cannot link the installed pictures into " + folder;
  return false;
}

}  // namespace stateFolder

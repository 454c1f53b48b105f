#ifndef QUAZOR_TESTS_FILEINFOLDER_H
#define QUAZOR_TESTS_FILEINFOLDER_H

// A fixture for code that replaces a file in place: the file in a folder of its own below
// the test's working folder, read back byte for byte, its mode, and whatever else lies in
// its folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

class FileInFolder : public testing::Test {
 protected:
  FileInFolder(std::string folder, std::string name) : folder_(std::move(folder)), name_(std::move(name)) {}
  void SetUp() override {
    std::filesystem::create_directories(folder_);
    path_ = std::filesystem::absolute(folder_ + "/" + name_).string();
  }
  // The file's bytes; empty when it cannot be read.
  std::string contents() const { return bytesOf(path_); }
  static std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // The file's permission bits; 0 when it is not there.
  mode_t mode() const {
    struct stat status {};
    return stat(path_.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
  }
  // The names in the file's folder, sorted.
  std::vector<std::string> folder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string folder_;
  std::string name_;
  std::string path_;
};

#endif

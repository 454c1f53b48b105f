#include "KeyLine.h"

#include "PublicKey.h"

namespace keyLine {

namespace {

constexpr size_t kFingerprintCharacters = 43;
constexpr size_t kLongestPath = 1024;
// Far more than the base64 of the largest key OpenSSH makes (RSA of 16384 bits, some
// 2.8 KiB): a longer one is no key.
constexpr size_t kLongestKey = 8192;

bool isBase64Character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Paths are plain, so quotes are not needed for them; they are there all the same, as
// in an invitation, so that the command reads as words for whatever shell the user has.
std::string quoted(const std::string& word) { return "'" + word + "'"; }

}  // namespace

bool isFingerprint(const std::string& text) {
  const std::string prefix = "SHA256:";
  if (text.size() != prefix.size() + kFingerprintCharacters || text.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  for (size_t i = prefix.size(); i < text.size(); ++i) {
    if (!isBase64Character(text[i])) {
      return false;
    }
  }
  return true;
}

bool isPlainPath(const std::string& text) {
  return !text.empty() && text[0] == '/' && text.size() <= kLongestPath &&
         text.find_first_not_of(kPathCharacters) == std::string::npos && text.find("//") == std::string::npos;
}

std::string visitCommand(const std::string& command, const std::string& stateHome, const std::string& runtime,
                         const std::string& fingerprint) {
  // env takes its options before the variables it sets.
  std::string line = "/usr/bin/env ";
  line += runtime == kNoFolder ? std::string("-u XDG_RUNTIME_DIR ") : std::string();
  line += quoted("XDG_STATE_HOME=" + stateHome);
  line += runtime == kNoFolder ? std::string() : " " + quoted("XDG_RUNTIME_DIR=" + runtime);
  return line + " " + quoted(command) + " --visit " + fingerprint;
}

std::string forArguments(const std::vector<std::string>& arguments) {
  if (arguments.size() != 6) {
    return std::string();
  }
  const std::string& command = arguments[0];
  const std::string& stateHome = arguments[1];
  const std::string& runtime = arguments[2];
  const std::string& fingerprint = arguments[3];
  const std::string& type = arguments[4];
  const std::string& key = arguments[5];
  if (!isPlainPath(command) || !isPlainPath(stateHome) || (runtime != kNoFolder && !isPlainPath(runtime)) ||
      !isFingerprint(fingerprint) || !isKeyType(type) || key.size() > kLongestKey) {
    return std::string();
  }
  // The key read as a .pub file's line is: a known type, base64 that decodes whole, and
  // a blob that holds that type.
  PublicKey read;
  if (key.find_first_of(" \t\r\n") != std::string::npos || readPublicKey(type + " " + key, read) != KeyFault::NONE ||
      read.words != 2) {
    return std::string();
  }
  return "restrict,pty,command=\"" + visitCommand(command, stateHome, runtime, fingerprint) + "\" " + type + " " +
         key + "\n";
}

}  // namespace keyLine

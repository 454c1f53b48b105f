/*
 * Checks and folds names and fingerprints by plain character comparison, without changing its
 * arguments or keeping state.
 */
#include "BoardNames.h"

namespace boardNames {

namespace {

constexpr const char* kFingerprintPrefix = "SHA256:";
constexpr size_t kFingerprintDigits = 43;

// Compares ASCII ranges instead of calling isalnum, whose answer depends on the locale; accented
// letters and other bytes beyond ASCII are therefore rejected.
bool isLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

bool valid(const std::string& name) {
  if (name.empty() || name.size() > kLongestName) {
    return false;
  }
  for (const char c : name) {
    if (!isLetterOrDigit(c) && c != '-' && c != '_') {
      return false;
    }
  }
  return true;
}

std::string folded(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

bool validFingerprint(const std::string& fingerprint) {
  const std::string prefix = kFingerprintPrefix;
  // The length must be exactly 7 + 43 = 50, so a fingerprint with base64 padding at its end fails
  // here.
  if (fingerprint.size() != prefix.size() + kFingerprintDigits || fingerprint.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  for (size_t i = prefix.size(); i < fingerprint.size(); ++i) {
    const char c = fingerprint[i];
    if (!isLetterOrDigit(c) && c != '+' && c != '/') {
      return false;
    }
  }
  return true;
}

}  // namespace boardNames

#include "PublicKey.h"

#include <cstdint>
#include <vector>

namespace {

constexpr const char* kKeyTypes[] = {"ssh-ed25519",
                                     "ssh-rsa",
                                     "ecdsa-sha2-nistp256",
                                     "ecdsa-sha2-nistp384",
                                     "ecdsa-sha2-nistp521",
                                     "sk-ssh-ed25519@openssh.com",
                                     "sk-ecdsa-sha2-nistp256@openssh.com"};

constexpr const char* kBase64Characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') {
    return c - 'A';
  }
  if (c >= 'a' && c <= 'z') {
    return c - 'a' + 26;
  }
  if (c >= '0' && c <= '9') {
    return c - '0' + 52;
  }
  return c == '+' ? 62 : c == '/' ? 63 : -1;
}

bool holdsPrivateKey(const std::string& bytes) {
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) {
      end = bytes.size();
    }
    const std::string line = bytes.substr(start, end - start);
    const size_t begin = line.find("-----BEGIN ");
    if ((begin != std::string::npos && line.find("PRIVATE KEY-----", begin + 11) != std::string::npos) ||
        line.rfind("PuTTY-User-Key-File", 0) == 0) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

// The blob of an OpenSSH key starts with its type, as a string of SSH's wire format: a
// length of four bytes, most significant first, and the bytes of the name.
bool blobHoldsType(const std::string& blob, const std::string& type) {
  if (blob.size() < 4) {
    return false;
  }
  uint32_t length = 0;
  for (int i = 0; i < 4; ++i) {
    length = (length << 8) | static_cast<unsigned char>(blob[static_cast<size_t>(i)]);
  }
  // A key holds more than its name.
  return length == type.size() && blob.size() > 4 + length && blob.compare(4, length, type) == 0;
}

}  // namespace

bool isKeyType(const std::string& type) {
  for (const char* known : kKeyTypes) {
    if (type == known) {
      return true;
    }
  }
  return false;
}

bool decodeBase64(const std::string& text, std::string& bytes) {
  bytes.clear();
  if (text.empty() || text.size() % 4 != 0) {
    return false;
  }
  for (size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    int values[4];
    int padding = 0;
    for (size_t i = 0; i < 4; ++i) {
      const char c = text[at + i];
      if (c == '=') {
        // Padding only at the end of the last group, and at most two of it.
        if (!last || i < 2) {
          return false;
        }
        ++padding;
        values[i] = 0;
        continue;
      }
      if (padding > 0) {
        return false;
      }
      values[i] = base64Value(c);
      if (values[i] < 0) {
        return false;
      }
    }
    const uint32_t group = (static_cast<uint32_t>(values[0]) << 18) | (static_cast<uint32_t>(values[1]) << 12) |
                           (static_cast<uint32_t>(values[2]) << 6) | static_cast<uint32_t>(values[3]);
    // The bits that padding stands for are zero in text as an encoder writes it.
    if ((padding == 1 && (group & 0xff) != 0) || (padding == 2 && (group & 0xffff) != 0)) {
      return false;
    }
    bytes += static_cast<char>((group >> 16) & 0xff);
    if (padding < 2) {
      bytes += static_cast<char>((group >> 8) & 0xff);
    }
    if (padding < 1) {
      bytes += static_cast<char>(group & 0xff);
    }
  }
  return true;
}

KeyFault readPublicKey(const std::string& bytes, PublicKey& key) {
  key = PublicKey();
  if (holdsPrivateKey(bytes)) {
    return KeyFault::PRIVATE_KEY;
  }
  // One line, with or without its line feed, and no control character on it: a tab or
  // a carriage return would be part of what reaches the keys file.
  std::string line = bytes;
  if (!line.empty() && line.back() == '\n') {
    line.pop_back();
  }
  if (line.empty()) {
    return KeyFault::NOT_ONE_LINE;
  }
  for (const char c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      return KeyFault::NOT_ONE_LINE;
    }
  }
  std::vector<std::string> words;
  size_t at = line.find_first_not_of(' ');
  while (at != std::string::npos) {
    const size_t end = line.find(' ', at);
    words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? end : line.find_first_not_of(' ', end);
  }
  key.words = words.size();
  key.type = words.size() > 0 ? words[0] : std::string();
  key.blob = words.size() > 1 ? words[1] : std::string();
  key.comment = words.size() > 2 ? words[2] : std::string();
  if (!isKeyType(key.type)) {
    return KeyFault::NO_KEY_TYPE;
  }
  if (key.blob.empty() || key.blob.find_first_not_of(kBase64Characters) != std::string::npos) {
    return KeyFault::NO_KEY;
  }
  std::string decoded;
  if (!decodeBase64(key.blob, decoded) || !blobHoldsType(decoded, key.type)) {
    return KeyFault::INVALID_KEY;
  }
  return KeyFault::NONE;
}

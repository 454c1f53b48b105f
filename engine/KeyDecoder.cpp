#include "KeyDecoder.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace brimstack {

namespace {

// X10 mouse reports: three bytes after the sequence, each offset by 32 (the
// coordinates 1-based).
constexpr std::size_t kX10ReportBytes = 3;
// Report bits that are no button press of their own: motion and the wheel.
constexpr int kMotionBit = 32;
constexpr int kWheelBit = 64;
// The low two bits name the button; 3 is a release in the X10 form.
constexpr int kButtonBits = 3;
constexpr int kX10Release = 3;

// unnamedSequence's answer for a sequence whose end has not come.
constexpr std::size_t kUnfinished = static_cast<std::size_t>(-1);

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes of the UTF-8 character a byte of 0x80 or above starts; 1 for a byte that
// starts none.
std::size_t characterLength(unsigned char lead) {
  if (lead >= 0xC0 && lead < 0xE0) {
    return 2;
  }
  if (lead >= 0xE0 && lead < 0xF0) {
    return 3;
  }
  if (lead >= 0xF0 && lead < 0xF8) {
    return 4;
  }
  return 1;
}

}  // namespace

KeyDecoder::KeyDecoder(std::vector<std::pair<std::string, int>> sequences, int mouseCode, int delayMs, int clickMs)
    : sequences_(std::move(sequences)), mouseCode_(mouseCode), delayMs_(delayMs), clickMs_(clickMs) {
  // No empty sequence can stand for a key.
  sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                  [](const std::pair<std::string, int>& entry) { return entry.first.empty(); }),
                   sequences_.end());
}

void KeyDecoder::feed(const char* bytes, std::size_t length, std::int64_t nowMs) {
  const std::size_t kept = std::min(length, room());
  pending_.append(bytes, kept);
  arrived_.insert(arrived_.end(), kept, nowMs);
}

void KeyDecoder::feedFrom(int fd, std::int64_t nowMs) {
  char bytes[MAX_PENDING];
  // A few reads at most: a terminal that sends without pause is read again next step.
  for (int reads = 0; reads < 4 && room() > 0; ++reads) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0 || (ready.revents & POLLIN) == 0) {
      return;
    }
    const ssize_t got = ::read(fd, bytes, room());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return;
    }
    feed(bytes, static_cast<std::size_t>(got), nowMs);
  }
}

std::vector<KeyDecoder::Key> KeyDecoder::take(int limit, std::int64_t nowMs) {
  std::vector<Key> keys;
  while (!pending_.empty() && static_cast<int>(keys.size()) < limit) {
    const bool old = nowMs - arrived_.front() > delayMs_;
    Key key{0, false, 0, 0};
    std::size_t used = 0;
    const Outcome outcome = next(old, key, used);
    if (outcome == Outcome::WAIT) {
      break;
    }
    used = std::max<std::size_t>(1, std::min(used, pending_.size()));
    pending_.erase(0, used);
    arrived_.erase(arrived_.begin(), arrived_.begin() + static_cast<std::ptrdiff_t>(used));
    if (outcome == Outcome::KEY) {
      keys.push_back(key);
    }
  }
  return keys;
}

KeyDecoder::Outcome KeyDecoder::next(bool old, Key& key, std::size_t& used) {
  const unsigned char lead = static_cast<unsigned char>(pending_[0]);
  if (lead >= 0x80) {
    const std::size_t length = characterLength(lead);
    used = 1;
    while (used < length && used < pending_.size() && isContinuation(static_cast<unsigned char>(pending_[used]))) {
      ++used;
    }
    // The character's last bytes may still be on their way.
    if (used < length && used == pending_.size() && !old) {
      return Outcome::WAIT;
    }
    return Outcome::DROPPED;
  }
  const std::pair<std::string, int>* longest = nullptr;
  bool unfinished = false;
  for (const auto& entry : sequences_) {
    const std::string& sequence = entry.first;
    if (sequence.size() <= pending_.size()) {
      if (pending_.compare(0, sequence.size(), sequence) == 0 &&
          (longest == nullptr || sequence.size() > longest->first.size())) {
        longest = &entry;
      }
    } else if (sequence.compare(0, pending_.size(), pending_) == 0) {
      unfinished = true;
    }
  }
  if (unfinished && !old) {
    return Outcome::WAIT;
  }
  if (longest == nullptr) {
    // A control sequence the table does not name (CTRL + an arrow, a function key of
    // another keyboard) is no key as a whole, not the letters it ends in.
    const std::size_t sequence = unnamedSequence();
    if (sequence == kUnfinished && !old) {
      return Outcome::WAIT;
    }
    if (sequence != kUnfinished && sequence > 0) {
      used = sequence;
      return Outcome::DROPPED;
    }
    key.code = lead;
    used = 1;
    return Outcome::KEY;
  }
  if (longest->second == mouseCode_) {
    return mouseReport(longest->first.size(), old, key, used);
  }
  key.code = longest->second;
  used = longest->first.size();
  return Outcome::KEY;
}

std::size_t KeyDecoder::unnamedSequence() const {
  if (pending_.size() < 2 || pending_[0] != '\x1b') {
    return 0;
  }
  if (pending_[1] == 'O') {
    // SS3 and one final byte.
    if (pending_.size() < 3) {
      return kUnfinished;
    }
    return pending_[2] >= 0x40 && pending_[2] <= 0x7E ? 3 : 0;
  }
  if (pending_[1] != '[') {
    return 0;
  }
  // CSI, parameter bytes, intermediate bytes and one final byte.
  std::size_t i = 2;
  while (i < pending_.size() && pending_[i] >= 0x30 && pending_[i] <= 0x3F) {
    ++i;
  }
  while (i < pending_.size() && pending_[i] >= 0x20 && pending_[i] <= 0x2F) {
    ++i;
  }
  if (i == pending_.size()) {
    return kUnfinished;
  }
  return pending_[i] >= 0x40 && pending_[i] <= 0x7E ? i + 1 : 0;
}

KeyDecoder::Outcome KeyDecoder::mouseReport(std::size_t start, bool old, Key& key, std::size_t& used) {
  const std::int64_t sent = arrived_.front();
  // The SGR form: digits ; digits ; digits, then M for a press or m for a release.
  if (pending_[start - 1] == '<') {
    int fields[3] = {0, 0, 0};
    int field = 0;
    for (std::size_t i = start; i < pending_.size(); ++i) {
      const char c = pending_[i];
      if (c >= '0' && c <= '9') {
        fields[field] = std::min(fields[field] * 10 + (c - '0'), 1 << 20);
      } else if (c == ';' && field < 2) {
        ++field;
      } else if ((c == 'M' || c == 'm') && field == 2) {
        used = i + 1;
        return button(fields[0], c == 'm', fields[1] - 1, fields[2] - 1, sent, key) ? Outcome::KEY
                                                                                     : Outcome::DROPPED;
      } else {
        // Not a report: what came so far is dropped.
        used = i + 1;
        return Outcome::DROPPED;
      }
    }
    used = pending_.size();
    return old ? Outcome::DROPPED : Outcome::WAIT;
  }
  if (pending_.size() < start + kX10ReportBytes) {
    used = pending_.size();
    return old ? Outcome::DROPPED : Outcome::WAIT;
  }
  used = start + kX10ReportBytes;
  const int bits = static_cast<unsigned char>(pending_[start]) - 32;
  const int x = static_cast<unsigned char>(pending_[start + 1]) - 33;
  const int y = static_cast<unsigned char>(pending_[start + 2]) - 33;
  const bool released = (bits & kButtonBits) == kX10Release && (bits & (kMotionBit | kWheelBit)) == 0;
  return button(released ? 0 : bits, released, x, y, sent, key) ? Outcome::KEY : Outcome::DROPPED;
}

bool KeyDecoder::button(int bits, bool released, int x, int y, std::int64_t sentMs, Key& key) {
  if ((bits & (kMotionBit | kWheelBit)) != 0) {
    return false;
  }
  const bool first = (bits & kButtonBits) == 0;
  if (!released) {
    pressed_ = first;
    pressedAt_ = sentMs;
    pressX_ = x;
    pressY_ = y;
    return false;
  }
  const bool click = first && pressed_ && sentMs - pressedAt_ <= clickMs_;
  pressed_ = false;
  if (!click) {
    return false;
  }
  key = Key{mouseCode_, true, pressX_, pressY_};
  return true;
}

}  // namespace brimstack

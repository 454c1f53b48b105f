// Fuzzes the sprite reader: every input is written to a file and read as a sprite.
// Sprite files are the program's one outside input, so whatever a file holds, reading
// it must not crash, must stay within the file, and must not allocate or log far more
// than the file's own size warrants. AddressSanitizer and UndefinedBehaviorSanitizer
// catch the first two; the checks below abort on the others.
//
// The resource manager keeps at most MAX_SPRITES sprites per process and stops reading
// files once its table is full. From then on every input still goes through the line
// readers, called in the loader's order and with the loader's bound on the frame count,
// so the whole run keeps exercising the code that parses the file.
//
// Run it in a scratch directory: it writes the sprite file and brimstack.log there.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <brimstack/Frame.h>
#include <brimstack/LogManager.h>
#include <brimstack/ResourceManager.h>
#include <brimstack/Sprite.h>

using namespace brimstack;

namespace {

constexpr const char* kSpriteFile = "fuzz-sprite.txt";
// Every frame needs at least its end line, "end" and a line feed.
constexpr std::size_t kMinimumFrameBytes = 4;
// The most the log may grow for one file: a fixed allowance for the header lines plus
// so much per byte of file. The busiest input per byte is a run of one-character rows
// (two bytes each, one log line of under 60 bytes each) followed by frames that each
// find the end of the file (one line each, at most one frame per four bytes).
constexpr std::uintmax_t kLogBytesPerFileByte = 64;
constexpr std::uintmax_t kLogBytesFixed = 4096;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "sprite file fuzzer: %s\n", what);
  std::abort();
}

void writeInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream out(kSpriteFile, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    fail("cannot write the sprite file");
  }
}

std::uintmax_t logSize() {
  LogManager::getInstance().flush();
  return std::filesystem::file_size(LOG_FILE_NAME);
}

void checkFrame(const Frame& frame, std::size_t size) {
  if (frame.getFrame().size() > size) {
    fail("a frame holds more characters than the file");
  }
}

void checkStored(const Sprite& sprite, std::size_t size) {
  const int frameCount = sprite.getFrameCount();
  if (frameCount < 0 || static_cast<std::size_t>(frameCount) > size / kMinimumFrameBytes) {
    fail("a sprite holds more frames than the file has room for");
  }
  for (int i = 0; i < frameCount; ++i) {
    checkFrame(sprite.getFrame(i), size);
  }
}

// What loadSprite reads, in its order, without storing anything.
void readThroughLineReaders(std::size_t size) {
  std::ifstream stream(kSpriteFile, std::ios::in | std::ios::binary);
  int lineCount = 1;
  const int frameCount = readLineInt(stream, lineCount, "frames");
  if (frameCount < 0 || static_cast<std::size_t>(frameCount) > size / kMinimumFrameBytes) {
    return;
  }
  const int width = readLineInt(stream, lineCount, "width");
  const int height = width == -1 ? -1 : readLineInt(stream, lineCount, "height");
  if (width == -1 || height == -1 || readLineStr(stream, lineCount, "color").empty()) {
    return;
  }
  for (int i = 0; i < frameCount; ++i) {
    checkFrame(readFrame(stream, lineCount, width, height), size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Opening the log anew empties it, so what it grows by below is this input's alone.
  LogManager::getInstance().startUp(true);
  const std::uintmax_t logBefore = logSize();
  writeInput(data, size);

  ResourceManager& resources = ResourceManager::getInstance();
  const int countBefore = resources.getSpriteCount();
  const std::string label = "fuzz " + std::to_string(countBefore);
  const int result = resources.loadSprite(kSpriteFile, label);
  if (countBefore < MAX_SPRITES) {
    if (result != 0) {
      fail("loadSprite refused a file while the table had room");
    }
  } else {
    if (result != -1 || resources.getSpriteCount() != MAX_SPRITES) {
      fail("a full table took another sprite");
    }
    readThroughLineReaders(size);
  }
  if (logSize() - logBefore > kLogBytesFixed + kLogBytesPerFileByte * size) {
    fail("the log grew far beyond the size of the file");
  }

  const int countAfter = resources.getSpriteCount();
  if (countAfter != countBefore && countAfter != countBefore + 1) {
    fail("one file stored more than one sprite");
  }
  if (countAfter == countBefore + 1) {
    const Sprite* const stored = resources.getSprite(label);
    if (stored == nullptr) {
      fail("the stored sprite is not found by its label");
    }
    checkStored(*stored, size);
  }
  return 0;
}

// How much memory the sprite reader takes for a file. This binary replaces the global
// allocation functions with counting ones, so that a test can see the most heap the
// reader held at any moment while it read a file.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "Harness.h"
#include <brimstack/ResourceManager.h>
#include <brimstack/Sprite.h>

using namespace brimstack;

namespace {

// Every block carries its size in front of it, so that a release knows how much it gives
// back. The header keeps the block aligned for any type.
constexpr std::size_t kHeader = alignof(std::max_align_t);

std::size_t liveBytes = 0;
std::size_t peakBytes = 0;

void* allocate(std::size_t size) {
  void* const block = std::malloc(size + kHeader);
  if (block == nullptr) {
    return nullptr;
  }
  *static_cast<std::size_t*>(block) = size;
  liveBytes += size;
  peakBytes = liveBytes > peakBytes ? liveBytes : peakBytes;
  return static_cast<char*>(block) + kHeader;
}

// The compiler sees through the header arithmetic to the allocation it came from and
// takes free() of it for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void release(void* pointer) {
  if (pointer == nullptr) {
    return;
  }
  void* const block = static_cast<char*>(pointer) - kHeader;
  liveBytes -= *static_cast<std::size_t*>(block);
  std::free(block);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

void* operator new(std::size_t size) {
  void* const pointer = allocate(size);
  if (pointer == nullptr) {
    throw std::bad_alloc();
  }
  return pointer;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { release(pointer); }

namespace {

constexpr const char* kHeaderLines = "width 1\r\nheight 1\r\ncolor red\r\n";

// The most heap loadSprite held above what was in use when it started.
std::size_t peakWhileLoading(const std::string& file, const std::string& label) {
  ResourceManager& resources = ResourceManager::getInstance();
  const std::size_t before = liveBytes;
  peakBytes = liveBytes;
  resources.loadSprite(file, label);
  return peakBytes - before;
}

std::string repeated(const std::string& text, std::size_t times) {
  std::string result;
  result.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) {
    result += text;
  }
  return result;
}

// One-character frames of a 1 x 1 sprite, and a row the reader refuses (an empty line),
// which leaves an empty frame in its place.
const std::string kSmallFrame = "x\r\nend\r\n";
const std::string kRefusedRow = "\n";

struct Shape {
  const char* name;
  std::size_t frames;  // as declared on the first line
  std::string body;    // everything after the header
  // The frames that hold the small frame's row; every other frame is empty.
  bool (*holdsRow)(std::size_t index, std::size_t frames);
};

bool none(std::size_t, std::size_t) { return false; }
bool first(std::size_t index, std::size_t) { return index == 0; }
bool last(std::size_t index, std::size_t frames) { return index == frames - 1; }
bool odd(std::size_t index, std::size_t) { return index % 2 == 1; }
bool every(std::size_t, std::size_t) { return true; }

// A sprite's memory stays within four times its file's size, whatever the file holds.
// A line is read whole, and a string that grows briefly holds its old buffer and a new
// one up to twice the size, so a line as long as the file can take three times its size;
// everything else a frame keeps has to fit in what is left. The files are small (tens of
// kilobytes) but hold thousands of frames, enough for the growth of the sprite's own
// storage to show.
TEST(SpriteMemory, StaysWithinFourTimesTheFileForEveryShapeOfFile) {
  // One frame declared for every four bytes of padding, as many as a file can declare:
  // the count is met by empty frames, refused one by one.
  constexpr std::size_t kPadding = 32 << 10;
  constexpr std::size_t kDeclared = kPadding / 4;
  // Just past a power of two, where storage that doubles has just doubled.
  constexpr std::size_t kMany = (8 << 10) + 1;
  const Shape shapes[] = {
      {"rows that are empty lines", kDeclared, std::string(kPadding, '\n'), none},
      {"one line without a line feed", kDeclared, std::string(kPadding, 'x'), none},
      {"one good frame, then nothing readable", kDeclared, kSmallFrame + std::string(kPadding, '\n'), first},
      {"rows without end lines", kDeclared, std::string(kPadding / 2, 'x') + "\n" + std::string(kPadding / 2, '\n'),
       none},
      {"empty frames in the middle", kMany,
       repeated(kRefusedRow, kMany - 1) + kSmallFrame + std::string(3 * kMany, '\n'), last},
      {"empty and one-character frames taking turns", kMany + 1, repeated(kRefusedRow + kSmallFrame, (kMany + 1) / 2),
       odd},
      {"many one-character frames", kMany, repeated(kSmallFrame, kMany), every},
  };
  harness::setTerminalSize(80, 24);
  ResourceManager::getInstance();
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const std::string content = "frames " + std::to_string(shape.frames) + "\r\n" + kHeaderLines + shape.body;
    harness::writeFile("sprites/shaped.txt", content);
    const std::size_t peak = peakWhileLoading("sprites/shaped.txt", shape.name);
    const Sprite* const sprite = ResourceManager::getInstance().getSprite(shape.name);
    ASSERT_NE(sprite, nullptr);
    EXPECT_LE(peak, 4 * content.size()) << "the file has " << content.size() << " bytes, the sprite took "
                                        << static_cast<double>(peak) / static_cast<double>(content.size())
                                        << " times that";
    ASSERT_EQ(sprite->getFrameCount(), static_cast<int>(shape.frames)) << "every declared frame is there";
    // Nothing of the frames is lost to the compact storage.
    for (std::size_t i = 0; i < shape.frames; ++i) {
      const Frame frame = sprite->getFrame(static_cast<int>(i));
      const bool row = shape.holdsRow(i, shape.frames);
      if (frame.getFrame() != (row ? "x\r" : "") || frame.getWidth() != (row ? 1 : 0) ||
          frame.getHeight() != (row ? 1 : 0)) {
        ADD_FAILURE() << "frame " << i << " is " << frame.getWidth() << " x " << frame.getHeight() << " \""
                      << frame.getFrame() << "\"";
        break;
      }
    }
  }
}

}  // namespace

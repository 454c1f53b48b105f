// How much memory the sprite reader takes for a file. This binary replaces the global
// allocation functions with counting ones, so that a test can see the most heap the
// reader held at any moment while it read a file.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "Harness.h"
#include "ResourceManager.h"
#include "Sprite.h"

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
std::size_t peakWhileLoading(const std::string& file) {
  ResourceManager& resources = ResourceManager::getInstance();
  const std::size_t before = liveBytes;
  peakBytes = liveBytes;
  resources.loadSprite(file, "measured");
  return peakBytes - before;
}

// A header that declares one frame for every four bytes of the file, as many as the file
// could hold, followed by bytes that make few or no frames: the declared count is met
// by empty frames, refused one by one.
TEST(SpriteMemory, FramesDeclaredButNotPresentTakeMemoryInProportionToTheFile) {
  constexpr std::size_t kPadding = 4 << 20;
  const struct {
    const char* name;
    std::string padding;
  } cases[] = {
      {"rows that are empty lines", std::string(kPadding, '\n')},
      {"one line without a line feed", std::string(kPadding, 'x')},
      {"one good frame, then nothing readable", "x\r\nend\r\n" + std::string(kPadding, '\n')},
      {"rows without end lines", std::string(kPadding / 2, 'x') + "\n" + std::string(kPadding / 2, '\n')},
  };
  harness::setTerminalSize(80, 24);
  ResourceManager::getInstance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t frames = kPadding / 4;
    const std::string content = "frames " + std::to_string(frames) + "\r\n" + kHeaderLines + c.padding;
    harness::writeFile("sprites/padded.txt", content);
    const std::size_t peak = peakWhileLoading("sprites/padded.txt");
    const Sprite* const sprite = ResourceManager::getInstance().getSprite("measured");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getFrameCount(), static_cast<int>(frames)) << "every declared frame is there, empty or not";
    // A line is read whole, and a string that grows briefly holds its old buffer and a
    // new one up to twice the size: a line as long as the file can take three times its
    // size. Frames declared but not present take nothing beyond that.
    EXPECT_LE(peak, 4 * content.size()) << "the file has " << content.size() << " bytes";
  }
}

}  // namespace

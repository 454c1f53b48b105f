// Sprite files are the program's one outside input. Every file of the hostile corpus
// (tests/fixtures/hostile-sprites, also the seed of the sprite-file fuzzer) is loaded
// here: none may crash the reader, read out of bounds (the sanitizer build), hang it
// (the test timeout), or make it allocate or log far more than the file's size warrants,
// and drawing whatever was stored must change no cell beyond the frame's own.

#include <curses.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <brimstack/Frame.h>
#include <brimstack/GraphicsManager.h>
#include "Harness.h"
#include <brimstack/LogManager.h>
#include <brimstack/Object.h>
#include <brimstack/ResourceManager.h>
#include <brimstack/Sprite.h>
#include <brimstack/WorldManager.h>

using namespace brimstack;

namespace {

namespace fs = std::filesystem;

// The most a file may add to the log: a fixed allowance for the header lines, plus so
// much per byte of file. One log line per row read (a row takes at least two bytes and
// logs under 60) and per frame (a frame needs at least four bytes) fits well within it.
constexpr std::uintmax_t kLogBytesPerFileByte = 64;
constexpr std::uintmax_t kLogBytesFixed = 4096;
// Every frame needs at least its end line, "end" and a line feed.
constexpr std::uintmax_t kMinimumFrameBytes = 4;

fs::path corpusDir() { return fs::path(harness::sourceDir()) / "tests" / "fixtures" / "hostile-sprites"; }

std::vector<std::string> corpusFiles() {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpusDir(), error)) {
    if (entry.is_regular_file()) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::uintmax_t logSize() {
  LogManager::getInstance().flush();
  return fs::file_size(LOG_FILE_NAME);
}

// A plain object that shows a given sprite.
class Showcase : public Object {
 public:
  explicit Showcase(Sprite* sprite) {
    setSprite(sprite, true);
    setPosition(Position(40, 12));
    setSpriteSlowDown(0);  // stays on the frame the test picks
  }
};

// What the back buffer holds before a frame is drawn: a letter that changes from cell
// to cell, so that a character drawn in the wrong place shows up as well.
char background(int x, int y) { return static_cast<char>('a' + (x + 2 * y) % 26); }

std::vector<std::string> paintBackground() {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  WINDOW* const buffer = graphics.getBuffer();
  std::vector<std::string> rows;
  for (int y = 0; y < getmaxy(buffer); ++y) {
    std::string row;
    for (int x = 0; x < getmaxx(buffer); ++x) {
      row += background(x, y);
      graphics.drawCh(Position(x, y), background(x, y), 0);
    }
    rows.push_back(row);
  }
  return rows;
}

// The buffer as it must be after the frame was drawn at the showcase's place over the
// background: each character of the frame on its own cell (rows of width + 1
// characters), a control byte or a byte above 127 as '?', a carriage return leaving
// its cell alone, and every other cell as it was.
std::vector<std::string> expectedAfterDrawing(std::vector<std::string> rows, const Frame& frame, Position at) {
  const long long width = frame.getWidth();
  const long long rowLength = width + 1;
  const long long xOffset = width / 2;
  const long long yOffset = frame.getHeight() / 2;
  const std::string characters = frame.getFrame();
  for (size_t k = 0; k < characters.size(); ++k) {
    const long long x = at.getX() + static_cast<long long>(k) % rowLength + 1 - xOffset;
    const long long y = at.getY() + static_cast<long long>(k) / rowLength - yOffset;
    if (y < 0 || y >= static_cast<long long>(rows.size()) || x < 0 ||
        x >= static_cast<long long>(rows[static_cast<size_t>(y)].size())) {
      continue;
    }
    const unsigned char byte = static_cast<unsigned char>(characters[k]);
    if (byte == '\r') {
      continue;
    }
    rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = (byte >= ' ' && byte < 127) ? static_cast<char>(byte) : '?';
  }
  return rows;
}

// Draws every frame of the sprite, one at a time, over a painted back buffer. A frame
// too small to draw leaves the buffer as it was; any other frame changes exactly the
// cells of its own characters, whatever bytes they are.
void drawEveryFrame(Sprite* sprite) {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  auto* const showcase = new Showcase(sprite);  // the world owns it
  for (int index = 0; index < sprite->getFrameCount(); ++index) {
    SCOPED_TRACE("frame " + std::to_string(index));
    const Frame frame = sprite->getFrame(index);
    const std::vector<std::string> before = paintBackground();
    showcase->setSpriteIndex(index);
    showcase->draw();
    if (frame.getWidth() < 1 || frame.getHeight() < 1) {
      EXPECT_EQ(harness::bufferRows(), before);
      EXPECT_EQ(harness::logLines().back(),
                harness::logLine("GraphicsManager::drawFrame()", "width or height was zero"));
    } else {
      EXPECT_EQ(harness::bufferRows(), expectedAfterDrawing(before, frame, showcase->getPosition()));
    }
  }
  WorldManager::getInstance().draw();
  graphics.swapBuffers();
  WorldManager::getInstance().markForDelete(showcase);
  WorldManager::getInstance().update();
}

// Loads one file and checks what it cost; the stored sprite, if any, or null.
Sprite* loadAndMeasure(const fs::path& file, const std::string& label) {
  ResourceManager& resources = ResourceManager::getInstance();
  const std::uintmax_t size = fs::file_size(file);
  const int countBefore = resources.getSpriteCount();
  const std::uintmax_t logBefore = logSize();

  EXPECT_EQ(resources.loadSprite(file.string(), label), 0);
  const std::uintmax_t logged = logSize() - logBefore;
  EXPECT_LE(logged, kLogBytesFixed + kLogBytesPerFileByte * size) << "the file has " << size << " bytes";

  const int stored = resources.getSpriteCount() - countBefore;
  EXPECT_TRUE(stored == 0 || stored == 1) << stored;
  if (stored != 1) {
    return nullptr;
  }
  Sprite* const sprite = resources.getSprite(label);
  EXPECT_NE(sprite, nullptr);
  if (sprite == nullptr) {
    return nullptr;
  }
  EXPECT_LE(static_cast<std::uintmax_t>(sprite->getFrameCount()), size / kMinimumFrameBytes);
  for (int index = 0; index < sprite->getFrameCount(); ++index) {
    EXPECT_LE(sprite->getFrame(index).getFrame().size(), size) << "frame " << index;
  }
  return sprite;
}

class HostileSprite : public testing::TestWithParam<std::string> {};

TEST_P(HostileSprite, LoadsWithinItsSizeAndDrawsHarmlessly) {
  GraphicsManager::getInstance();
  Sprite* const sprite = loadAndMeasure(corpusDir() / GetParam(), "hostile");
  if (sprite != nullptr) {
    drawEveryFrame(sprite);
  }
}

std::string testName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& ch : name) {
    ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, HostileSprite, testing::ValuesIn(corpusFiles()), testName);

TEST(HostileSprites, CorpusIsThere) {
  // An empty or missing folder would quietly instantiate no case above.
  EXPECT_GE(corpusFiles().size(), 30u) << corpusDir();
}

TEST(HostileSprites, WholeCorpusInOneRunThenOneWorldStepDrawsEverySprite) {
  GraphicsManager& graphics = GraphicsManager::getInstance();
  std::vector<Sprite*> stored;
  for (const std::string& name : corpusFiles()) {
    SCOPED_TRACE(name);
    if (Sprite* const sprite = loadAndMeasure(corpusDir() / name, name)) {
      stored.push_back(sprite);
    }
  }
  EXPECT_GE(stored.size(), 20u) << "most of the corpus is stored, with whatever it holds";
  for (Sprite* sprite : stored) {
    auto* const showcase = new Showcase(sprite);
    showcase->setSpriteSlowDown(1);
    // The last frame, so that the next draw wraps around to the first.
    showcase->setSpriteIndex(std::max(0, sprite->getFrameCount() - 1));
  }
  for (int step = 0; step < 3; ++step) {
    WorldManager::getInstance().draw();
    graphics.swapBuffers();
  }
}

TEST(HostileSprites, DirectoryInPlaceOfTheFileCannotBeOpened) {
  fs::create_directories("sprites/hostile.txt/inside");
  ResourceManager& resources = ResourceManager::getInstance();
  EXPECT_EQ(resources.loadSprite("sprites/hostile.txt", "hostile"), 0);
  EXPECT_EQ(harness::logLines().back(), harness::logLine("ResourcceManager::loadSprite()", "file cannot be opened"));
  EXPECT_EQ(resources.getSpriteCount(), 0);
  EXPECT_EQ(resources.getSprite("hostile"), nullptr);
}

}  // namespace

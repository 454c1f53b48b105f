/*
 * Parses line-based sprite files into Sprite objects and keeps them in a fixed table searched by
 * label. loadSprite reads the headers in a fixed order (frames, width, height, color), then calls
 * readFrame once per frame. The helpers share one stream and one line counter, so each call
 * continues where the previous one stopped. If the frame count is refused, nothing is stored; a
 * header refused after that still leaves a labelled sprite in the table, without frames.
 */
#include "ResourceManager.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "LogManager.h"
#include "Sprite.h"

namespace brimstack {

namespace {

// The shortest line that can close a frame: "end" and its line feed.
constexpr long long kMinimumFrameBytes = 4;

struct ColorName {
  const char* name;
  int color;
};

constexpr ColorName kColorNames[] = {
    {"blue", 4}, {"red", 1}, {"green", 2}, {"yellow", 3}, {"magenta", 5}, {"cyan", 6}, {"white", 7},
};

// With a start position of 0, rfind can match only at the front, so the rest of the text is not
// searched.
bool beginsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// lineCount names the line about to be read, so callers that report a line save the number before
// calling.
void readLine(std::ifstream& stream, int& lineCount, std::string& line) {
  std::getline(stream, line);
  ++lineCount;
}

bool atEndOrFailed(const std::ifstream& stream) { return stream.eof() || !stream.good(); }

// The value of a header line: the text after the tag and one separator character.
std::string headerValue(const std::string& line, const char* tag) {
  // The separator may be any character: for "width 12" start is 6 and the value is "12", while a
  // bare "width" gives an empty value.
  const size_t start = std::char_traits<char>::length(tag) + 1;
  return line.size() > start ? line.substr(start) : std::string();
}

// Leading blanks, an optional sign, then digits up to the first non-digit; no digits
// read as 0. Values beyond the int range saturate.
int parseNumber(const std::string& value) {
  // strtoll itself stops at the long long limits, so even an overlong number reaches the clamps
  // below: 99999999999 gives INT_MAX.
  const long long number = std::strtoll(value.c_str(), nullptr, 10);
  if (number < INT_MIN) {
    return INT_MIN;
  }
  if (number > INT_MAX) {
    return INT_MAX;
  }
  return static_cast<int>(number);
}

int colorFromName(const std::string& value, int fallback) {
  for (const ColorName& entry : kColorNames) {
    // Only the start has to match, so "red" followed by a carriage return, which the binary stream
    // keeps, still gives 1. Case matters: "Red" gets the fallback.
    if (beginsWith(value, entry.name)) {
      return entry.color;
    }
  }
  return fallback;
}

// Bytes from the current read position to the end of the file.
long long bytesLeft(std::ifstream& stream, long long fileSize) {
  // tellg gives -1 on a failed stream; that counts as nothing left, so a frame count above 0 is
  // then refused.
  const std::streamoff position = stream.tellg();
  return position < 0 ? 0 : fileSize - position;
}

}  // namespace

ResourceManager& ResourceManager::getInstance() {
  static ResourceManager instance;
  return instance;
}

ResourceManager::ResourceManager() {
  LogManager::getInstance().log("ResourceManager::CONS()", "STARTING RESOURCE MANAGER");
  spriteCount_ = 0;
  startUp();
}

ResourceManager::~ResourceManager() { ResourceManager::shutDown(); }

int ResourceManager::startUp() {
  setStarted(true);
  return 0;
}

int ResourceManager::shutDown() { return 0; }

int ResourceManager::loadSprite(std::string fileName, std::string label) {
  LogManager& log = LogManager::getInstance();
  log.log("ResourceManager::loadSprite()", "Loading sprite %s", fileName.c_str());
  if (spriteCount_ >= MAX_SPRITES) {
    return -1;
  }
  // Only regular files are read: a directory, a device or a pipe under a sprite's name
  // could never end or never start.
  std::error_code error;
  const bool regular = std::filesystem::is_regular_file(fileName, error);
  // The size is asked only of a regular file, and a failure here sets error, which keeps the
  // stream closed below.
  const long long fileSize = regular ? static_cast<long long>(std::filesystem::file_size(fileName, error)) : 0;
  std::ifstream stream;
  if (regular && !error) {
    // Binary mode keeps stream positions in plain bytes, comparable with fileSize.
    stream.open(fileName, std::ios::in | std::ios::binary);
  }
  if (!stream.is_open()) {
    log.log("ResourcceManager::loadSprite()", "file cannot be opened");
    return 0;
  }
  int lineCount = 1;
  const int frameCount = readLineInt(stream, lineCount, "frames");
  // Covers a missing line, a wrong tag and a count written as -1.
  if (frameCount == -1) {
    return 0;
  }
  // Every frame needs at least its end line, so a count the rest of the file cannot
  // hold is refused before anything is allocated for it.
  if (frameCount < 0 || static_cast<long long>(frameCount) * kMinimumFrameBytes > bytesLeft(stream, fileSize)) {
    // With 30 bytes left, 10 frames are refused because they need at least 40. The product is
    // taken in long long, since a count near INT_MAX would overflow int.
    log.log("ResourceManager::loadSprite()", "frame count %i does not fit in the file", frameCount);
    return 0;
  }
  auto sprite = std::make_unique<Sprite>(frameCount);
  const int width = readLineInt(stream, lineCount, "width");
  // A refused width leaves the height line unread, and -1 for either one skips the size, the color
  // and the frames.
  const int height = width == -1 ? -1 : readLineInt(stream, lineCount, "height");
  if (width != -1 && height != -1) {
    sprite->setWidth(width);
    sprite->setHeight(height);
    log.log("ResourceManager::loadSprite()", "the loaded width was %i", sprite->getWidth());
    const std::string color = readLineStr(stream, lineCount, "color");
    if (!color.empty()) {
      // An unknown name keeps the color the sprite was constructed with.
      sprite->setColor(colorFromName(color, sprite->getColor()));
      for (int i = 0; i < frameCount; ++i) {
        sprite->addFrame(readFrame(stream, lineCount, width, height));
      }
    }
  }
  sprite->setLabel(label);
  // The capacity check at the top keeps this index inside the table, and the count grows only
  // after the slot is filled.
  sprites_[spriteCount_] = std::move(sprite);
  ++spriteCount_;
  return 0;
}

Sprite* ResourceManager::getSprite(std::string label) const {
  LogManager& log = LogManager::getInstance();
  log.log("ResourceManager::getSprite()", "starting spritecount = %i", spriteCount_);
  for (int i = 0; i < spriteCount_; ++i) {
    if (!sprites_[i]) {
      log.log("ResourceManager::getSprite()", "%i is null", i);
      continue;
    }
    const std::string spriteLabel = sprites_[i]->getLabel();
    log.log("ResourceManager::getSprite()", "sprite label %s", spriteLabel.c_str());
    if (spriteLabel == label) {
      log.log("ResourceManager:;getSprite()", "found match");
      // The table keeps ownership, and a filled slot is not replaced, so the pointer stays valid
      // as long as the manager lives.
      return sprites_[i].get();
    }
  }
  return nullptr;
}

void ResourceManager::unloadSprite(std::string) {}

namespace {

// Shared by the two header readers: the value of the line, or false when refused.
bool readHeader(std::ifstream& stream, int& lineCount, const char* tag, const char* caller, std::string& value) {
  LogManager& log = LogManager::getInstance();
  if (atEndOrFailed(stream)) {
    log.log(caller, "incorrect tag %s, on line %i", tag, lineCount);
    return false;
  }
  std::string line;
  // Saved before readLine advances the counter, so the log names the refused line and not the one
  // after it.
  const int number = lineCount;
  readLine(stream, lineCount, line);
  if (!beginsWith(line, tag)) {
    log.log(caller, "incorrect tag %s, on line %i", tag, number);
    return false;
  }
  value = headerValue(line, tag);
  return true;
}

}  // namespace

int readLineInt(std::ifstream& stream, int& lineCount, const char* tag) {
  std::string value;
  if (!readHeader(stream, lineCount, tag, "ResourceManager::readLineInt()", value)) {
    // A value written as -1 looks the same to the caller as a refused line; a tag without digits
    // after it gives 0 instead.
    return -1;
  }
  return parseNumber(value);
}

std::string readLineStr(std::ifstream& stream, int& lineCount, const char* tag) {
  std::string value;
  if (!readHeader(stream, lineCount, tag, "ResourceManager::readLineStr()", value)) {
    // A tag with no text after it also yields an empty string, so loadSprite treats a blank color
    // like a missing one.
    return std::string();
  }
  return value;
}

Frame readFrame(std::ifstream& stream, int& lineCount, int width, int height) {
  LogManager& log = LogManager::getInstance();
  const char* const caller = "ResourceManager::readFrame()";
  // Widened before the addition because width may be INT_MAX. For a width of 5, rows of 1 to 6
  // characters pass, while an empty row or one of 7 is refused.
  const long long longestRow = static_cast<long long>(width) + 1;
  std::string characters;
  std::string line;
  for (int row = 0; row < height; ++row) {
    // Tested before each row, so a height far larger than the file ends at the last line instead
    // of looping on.
    if (atEndOrFailed(stream)) {
      log.log(caller, "cannot open %i", lineCount);
      return Frame();
    }
    const int number = lineCount;
    readLine(stream, lineCount, line);
    if (line.empty() || static_cast<long long>(line.size()) > longestRow) {
      log.log(caller, "incorrect width on line %i", number);
      return Frame();
    }
    characters += line;
    log.log(caller, "frame read%s", line.c_str());
  }
  if (atEndOrFailed(stream)) {
    log.log(caller, "cannot open %i", lineCount);
    return Frame();
  }
  // The end-of-file test comes before this read, so a final "end" without a line feed is still
  // accepted.
  readLine(stream, lineCount, line);
  if (!beginsWith(line, "end")) {
    log.log(caller, "no end at %s", line.c_str());
    return Frame();
  }
  log.log(caller, "sucessfully loaded a frame");
  return Frame(width, height, characters);
}

}  // namespace brimstack

#ifndef BRIMSTACK_RESOURCEMANAGER_H
#define BRIMSTACK_RESOURCEMANAGER_H

#include <fstream>
#include <memory>
#include <string>

#include "Frame.h"
#include "Manager.h"

namespace brimstack {

class Sprite;

/// The most sprites the resource manager keeps.
inline constexpr int MAX_SPRITES = 100;

/// Reads sprite files and hands the sprites out by label; it keeps up to MAX_SPRITES of
/// them for the life of the program. Sprite files are the program's one outside input:
/// whatever a file holds, reading it stays within the file's own size and never fails
/// towards the caller beyond a log line and an empty or missing sprite.
class ResourceManager : public Manager {
 public:
  /// The one resource manager, created at the first call.
  static ResourceManager& getInstance();

  int startUp() override;
  int shutDown() override;

  /// -1 when the table is full; 0 otherwise, also when nothing could be stored.
  int loadSprite(std::string fileName, std::string label);
  /// The first sprite loaded with exactly this label, or null.
  Sprite* getSprite(std::string label) const;
  /// Sprites are never removed; this does nothing.
  void unloadSprite(std::string label);
  /// The sprites loaded so far.
  int getSpriteCount() const { return spriteCount_; }

 private:
  ResourceManager();
  ~ResourceManager() override;

  std::unique_ptr<Sprite> sprites_[MAX_SPRITES];
  int spriteCount_ = 0;
};

/// Reads a header line "<tag><separator><number>"; -1 when the line is refused.
int readLineInt(std::ifstream& stream, int& lineCount, const char* tag);
/// Reads a header line "<tag><separator><text>"; empty when the line is refused.
std::string readLineStr(std::ifstream& stream, int& lineCount, const char* tag);
/// Reads height rows and an end line; an empty frame when any of them is refused.
Frame readFrame(std::ifstream& stream, int& lineCount, int width, int height);

}  // namespace brimstack

#endif

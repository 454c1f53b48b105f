/*
 * Walks a fixed table of label and file name pairs and hands each file found on disk to the
 * ResourceManager singleton.
 */
#include "Sprites.h"

#include <filesystem>
#include <string>

#include <brimstack/ResourceManager.h>

using namespace brimstack;

namespace bench {

void loadSprites() {
  struct SpriteFile {
    const char* label;
    const char* file;
  };
  const SpriteFile sprites[] = {
      {"whiteBike", "spr-bike-white.txt"},   {"blueBike", "spr-bike-blue.txt"}, {"greenBike", "spr-bike-green.txt"},
      {"redBike", "spr-bike-red.txt"},       {"yellowBike", "spr-bike-yellow.txt"}, {"title", "spr-quazor.txt"},
  };
  // The terminals benchmark changes into a temporary directory before it loads the sprites, so a
  // bare relative path would find none.
  const std::string folder = std::string(QUAZOR_SOURCE_DIR) + "/sprites/";
  for (const SpriteFile& sprite : sprites) {
    if (std::filesystem::exists(folder + sprite.file)) {
      ResourceManager::getInstance().loadSprite(folder + sprite.file, sprite.label);
    }
  }
}

}  // namespace bench

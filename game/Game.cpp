// Program entry: brings the engine up, loads the sprites, creates the match controller
// and hands control to the game loop, which runs until the process is interrupted.

#include <cstdio>
#include <cstdlib>

#include <brimstack/Box.h>
#include <brimstack/GameManager.h>
#include <brimstack/GraphicsManager.h>
#include <brimstack/LogManager.h>
#include "MenuControl.h"
#include <brimstack/ResourceManager.h>
#include <brimstack/WorldManager.h>

using namespace brimstack;

namespace {

struct SpriteFile {
  const char* label;
  const char* file;
};

constexpr SpriteFile kSprites[] = {
    {"whiteBike", "sprites/spr-bike-white.txt"},   {"blueBike", "sprites/spr-bike-blue.txt"},
    {"greenBike", "sprites/spr-bike-green.txt"},   {"redBike", "sprites/spr-bike-red.txt"},
    {"yellowBike", "sprites/spr-bike-yellow.txt"}, {"title", "sprites/spr-quazor.txt"},
};

}  // namespace

void loadResources() {
  ResourceManager& resources = ResourceManager::getInstance();
  for (const SpriteFile& sprite : kSprites) {
    resources.loadSprite(sprite.file, sprite.label);
  }
}

int main() {
  // Curses would end the process with a terse message of its own; checking first lets
  // the game say what to do before it has changed anything.
  if (!GraphicsManager::terminalIsKnown()) {
    std::fprintf(stderr, "quazor: unknown terminal type \"%s\"; set TERM to your terminal (for example xterm-256color)\n",
                 std::getenv("TERM") == nullptr ? "" : std::getenv("TERM"));
    return 1;
  }
  // A type such as "dumb" is known but cannot place text: the game would start blank.
  if (!GraphicsManager::terminalIsUsable()) {
    std::fprintf(stderr, "quazor: terminal type \"%s\" %s; set TERM to your terminal (for example xterm-256color)\n",
                 std::getenv("TERM"), GraphicsManager::terminalFault(std::getenv("TERM")));
    return 1;
  }
  Manager& game = GameManager::getInstance();
  LogManager::getInstance();
  loadResources();
  GraphicsManager& graphics = GraphicsManager::getInstance();
  const Box boundary(Position(0, 0), graphics.getHorizontal(), graphics.getVertical());
  const Box view(Position(0, 0), graphics.getHorizontal(), graphics.getVertical());
  WorldManager& world = WorldManager::getInstance();
  world.setBoundry(boundary);
  world.setView(view);
  // The controller lives in the world like every game object; the world deletes it.
  new MenuControl;
  game.startUp();
  std::printf("Success\n");
  return 0;
}

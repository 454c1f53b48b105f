// Gemfield: walk a field much larger than the terminal, gather its gems, and keep out of
// the rocks. The arrow keys (or w, a, s, d) walk a cell per press, a click sends the
// miner to the clicked cell, and q ends the game.
//
// The program reads sprites/ and writes brimstack.log in its working directory.

#include <cstdio>
#include <cstdlib>

#include "Engine.h"
#include "Field.h"
#include "Miner.h"

namespace gemfield {

namespace {

// The miner needs its sprite, in the shape its box is made for.
bool minerSpriteUsable(const Sprite* sprite) {
  return sprite != nullptr && sprite->getFrameCount() > 0 && sprite->getWidth() == MINER_WIDTH &&
         sprite->getHeight() == MINER_HEIGHT;
}

int play() {
  // Curses would end the process with a terse message of its own on an unknown
  // terminal; checking first leaves the terminal as it is and says what to do.
  if (!GraphicsManager::terminalIsKnown()) {
    const char* const term = std::getenv("TERM");
    std::fprintf(stderr, "gemfield: unknown terminal type \"%s\"; set TERM to your terminal\n",
                 term == nullptr ? "" : term);
    return 1;
  }
  // The game manager comes first: it brings up the log, which then outlives every other
  // manager.
  GameManager& game = GameManager::getInstance();
  ResourceManager& resources = ResourceManager::getInstance();
  resources.loadSprite(MINER_SPRITE_FILE, MINER_SPRITE);
  if (!minerSpriteUsable(resources.getSprite(MINER_SPRITE))) {
    LogManager::getInstance().log("gemfield::play()", "no usable sprite in %s", MINER_SPRITE_FILE);
    std::fprintf(stderr,
                 "gemfield: no miner of %i x %i cells in %s; run gemfield in the folder that holds its sprites/\n",
                 MINER_WIDTH, MINER_HEIGHT, MINER_SPRITE_FILE);
    return 1;
  }
  // Creating the graphics manager starts curses.
  GraphicsManager& graphics = GraphicsManager::getInstance();
  WorldManager& world = WorldManager::getInstance();
  world.setBoundry(fieldBox());
  world.setView(Box(Position(0, 0), graphics.getHorizontal(), graphics.getVertical()));
  // Game objects live on the heap and belong to the world, which deletes them.
  new Field;
  new Miner(Position(START_X, START_Y));
  // Runs the game loop until q sets game over.
  game.startUp();
  return 0;
}

}  // namespace

}  // namespace gemfield

int main() { return gemfield::play(); }

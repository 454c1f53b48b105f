// Long play in the largest arena. On 99 x 50 (4950 cells, the most the game accepts) the
// two computer bikes ride with endless walls until one of them is boxed in, so the world
// holds more and more objects for the whole match. A bike always starts inside the
// closed border, and the border and everything inside it are fewer objects than the
// world's capacity of 5000: the world never fills. The match must end by itself, every
// piece must go with it, and the game must go on from the game-over screen.
//
// The game runs in this process on the test's terminal, with the sprites the game
// loads, and its loop is stepped here as GameManager::run steps it but without the
// sleep between steps: nothing in the match waits for a player, so it plays out as it
// would on the clock, in a fraction of the time.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <brimstack/ResourceManager.h>
#include "../game/MatchControl.h"

namespace {

// The computer bikes steer by the unseeded random(), so the match plays out the same
// way every time: about a thousand steps. A match that never ends fails at this many.
constexpr int kMostSteps = 20000;
// Steps on the game-over screen before the key that leaves it.
constexpr int kGameOverSteps = 100;

struct SpriteFile {
  const char* label;
  const char* file;
};
// The game's own sprites, under the labels it loads them with.
constexpr SpriteFile kSprites[] = {
    {"whiteBike", "spr-bike-white.txt"},   {"blueBike", "spr-bike-blue.txt"}, {"greenBike", "spr-bike-green.txt"},
    {"redBike", "spr-bike-red.txt"},       {"yellowBike", "spr-bike-yellow.txt"}, {"title", "spr-quazor.txt"},
};

class LongPlay : public MatchControl {
 protected:
  // One step of the game loop in GameManager::run's order (step event, the keys
  // waiting, update, draw), without its sleep; the back buffer is blanked first, so
  // that it holds what the step showed.
  void loopStep() {
    GraphicsManager::getInstance().swapBuffers();
    EventStep event;
    GameManager::getInstance().onEvent(&event);
    InputManager::getInstance().getInput();
    world().update();
    most_ = std::max(most_, world().getAllObjects().getCount());
    world().draw();
  }
  // Steps until the controller is no longer in the state, at most steps times; false
  // when it still is.
  bool stepWhile(State during, int steps) {
    for (int i = 0; i < steps && state() == during; ++i) {
      loopStep();
    }
    return state() != during;
  }
  static bool onScreen(const std::string& text) {
    for (const std::string& row : harness::bufferRows()) {
      if (row.find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  // The most objects the world held after an update.
  int most_ = 0;
};

TEST_F(LongPlay, EndlessWallsInTheLargestArenaNeverFillTheWorldAndTheMatchEndsByItself) {
  ResourceManager& resources = ResourceManager::getInstance();
  for (const SpriteFile& sprite : kSprites) {
    ASSERT_EQ(resources.loadSprite(harness::sourceDir() + "/sprites/" + sprite.file, sprite.label), 0) << sprite.file;
  }
  start(99, 50);
  reach(MENU);
  // The wall length starts at 50: fifty presses of the down arrow make walls endless.
  play(std::vector<int>(50, kDown));
  play({'1', '2', '3', '4'});
  play({kSpace});
  ASSERT_EQ(state(), GAME);
  ASSERT_EQ(bikes().size(), 2U);
  EXPECT_EQ(objectsOfType<Bike>("bikeai").size(), 2U);

  ASSERT_TRUE(stepWhile(GAME, kMostSteps)) << "the match never ended";
  ASSERT_EQ(state(), GAME_OVER);
  // The game-over screen stays until a key and shows the winner; every piece of the
  // match is gone with the update after it came: the controller is all that is left.
  EXPECT_FALSE(stepWhile(GAME_OVER, kGameOverSteps));
  EXPECT_TRUE(onScreen("AI WINS")) << testing::PrintToString(harness::bufferRows());
  EXPECT_EQ(world().getAllObjects().getCount(), 1);
  EXPECT_TRUE(bikes().empty());
  EXPECT_EQ(countOf("wall"), 0);

  EXPECT_GT(most_, 1000) << "the match was short";
  EXPECT_LT(most_, 5000) << "the world filled up";

  ASSERT_TRUE(harness::queueKey(kSpace));
  loopStep();
  loopStep();
  EXPECT_EQ(state(), TITLE);
  EXPECT_TRUE(onScreen("Press SPACE to start, CTRL + C to exit")) << testing::PrintToString(harness::bufferRows());
}

}  // namespace

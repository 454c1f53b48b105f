// The six sprite files that ship with the game: each loads without a refused line,
// with the sizes and colour it declares, and the title picture fits above the title
// prompt on an 80 x 24 terminal in every frame.

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <brimstack/Box.h>
#include <brimstack/EventStep.h>
#include <brimstack/Frame.h>
#include <brimstack/GameManager.h>
#include <brimstack/GraphicsManager.h>
#include "Harness.h"
#include "MenuControl.h"
#include <brimstack/ResourceManager.h>
#include <brimstack/Sprite.h>
#include <brimstack/WorldManager.h>

using namespace brimstack;

namespace {

// What a shipped file must declare. The label is both the name the sprite is loaded under and the
// name of the test case; the colour is the number getColor() returns.
struct SpriteFileCase {
  const char* file;
  const char* label;
  int frames;
  int width;
  int height;
  int color;
};

void PrintTo(const SpriteFileCase& c, std::ostream* out) { *out << c.file; }

const SpriteFileCase kSpriteFiles[] = {
    {"spr-bike-white.txt", "whiteBike", 4, 29, 4, 7},  {"spr-bike-blue.txt", "blueBike", 4, 29, 4, 4},
    {"spr-bike-green.txt", "greenBike", 4, 29, 4, 2},  {"spr-bike-red.txt", "redBike", 4, 29, 4, 1},
    {"spr-bike-yellow.txt", "yellowBike", 4, 29, 4, 3}, {"spr-quazor.txt", "title", 38, 76, 8, 6},
};

std::string spritePath(const char* file) { return harness::sourceDir() + "/sprites/" + file; }

// Every message with which the reader refuses a line or a file.
const char* const kRefusals[] = {"incorrect tag", "incorrect width", "cannot open", "no end at",
                                 "file cannot be opened"};

class SpriteFile : public testing::TestWithParam<SpriteFileCase> {};

TEST_P(SpriteFile, LoadsEveryFrameWithTheDeclaredSizeAndColour) {
  const SpriteFileCase& c = GetParam();
  ResourceManager& resources = ResourceManager::getInstance();
  ASSERT_EQ(resources.loadSprite(spritePath(c.file), c.label), 0);
  const Sprite* sprite = resources.getSprite(c.label);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->getFrameCount(), c.frames);
  EXPECT_EQ(sprite->getWidth(), c.width);
  EXPECT_EQ(sprite->getHeight(), c.height);
  EXPECT_EQ(sprite->getColor(), c.color);

  for (int i = 0; i < sprite->getFrameCount(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const Frame frame = sprite->getFrame(i);
    EXPECT_EQ(frame.getWidth(), c.width);
    EXPECT_EQ(frame.getHeight(), c.height);
    const std::string text = frame.getFrame();
    // Each row keeps the carriage return of its file line, hence width + 1: 4 x 30 = 120
    // characters for a bike, 8 x 77 = 616 for the title. The test stops here on a mismatch,
    // because the substr calls below rely on the length.
    ASSERT_EQ(text.size(), static_cast<std::size_t>(c.height * (c.width + 1)));
    for (int row = 0; row < c.height; ++row) {
      const std::string line = text.substr(static_cast<std::size_t>(row * (c.width + 1)), c.width + 1);
      EXPECT_EQ(line.back(), '\r') << "row " << row;
      for (int x = 0; x < c.width; ++x) {
        const char ch = line[static_cast<std::size_t>(x)];
        // A picture may hold printable ASCII only, as a control byte would not fill one column.
        // The failure text gives the byte as a number, since it may not be visible.
        EXPECT_TRUE(ch >= ' ' && ch <= '~') << "row " << row << ", column " << x << ": byte " << int(ch);
      }
    }
  }

  // One message per frame read. The search text has to match the reader's message letter for
  // letter, and the count is exact, so frames of another sprite in the log would fail it too.
  EXPECT_EQ(harness::countLogLines("ResourceManager::readFrame()", "sucessfully loaded a frame"), c.frames);
  const std::string log = harness::logText();
  for (const char* refusal : kRefusals) {
    EXPECT_EQ(log.find(refusal), std::string::npos) << refusal;
  }
}

// Reads the raw bytes without the sprite reader, so the layout of the file is checked
// independently of what the reader accepts.
TEST_P(SpriteFile, EveryLineEndsInCarriageReturnLineFeedAndNothingFollowsTheLastFrame) {
  const SpriteFileCase& c = GetParam();
  const std::string content = harness::readFile(spritePath(c.file));
  ASSERT_FALSE(content.empty());
  ASSERT_EQ(content.back(), '\n');
  std::vector<std::string> lines;
  std::istringstream in(content);
  for (std::string line; std::getline(in, line);) {
    // getline drops the line feed alone, so a blank line with a proper ending would still hold its
    // carriage return. Stopping here also keeps back() off an empty string.
    ASSERT_FALSE(line.empty()) << "line " << lines.size() + 1 << " has no carriage return";
    EXPECT_EQ(line.back(), '\r') << "line " << lines.size() + 1;
    EXPECT_EQ(line.find('\r'), line.size() - 1) << "line " << lines.size() + 1;
    lines.push_back(line.substr(0, line.size() - 1));
  }
  // Four header lines, then height + 1 lines for each frame, the last being its end mark: 4 + 4 x
  // 5 = 24 for a bike, 4 + 38 x 9 = 346 for the title. More lines would mean something after the
  // last frame; fewer would break the indexing below.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(4 + c.frames * (c.height + 1)));
  EXPECT_EQ(lines[0], "frames " + std::to_string(c.frames));
  EXPECT_EQ(lines[1], "width " + std::to_string(c.width));
  EXPECT_EQ(lines[2], "height " + std::to_string(c.height));
  for (int i = 0; i < c.frames; ++i) {
    // For a bike's first frame this is 4 + 5 - 1 = 8, with its rows on 4 to 7; the fourth frame
    // ends on 23, the final index.
    const std::size_t end = 4 + static_cast<std::size_t>((i + 1) * (c.height + 1)) - 1;
    EXPECT_EQ(lines[end], "end") << "frame " << i;
    for (std::size_t row = end - static_cast<std::size_t>(c.height); row < end; ++row) {
      EXPECT_EQ(lines[row].size(), static_cast<std::size_t>(c.width)) << "line " << row + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, SpriteFile, testing::ValuesIn(kSpriteFiles),
                         [](const testing::TestParamInfo<SpriteFileCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores in a case
                           // name, and the file names have dashes and a dot, so the label serves
                           // instead.
                           std::string name = info.param.label;
                           return name;
                         });

TEST(GameSprites, ColourNamesAreTheOnesTheFilesAreNamedAfter) {
  const struct {
    const char* file;
    const char* color;
  } names[] = {{"spr-bike-white.txt", "white"}, {"spr-bike-blue.txt", "blue"}, {"spr-bike-green.txt", "green"},
               {"spr-bike-red.txt", "red"},     {"spr-bike-yellow.txt", "yellow"}};
  for (const auto& n : names) {
    SCOPED_TRACE(n.file);
    std::istringstream in(harness::readFile(spritePath(n.file)));
    std::string line;
    // Leaves the fourth line, the colour, in the string; the line test above does not compare its
    // text. The carriage return is still on it, so the expected text ends in one.
    for (int i = 0; i < 4; ++i) {
      std::getline(in, line);
    }
    EXPECT_EQ(line, std::string("color ") + n.color + "\r");
  }
}

// Steps the real title screen and compares the drawn picture with the sprite's frames.
TEST(GameSprites, TitlePictureAnimatesAboveThePromptOnEightyByTwentyFour) {
  ResourceManager& resources = ResourceManager::getInstance();
  resources.loadSprite(spritePath("spr-quazor.txt"), "title");
  const Sprite* title = resources.getSprite("title");
  ASSERT_NE(title, nullptr);
  const int width = title->getWidth();
  const int height = title->getHeight();

  GraphicsManager& graphics = GraphicsManager::getInstance();
  ASSERT_EQ(graphics.getHorizontal(), 80);
  ASSERT_EQ(graphics.getVertical(), 24);
  WorldManager& world = WorldManager::getInstance();
  const Box screen(Position(0, 0), 80, 24);
  world.setBoundry(screen);
  world.setView(screen);
  // The pointer is not kept: the step event and the world's drawing reach the controller without
  // it.
  new MenuControl;

  // Centred on (40, 7): the picture's first column lands on screen column
  // 40 - width / 2 + 1, its first row on 7 - height / 2.
  const int left = 40 - width / 2 + 1;
  // For the 76 x 8 picture left is 40 - 38 + 1 = 3 and top is 7 - 4 = 3, so it covers columns 3 to
  // 78 and rows 3 to 10.
  const int top = 7 - height / 2;
  ASSERT_GE(left, 0);
  ASSERT_LE(left + width, 80);
  ASSERT_GE(top, 0);
  ASSERT_LT(top + height, 17) << "the picture must end above the prompt row";

  const std::string prompt = "Press SPACE to start, CTRL + C to exit";
  // Each frame stays for two steps, so 2 x 38 + 2 = 78 steps show the whole animation and then
  // frame 0 again, to see it wrap.
  for (int k = 0; k < 2 * title->getFrameCount() + 2; ++k) {
    // Blanks the back buffer first, so that nothing of the last step's picture can pass for this
    // one's.
    graphics.swapBuffers();
    EventStep event;
    GameManager::getInstance().onEvent(&event);
    world.update();
    world.draw();

    const int index = (k / 2) % title->getFrameCount();
    SCOPED_TRACE("step " + std::to_string(k) + ", frame " + std::to_string(index));
    const std::string frame = title->getFrame(index).getFrame();
    const std::vector<std::string> rows = harness::bufferRows();
    for (int r = 0; r < height; ++r) {
      // Takes width characters out of width + 1, which leaves off the carriage return.
      const std::string expected = frame.substr(static_cast<std::size_t>(r * (width + 1)), width);
      ASSERT_EQ(rows[static_cast<std::size_t>(top + r)].substr(static_cast<std::size_t>(left), width), expected)
          << "row " << r;
    }
    // The prompt is 38 characters long and starts at 40 - 19 = 21. It has to stand unchanged
    // whichever frame is up.
    EXPECT_EQ(rows[17], std::string(21, ' ') + prompt + std::string(80 - 21 - prompt.size(), ' '));
    const harness::Cell corner = harness::cellAt(left, top + 1);
    EXPECT_EQ(corner.pair, title->getColor());
    EXPECT_TRUE(corner.bold);
  }
}

// Where the terminal is narrower than the picture, the picture would be cut: it is not
// drawn, and the game's name stands in plain cyan letters on the picture's middle row,
// at start-up and after a resize alike.
struct PlainTitleCase {
  const char* name;
  int columns;  // at start-up
  int rows;
  int resizedColumns;  // then, where not 0
  int resizedRows;
  bool picture;
};

void PrintTo(const PlainTitleCase& c, std::ostream* out) { *out << c.name; }

class PlainTitle : public testing::TestWithParam<PlainTitleCase> {};

TEST_P(PlainTitle, NamesTheGameWhereThePictureWouldBeCut) {
  const PlainTitleCase& c = GetParam();
  harness::setTerminalSize(c.columns, c.rows);
  ResourceManager& resources = ResourceManager::getInstance();
  ASSERT_EQ(resources.loadSprite(spritePath("spr-quazor.txt"), "title"), 0);
  const Sprite* const title = resources.getSprite("title");
  ASSERT_NE(title, nullptr);
  GraphicsManager& graphics = GraphicsManager::getInstance();
  WorldManager& world = WorldManager::getInstance();
  const Box screen(Position(0, 0), graphics.getHorizontal(), graphics.getVertical());
  world.setBoundry(screen);
  world.setView(screen);
  new MenuControl;
  const auto step = [&] {
    graphics.swapBuffers();
    EventStep event;
    GameManager::getInstance().onEvent(&event);
    world.update();
    world.draw();
  };
  // Draws the title at the starting size first, so that a resize meets a screen already in use.
  step();
  int w = c.columns;
  int h = c.rows;
  if (c.resizedColumns > 0) {
    ASSERT_TRUE(harness::resizeTerminal(c.resizedColumns, c.resizedRows));
    w = c.resizedColumns;
    h = c.resizedRows;
    step();
  }
  step();

  // Counts non-blank cells in the title's colour. The plain name has that colour too, so its six
  // letters count here, and only more than six means a picture.
  int pictureCells = 0;
  int nameRows = 0;
  const std::vector<std::string> rows = harness::bufferRows();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const harness::Cell cell = harness::cellAt(x, y);
      pictureCells += cell.ch != ' ' && cell.pair == title->getColor() ? 1 : 0;
    }
    nameRows += rows[static_cast<std::size_t>(y)].find("QUAZOR") != std::string::npos ? 1 : 0;
  }
  if (c.picture) {
    EXPECT_GT(pictureCells, 6) << "the picture is drawn";
    EXPECT_EQ(nameRows, 0) << "no plain name beside the picture";
  } else {
    // The name has six letters, so it starts three left of the middle: on 75 x 24 at column 34 of
    // row 7, the row the picture is centred on; on 60 x 18 at column 27 of row 4.
    const int left = w / 2 - 3;
    const int row = h / 2 - 5;
    EXPECT_EQ(rows[static_cast<std::size_t>(row)],
              std::string(static_cast<std::size_t>(left), ' ') + "QUAZOR" +
                  std::string(static_cast<std::size_t>(w - left - 6), ' '));
    for (int x = left; x < left + 6; ++x) {
      EXPECT_EQ(harness::cellAt(x, row).pair, title->getColor()) << "column " << x;
      EXPECT_TRUE(harness::cellAt(x, row).bold) << "column " << x;
    }
    EXPECT_EQ(pictureCells, 6) << "the name alone, no cut picture";
    EXPECT_EQ(nameRows, 1);
  }
}

// The first two cases sit on either side of the 76-column limit. The last two cross it by a
// resize, so the picture has to go in one and appear in the other.
INSTANTIATE_TEST_SUITE_P(Widths, PlainTitle,
                         testing::Values(PlainTitleCase{"AsWideAsThePicture", 76, 24, 0, 0, true},
                                         PlainTitleCase{"OneColumnNarrower", 75, 24, 0, 0, false},
                                         PlainTitleCase{"ShrunkTo60x18", 80, 24, 60, 18, false},
                                         PlainTitleCase{"GrownBackTo80x24", 60, 18, 80, 24, true}),
                         [](const testing::TestParamInfo<PlainTitleCase>& info) { return std::string(info.param.name); });

}  // namespace

/*
 * Pins down how the sprite loader turns text files into stored sprites, both by the values a
 * sprite ends up with and by the exact log lines written on the way. The Resources tests write a
 * text to a file, load it under a label, keep the log lines of that load and then look the sprite
 * up by label. The LineReaders tests call the reading functions directly on a stream, with a line
 * count that moves from call to call. The manager is a singleton, and the expected counts hold
 * only if it is empty when a test begins.
 */
#include <brimstack/ResourceManager.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <fstream>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <brimstack/Frame.h>
#include "Harness.h"
#include <brimstack/Sprite.h>

using namespace brimstack;

namespace {

using Lines = std::vector<std::string>;

// Sprite file lines end with a carriage return and a line feed.
std::string crlf(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) {
    // The loader splits at the line feed alone, so the carriage return stays in the row. That is
    // why the expected frames below read "x\r" and not "x".
    text += line + "\r\n";
  }
  return text;
}

std::string header(const std::string& frames, const std::string& width, const std::string& height,
                   const std::string& color) {
  return crlf({"frames " + frames, "width " + width, "height " + height, "color " + color});
}

const std::string kWorkedExample = crlf({"frames 2", "width 3", "height 2", "color green", ".o.", "o.o", "end", "o.o",
                                         ".o.", "end"});

// These helpers build a complete log line from a caller's name and a message. The tests compare
// whole lines for equality, so any change to a message in the loader must be repeated here.
std::string frameLine(const std::string& message) { return harness::logLine("ResourceManager::readFrame()", message); }
std::string loadLine(const std::string& message) { return harness::logLine("ResourceManager::loadSprite()", message); }
std::string intLine(const std::string& message) { return harness::logLine("ResourceManager::readLineInt()", message); }
std::string strLine(const std::string& message) { return harness::logLine("ResourceManager::readLineStr()", message); }
const std::string kCannotBeOpened = harness::logLine("ResourcceManager::loadSprite()", "file cannot be opened");

// Fixture for tests that go through the manager. GoogleTest makes a new object for each test, so
// the file numbers, the kept log and the mark start afresh every time.
class Resources : public testing::Test {
 protected:
  // Creating the manager writes a log line of its own. Doing it here puts that line before the
  // first mark, so the log of the first load begins with "Loading sprite".
  void SetUp() override { resources(); }
  ResourceManager& resources() { return ResourceManager::getInstance(); }

  // Writes the text as a sprite file and loads it under the label; loadLog() then holds
  // what the load logged.
  int load(const std::string& content, const std::string& label = "sprite") {
    // Numbering the files gives each load in a test its own path. The first is sprites/file0.txt,
    // a name the log test relies on.
    const std::string file = "sprites/file" + std::to_string(files_++) + ".txt";
    harness::writeFile(file, content);
    mark();
    const int result = resources().loadSprite(file, label);
    // The lines are copied now because a later sprite() call logs too. loadLog() therefore stays
    // limited to the load, however many lookups follow.
    loadLog_ = logged();
    return result;
  }
  const Lines& loadLog() const { return loadLog_; }
  int countLoadLog(const std::string& line) const {
    return static_cast<int>(std::count(loadLog_.begin(), loadLog_.end(), line));
  }
  Sprite* sprite(const std::string& label = "sprite") { return resources().getSprite(label); }

  // Starts a fresh stretch of log for logged().
  void mark() { seen_ = harness::logLines().size(); }
  // The log lines written since the last mark.
  Lines logged() {
    const Lines all = harness::logLines();
    // Skips the lines that were there at the last mark. The log may only grow between mark() and
    // this call, or the start would lie past the end of the list.
    return Lines(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
  }

 private:
  int files_ = 0;
  Lines loadLog_;
  size_t seen_ = 0;
};

TEST_F(Resources, WorkedExampleLoadsExactly) {
  ASSERT_EQ(load(kWorkedExample, "ship"), 0);
  Sprite* const ship = sprite("ship");
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(ship->getLabel(), "ship");
  EXPECT_EQ(ship->getWidth(), 3);
  EXPECT_EQ(ship->getHeight(), 2);
  EXPECT_EQ(ship->getColor(), 2);
  ASSERT_EQ(ship->getFrameCount(), 2);
  const struct {
    int index;
    // Each row keeps its carriage return but not its line feed, and the end line is not part of
    // the frame. Two rows of 3 + 1 characters give the 8 checked below.
    const char* characters;
  } frames[] = {{0, ".o.\ro.o\r"}, {1, "o.o\r.o.\r"}};
  for (const auto& f : frames) {
    SCOPED_TRACE(f.index);
    const Frame frame = ship->getFrame(f.index);
    EXPECT_EQ(frame.getWidth(), 3);
    EXPECT_EQ(frame.getHeight(), 2);
    EXPECT_EQ(frame.getFrame(), f.characters);
    EXPECT_EQ(frame.getFrame().size(), 8u);
  }
  // Both declared places are taken by the loaded frames, so a third frame is turned away with -1
  // even though its size is right.
  EXPECT_EQ(ship->addFrame(Frame(3, 2, "xxx\rxxx\r")), -1) << "room for exactly the declared frames";
  EXPECT_EQ(resources().getSpriteCount(), 1);
}

TEST_F(Resources, WorkedExampleLogsEveryLineItReads) {
  load(kWorkedExample);
  // The order matters as well as the text. Two lines come from the header, then three for each
  // frame: one per row and one for success, 8 in all. The end lines leave no trace of their own,
  // and a row follows "frame read" without a space.
  const Lines expected = {
      loadLine("Loading sprite sprites/file0.txt"),
      loadLine("the loaded width was 3"),
      frameLine("frame read.o.\r"),
      frameLine("frame reado.o\r"),
      frameLine("sucessfully loaded a frame"),
      frameLine("frame reado.o\r"),
      frameLine("frame read.o.\r"),
      frameLine("sucessfully loaded a frame"),
  };
  EXPECT_EQ(loadLog(), expected);

  mark();
  ASSERT_NE(sprite(), nullptr);
  // A lookup logs the number of stored sprites, then each label it compares, then the match.
  EXPECT_EQ(logged(), (Lines{harness::logLine("ResourceManager::getSprite()", "starting spritecount = 1"),
                             harness::logLine("ResourceManager::getSprite()", "sprite label sprite"),
                             harness::logLine("ResourceManager:;getSprite()", "found match")}));
}

// The first line decides whether a sprite is made at all.
TEST_F(Resources, FrameCountLineDecidesWhetherASpriteIsStored) {
  // Holds three complete frames, so the accepted counts of 0, 2 and 3 can all be met and the frame
  // count depends on the first line alone.
  const std::string rest = crlf({"width 1", "height 1", "color red"}) + crlf({"x", "end", "y", "end", "z", "end"});
  const std::string tagRefused = intLine("incorrect tag frames, on line 1");
  // One character after the tag is dropped as the separator and the number is read from what
  // remains. "frames2" loses its 2 and gives 0, while "framesX3" gives 3. Numbers too large for an
  // int are cut to its limits, so 99999999999 is reported as 2147483647.
  const struct {
    const char* line;
    bool stored;
    int frameCount;
    std::string lastLine;  // empty: the load logs only its first line
  } cases[] = {
      {"frames 2", true, 2, ""},
      {"frames  3", true, 3, ""},  // blanks before the digits are skipped
      {"frames2", true, 0, ""},    // the digit is taken as the separator
      {"framesX3", true, 3, ""},   // any character separates
      {"frames", true, 0, ""},     // no value reads as 0
      {"frames 2x", true, 2, ""},
      {"frame 2", false, 0, tagRefused},
      {"Frames 2", false, 0, tagRefused},
      {" frames 2", false, 0, tagRefused},
      {"frames -1", false, 0, ""},  // -1 cannot be told from a refusal
      {"frames -5", false, 0, loadLine("frame count -5 does not fit in the file")},
      {"frames 99999999999", false, 0, loadLine("frame count 2147483647 does not fit in the file")},
      {"frames -99999999999", false, 0, loadLine("frame count -2147483648 does not fit in the file")},
  };
  // Sprites of earlier cases stay in the manager, so the expected count is a running sum and not 0
  // or 1.
  int stored = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string label = std::string("count ") + c.line;
    // The result is 0 for refused files too. Only the sprite count and the log tell whether
    // something was stored.
    EXPECT_EQ(load(c.line + std::string("\r\n") + rest, label), 0);
    const Lines& lines = loadLog();
    stored += c.stored ? 1 : 0;
    EXPECT_EQ(resources().getSpriteCount(), stored);
    if (!c.stored) {
      // The first line names the numbered file and differs from case to case, so it is taken over
      // as it is and only what follows is checked.
      const Lines expected = c.lastLine.empty() ? Lines{lines.front()} : Lines{lines.front(), c.lastLine};
      EXPECT_EQ(lines, expected) << "nothing is read after the first line";
      continue;
    }
    Sprite* const loaded = sprite(label);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getFrameCount(), c.frameCount);
  }
}

TEST_F(Resources, FrameCountTheRestOfTheFileCannotHoldIsRefused) {
  // After the first line: the header and then end lines only, four bytes each.
  const std::string rest = "width 1\nheight 0\ncolor red\n" + std::string("end\n") + "end\n";
  // The limit is the number of bytes after the first line divided by four, with the header lines
  // counted in. Here that is 8 + 9 + 10 + 8 = 35 bytes, and 35 / 4 gives 8, so 9 frames are
  // refused and 8 accepted.
  const int fits = static_cast<int>(rest.size() / 4);

  EXPECT_EQ(load("frames " + std::to_string(fits + 1) + "\n" + rest, "too many"), 0);
  EXPECT_EQ(loadLog().back(), loadLine("frame count " + std::to_string(fits + 1) + " does not fit in the file"));
  EXPECT_EQ(resources().getSpriteCount(), 0);

  EXPECT_EQ(load("frames " + std::to_string(fits) + "\n" + rest, "just fits"), 0);
  Sprite* const loaded = sprite("just fits");
  ASSERT_NE(loaded, nullptr);
  // The file has only two end lines, yet all 8 declared frames count. Frames that cannot be read
  // still take their places.
  EXPECT_EQ(loaded->getFrameCount(), fits);
}

TEST_F(Resources, NumbersFollowTheSeparatorAndDigitRules) {
  // Reading stops at the first character that cannot belong to the number: "3x" gives 3, and "x3"
  // gives 0 because no digit comes first. Negative widths are stored as read.
  const struct {
    const char* widthLine;
    int width;
  } cases[] = {
      {"width 3", 3},
      {"width=3", 3},
      {"width3", 0},  // the 3 is the separator
      {"width 3x", 3},
      {"width x3", 0},
      {"width -4", -4},
      {"width +5", 5},
      {"width  7", 7},
      {"width 2147483647", INT_MAX},
      {"width 99999999999", INT_MAX},
      {"width -99999999999", INT_MIN},
      {"width", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.widthLine);
    const std::string label = c.widthLine;
    load(crlf({"frames 0", c.widthLine, "height 9", "color red"}), label);
    Sprite* const loaded = sprite(label);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getWidth(), c.width);
    // Shows that an odd width does not stop the header: the height line after it is still read.
    EXPECT_EQ(loaded->getHeight(), 9);
  }
}

TEST_F(Resources, ColourIsTheFirstNameTheValueBeginsWith) {
  // The value still ends with its carriage return, so "green\r" matches only because the beginning
  // is compared. The same rule makes "greenish" 2 and "bluered" 4. A value that begins with no
  // known name gets 1, the same number as red; " green" is such a value, because only one blank is
  // dropped as the separator.
  const struct {
    const char* value;
    int color;
  } cases[] = {
      {"blue", 4},     {"red", 1},       {"green", 2},    {"yellow", 3},   {"magenta", 5},
      {"cyan", 6},     {"white", 7},     {"greenish", 2}, {"Green", 1},    {"bluered", 4},
      {"redblue", 1},  {" green", 1},    {"gree", 1},     {"black", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string label = std::string("colour ") + c.value;
    load(header("1", "1", "1", c.value) + crlf({"x", "end"}), label);
    Sprite* const loaded = sprite(label);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getColor(), c.color);
    EXPECT_EQ(loaded->getFrame(0).getFrame(), "x\r") << "frames are read whatever the colour";
  }
}

// A header that stops early still stores a sprite, with what it has by then.
TEST_F(Resources, HeaderThatStopsEarlyStoresWhatItHas) {
  // Width and height take effect together. When the height line is refused, the width of 3 already
  // read is not kept and the sprite has width 1 and height 0. A refused colour line comes later,
  // so 3 and 2 are kept and the colour stays 1. The empty colour value is written without a
  // carriage return, since "\r" would make it non-empty.
  const struct {
    const char* name;
    std::string content;
    int width;
    int height;
    int color;
    std::string lastLine;
  } cases[] = {
      {"width line refused", crlf({"frames 1", "wide 3", "height 2", "color blue", "x", "end"}), 1, 0, 1,
       intLine("incorrect tag width, on line 2")},
      {"height line refused", crlf({"frames 1", "width 3", "high 2", "color blue", "x", "end"}), 1, 0, 1,
       intLine("incorrect tag height, on line 3")},
      {"file ends after the width", crlf({"frames 1", "width 3"}), 1, 0, 1, intLine("incorrect tag height, on line 3")},
      {"colour line refused", crlf({"frames 1", "width 3", "height 2", "colour blue", "x", "end"}), 3, 2, 1,
       strLine("incorrect tag color, on line 4")},
      {"empty colour value", "frames 1\r\nwidth 3\r\nheight 2\r\ncolor\nabc\r\nend\r\n", 3, 2, 1,
       loadLine("the loaded width was 3")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.content, c.name);
    EXPECT_EQ(loadLog().back(), c.lastLine);
    Sprite* const loaded = sprite(c.name);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getWidth(), c.width);
    EXPECT_EQ(loaded->getHeight(), c.height);
    EXPECT_EQ(loaded->getColor(), c.color);
    EXPECT_EQ(loaded->getFrameCount(), 0) << "no frame is read";
  }
}

TEST_F(Resources, RowsOfOneToWidthPlusOneCharactersAreAccepted) {
  // For width 3 the accepted lengths are 1 to 4, counted with the carriage return: "abc\r" has 4
  // characters and passes, "abcd\r" has 5 and does not. An accepted row is stored whole and never
  // padded or cut.
  const struct {
    const char* name;
    std::string row;
    bool accepted;
  } cases[] = {
      {"width characters and the carriage return", "abc\r", true},
      {"width + 1 characters without carriage return", "abcd", true},
      {"a shorter row", "ab\r", true},
      {"a carriage return alone", "\r", true},
      {"width + 2 characters", "abcd\r", false},
      {"an empty line", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(header("1", "3", "1", "red") + c.row + "\n" + crlf({"end"}), c.name);
    Sprite* const loaded = sprite(c.name);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->getFrameCount(), 1);
    const Frame frame = loaded->getFrame(0);
    if (c.accepted) {
      EXPECT_EQ(frame.getFrame(), c.row);
      EXPECT_EQ(frame.getWidth(), 3);
      EXPECT_EQ(countLoadLog(frameLine("frame read" + c.row)), 1);
      EXPECT_EQ(countLoadLog(frameLine("sucessfully loaded a frame")), 1);
    } else {
      // A refused frame keeps its place in the sprite as an empty one of size 0 x 0, so the frame
      // count still equals the declared number.
      EXPECT_EQ(frame.getFrame(), "");
      EXPECT_EQ(frame.getWidth(), 0);
      EXPECT_EQ(frame.getHeight(), 0);
      EXPECT_EQ(loadLog().back(), frameLine("incorrect width on line 5"));
    }
  }
}

TEST_F(Resources, FrameWithoutItsEndLineIsRefused) {
  load(header("2", "1", "1", "red") + crlf({"x", "fin", "y", "end"}));
  Sprite* const loaded = sprite();
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->getFrameCount(), 2);
  EXPECT_EQ(loaded->getFrame(0).getFrame(), "");
  // The line "fin" was used up in the search for the end line, so the second frame begins at "y"
  // and is complete.
  EXPECT_EQ(loaded->getFrame(1).getFrame(), "y\r") << "the next frame starts on the next unread line";
  EXPECT_EQ(countLoadLog(frameLine("no end at fin\r")), 1);
  EXPECT_EQ(countLoadLog(frameLine("sucessfully loaded a frame")), 1);
}

TEST_F(Resources, FileEndingAfterTheFirstOfThreeFramesKeepsTwoEmptyFrames) {
  load(header("3", "3", "2", "green") + crlf({".o.", "o.o", "end"}));
  Sprite* const loaded = sprite();
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->getFrameCount(), 3);
  EXPECT_EQ(loaded->getFrame(0).getFrame(), ".o.\ro.o\r");
  for (int index : {1, 2}) {
    SCOPED_TRACE(index);
    const Frame frame = loaded->getFrame(index);
    EXPECT_EQ(frame.getFrame(), "");
    EXPECT_EQ(frame.getWidth(), 0);
    EXPECT_EQ(frame.getHeight(), 0);
  }
  const Lines& lines = loadLog();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], frameLine("incorrect width on line 8"));
  EXPECT_EQ(lines[lines.size() - 1], frameLine("cannot open 9"));
}

TEST_F(Resources, FramesOfHeightZeroOrLessReadOnlyTheirEndLine) {
  for (const char* height : {"0", "-3"}) {
    SCOPED_TRACE(height);
    const std::string label = std::string("height ") + height;
    // With no rows to read, each frame consists of its end line alone, and two such lines are
    // enough for two successful frames.
    load(header("2", "3", height, "red") + crlf({"end", "end"}), label);
    Sprite* const loaded = sprite(label);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->getFrameCount(), 2);
    EXPECT_EQ(countLoadLog(frameLine("sucessfully loaded a frame")), 2);
    EXPECT_EQ(loaded->getFrame(1).getFrame(), "");
    EXPECT_EQ(loaded->getFrame(1).getHeight(), std::stoi(height)) << "sizes are stored as read";
  }
}

TEST_F(Resources, SameLabelTwiceFindsTheFirst) {
  load(header("0", "4", "1", "red"), "twin");
  load(header("0", "9", "1", "blue"), "twin");
  // The second sprite is stored and takes a place in the table, but a lookup stops at the first
  // match and so returns the one with width 4.
  EXPECT_EQ(resources().getSpriteCount(), 2);
  Sprite* const found = sprite("twin");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->getWidth(), 4);
  EXPECT_EQ(found->getColor(), 1);
}

TEST_F(Resources, TableHoldsAHundredSpritesAndRefusesTheNext) {
  for (int i = 0; i < MAX_SPRITES; ++i) {
    // Each sprite gets its index plus one as width, so the lookups at the end can tell them apart:
    // "s50" must have width 51.
    ASSERT_EQ(load(header("0", std::to_string(i + 1), "1", "red"), "s" + std::to_string(i)), 0);
  }
  ASSERT_EQ(resources().getSpriteCount(), 100);

  mark();
  // A full table gives -1, unlike a file that cannot be opened, which gives 0. The missing file
  // proves that the table is checked first, since no message about opening follows.
  EXPECT_EQ(resources().loadSprite("no/such/file.txt", "extra"), -1);
  EXPECT_EQ(logged(), Lines{loadLine("Loading sprite no/such/file.txt")}) << "the file is not even tried";
  EXPECT_EQ(load(kWorkedExample, "extra"), -1);
  EXPECT_EQ(resources().getSpriteCount(), 100);
  EXPECT_EQ(sprite("extra"), nullptr);
  for (int i : {0, 50, 99}) {
    Sprite* const found = sprite("s" + std::to_string(i));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getWidth(), i + 1);
  }
}

TEST_F(Resources, UnknownLabelComparesEveryStoredSpriteAndGivesNull) {
  load(kWorkedExample, "alpha");
  load(kWorkedExample, "beta");
  load(kWorkedExample, "gamma");
  mark();
  EXPECT_EQ(sprite("delta"), nullptr);
  EXPECT_EQ(sprite("Alpha"), nullptr) << "labels compare case-sensitively";
  EXPECT_EQ(sprite("alph"), nullptr) << "and whole";
  const std::string caller = "ResourceManager::getSprite()";
  const Lines oneLookup = {harness::logLine(caller, "starting spritecount = 3"),
                           harness::logLine(caller, "sprite label alpha"), harness::logLine(caller, "sprite label beta"),
                           harness::logLine(caller, "sprite label gamma")};
  // Three failed lookups of four lines each make 12 lines: the count, then all three labels, and
  // no match line.
  Lines expected;
  for (int i = 0; i < 3; ++i) {
    expected.insert(expected.end(), oneLookup.begin(), oneLookup.end());
  }
  EXPECT_EQ(logged(), expected);
}

TEST_F(Resources, WhatIsNotARegularFileCannotBeOpened) {
  std::filesystem::create_directories("sprites/folder.txt");
  // Creating the pipe fails if the name already exists, so the test needs a working directory
  // without leftovers.
  ASSERT_EQ(mkfifo("sprites/pipe.txt", 0600), 0);
  // Opening a pipe that has no writer would normally block, and /dev/zero never ends. The loader
  // has to turn such names away before it reads, or this test would hang.
  const char* const names[] = {"sprites/missing.txt", "sprites/folder.txt", "sprites/pipe.txt", "/dev/null",
                               "/dev/zero", ""};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    mark();
    EXPECT_EQ(resources().loadSprite(name, "nothing here"), 0);
    EXPECT_EQ(logged(), (Lines{loadLine(std::string("Loading sprite ") + name), kCannotBeOpened}));
  }
  EXPECT_EQ(resources().getSpriteCount(), 0);
}

TEST_F(Resources, UnloadRemovesNothing) {
  load(kWorkedExample);
  resources().unloadSprite("sprite");
  EXPECT_NE(sprite(), nullptr);
  EXPECT_EQ(resources().getSpriteCount(), 1);
}

// Does without the fixture so that the manager is first requested in the test body, and expects
// exactly one start line in the log.
TEST(ResourceManagerLifecycle, StartsOnCreationAndLogsIt) {
  ResourceManager& resources = ResourceManager::getInstance();
  EXPECT_TRUE(resources.isStarted());
  EXPECT_EQ(resources.getSpriteCount(), 0);
  EXPECT_EQ(harness::countLogLines("ResourceManager::CONS()", "STARTING RESOURCE MANAGER"), 1);
  EXPECT_EQ(resources.startUp(), 0);
  EXPECT_EQ(resources.shutDown(), 0);
}

// The line readers on their own, as the loader calls them.
class LineReaders : public testing::Test {
 protected:
  std::ifstream& open(const std::string& content) {
    harness::writeFile("lines.txt", content);
    // Binary mode keeps the bytes as written. A test can call this once only, because opening a
    // stream that is already open fails.
    stream_.open("lines.txt", std::ios::in | std::ios::binary);
    return stream_;
  }

  std::ifstream stream_;
  // Number of the next line to be read. The readers move it themselves, so a test passes the same
  // variable to every call.
  int lineCount_ = 1;
};

TEST_F(LineReaders, EachReadMovesTheLineCountAndARefusalAtTheEndNamesTheNextLine) {
  std::ifstream& stream = open("frames 4\r\nname hello\r\n");
  EXPECT_EQ(readLineInt(stream, lineCount_, "frames"), 4);
  EXPECT_EQ(lineCount_, 2);
  EXPECT_EQ(readLineStr(stream, lineCount_, "name"), "hello\r") << "the carriage return stays in the value";
  EXPECT_EQ(lineCount_, 3);
  EXPECT_EQ(readLineInt(stream, lineCount_, "width"), -1);
  EXPECT_EQ(harness::logLines().back(), intLine("incorrect tag width, on line 3"));
  EXPECT_EQ(readLineStr(stream, lineCount_, "color"), "");
  EXPECT_EQ(harness::logLines().back(), strLine("incorrect tag color, on line 4"));
  const int before = lineCount_;
  EXPECT_EQ(readLineInt(stream, lineCount_, "height"), -1);
  EXPECT_EQ(lineCount_, before) << "a stream at its end is not read further";
}

TEST_F(LineReaders, FrameOfEnormousHeightStopsAtTheEndOfTheFile) {
  std::ifstream& stream = open("ab\r\ncd\r\n");
  // The height is only a limit on the rows to read. The third read finds the end of the file, and
  // the two rows already read are discarded with the frame.
  const Frame frame = readFrame(stream, lineCount_, 2, INT_MAX);
  EXPECT_EQ(frame.getFrame(), "");
  EXPECT_EQ(harness::countLogLines("ResourceManager::readFrame()", "frame readab\r"), 1);
  EXPECT_EQ(harness::countLogLines("ResourceManager::readFrame()", "frame readcd\r"), 1);
  EXPECT_EQ(harness::logLines().back(), frameLine("incorrect width on line 3"));
  const Frame next = readFrame(stream, lineCount_, 2, INT_MAX);
  EXPECT_EQ(next.getFrame(), "");
  EXPECT_EQ(harness::logLines().back(), frameLine("cannot open 4"));
}

TEST_F(LineReaders, RowsAreKeptByteForByte) {
  // The length 3 is needed because the string would otherwise end at the null byte. The row has 3
  // + 6 = 9 bytes, the most that width 8 allows. It is also logged, so %n and %s must never be
  // taken as a format.
  const std::string row = std::string("a\0b", 3) + "\xff%n%s\r";
  std::ifstream& stream = open(row + "\nend\r\n");
  const Frame frame = readFrame(stream, lineCount_, 8, 1);
  EXPECT_EQ(frame.getFrame(), row);
  EXPECT_EQ(frame.getWidth(), 8);
  EXPECT_EQ(frame.getHeight(), 1);
}

}  // namespace

// tools/screen2svg.awk draws the README's pictures from tmux captures with escape
// sequences. A short capture (tests/fixtures/captures/colours.txt) holds the sequences
// the pictures depend on; the test reads the SVG back cell by cell.

#include <map>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "Scripts.h"

namespace {

// The picture's geometry: cells of 9 x 18 pixels inside a margin of 12.
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 18;
constexpr int kMargin = 12;
constexpr int kColumns = 10;
constexpr int kRows = 4;

struct Drawn {
  std::string text;        // the character as the SVG holds it; empty for a blank
  std::string fill;        // of the text
  bool bold = false;
  std::string background;  // of a rectangle behind the cell; empty for none
};
using Picture = std::map<std::pair<int, int>, Drawn>;  // by row, then column

// The value of an attribute of one element, empty when it has none.
std::string attribute(const std::string& element, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const size_t start = element.find(key);
  if (start == std::string::npos) {
    return std::string();
  }
  const size_t value = start + key.size();
  return element.substr(value, element.find('"', value) - value);
}

std::pair<int, int> cellOf(const std::string& element) {
  return {(std::stoi(attribute(element, "y")) - kMargin) / kCellHeight,
          (std::stoi(attribute(element, "x")) - kMargin) / kCellWidth};
}

// The cells of the picture: the script writes one element per line, a rectangle behind
// a cell with a background, a text element for a character.
Picture read(const std::string& svg) {
  Picture picture;
  for (const std::string& element : scripts::linesOf(svg)) {
    if (element.rfind("<rect x=", 0) == 0) {
      picture[cellOf(element)].background = attribute(element, "fill");
    } else if (element.rfind("<text ", 0) == 0) {
      Drawn& cell = picture[cellOf(element)];
      cell.fill = attribute(element, "fill");
      cell.bold = attribute(element, "font-weight") == "bold";
      const size_t open = element.find('>') + 1;
      cell.text = element.substr(open, element.rfind("</text>") - open);
    }
  }
  return picture;
}

std::string draw(const std::string& capture) {
  const scripts::Result result =
      scripts::run("awk -v cols=" + std::to_string(kColumns) + " -v rows=" + std::to_string(kRows) +
                   " -v title='A capture' -f " + scripts::shellQuote(scripts::sourcePath("tools/screen2svg.awk")) +
                   " " + scripts::shellQuote(capture));
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

TEST(Screen2Svg, EveryCellInTheColourAndWeightOfTheCapture) {
  const std::string svg = draw(scripts::sourcePath("tests/fixtures/captures/colours.txt"));
  ASSERT_EQ(svg.rfind("<svg ", 0), 0u) << svg;
  ASSERT_NE(svg.find("</svg>"), std::string::npos) << svg;
  const Picture picture = read(svg);

  struct Case {
    const char* what;
    int row;
    int column;
    Drawn expected;
  };
  const Case cases[] = {
      {"bold red (1;31) is drawn bright", 0, 0, {"A", "#f14c4c", true, ""}},
      {"ESC[0m resets colour and weight", 0, 2, {"C", "#e5e5e5", false, ""}},
      {"green (32) without bold", 0, 3, {"D", "#0dbc79", false, ""}},
      {"ESC[m, no parameters, resets as 0 does", 0, 4, {"E", "#e5e5e5", false, ""}},
      {"a blank on a blue background (44)", 1, 0, {"", "", false, "#2472c8"}},
      {"the background back to the default (49)", 1, 1, {"", "", false, ""}},
      {"reverse video (7): black on the default colour", 1, 2, {"R", "#000000", false, "#e5e5e5"}},
      {"ESC[0m ends reverse video", 1, 3, {"N", "#e5e5e5", false, ""}},
      {"colour 3 of 256 (38;5;3) is yellow", 2, 0, {"Y", "#e5e510", false, ""}},
      {"'<' is escaped for XML", 2, 1, {"&lt;", "#e5e510", false, ""}},
      {"'&' is escaped for XML", 2, 2, {"&amp;", "#e5e510", false, ""}},
      {"a line starts with the pen the last one ended with", 3, 0, {"Z", "#e5e510", false, ""}},
      // The game draws every cell bold, its white text in the terminal's default colour.
      {"bold in the default colour (0;1) is bright white", 3, 1, {"W", "#ffffff", true, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto found = picture.find({c.row, c.column});
    const Drawn drawn = found == picture.end() ? Drawn{} : found->second;
    EXPECT_EQ(drawn.text, c.expected.text);
    EXPECT_EQ(drawn.fill, c.expected.fill);
    EXPECT_EQ(drawn.bold, c.expected.bold);
    EXPECT_EQ(drawn.background, c.expected.background);
  }
}

}  // namespace

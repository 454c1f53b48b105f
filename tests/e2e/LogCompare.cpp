/*
 * Checks a captured log against the lines a test expects and, in the other direction, writes out
 * the log such expectations describe. firstDifference() walks the expected lines with a cursor
 * into the log and stops at the first mismatch, which report() turns into text. One expected step
 * time can take up two log lines, LAG and the time, so positions in the two lists drift apart;
 * renderLog() follows the same pairing.
 */
#include "LogCompare.h"

#include <cstdlib>
#include <sstream>

namespace e2e {

namespace {

const std::string kLagLine = "Message: \t GameManager::run() \t\t\t\t\t\tLAG";

// The value of a step-time line of that shape, none for any other line.
std::optional<long> stepTimeOf(const std::string& line, const std::string& shape) {
  // A line that ends with the shape holds no number and is refused here; a lone minus sign is
  // refused below.
  if (line.compare(0, shape.size(), shape) != 0 || line.size() == shape.size()) {
    return std::nullopt;
  }
  const std::string digits = line.substr(shape.size());
  size_t at = digits[0] == '-' ? 1 : 0;
  if (at == digits.size()) {
    return std::nullopt;
  }
  for (; at < digits.size(); ++at) {
    if (digits[at] < '0' || digits[at] > '9') {
      return std::nullopt;
    }
  }
  return std::strtol(digits.c_str(), nullptr, 10);
}

std::string shown(const std::string& line) {
  std::string text;
  for (const char c : line) {
    text += c == '\t' ? std::string("\\t") : c == '\r' ? std::string("\\r") : std::string(1, c);
  }
  return text;
}

std::string report(const std::vector<std::string>& log, size_t at, const ExpectedLine& expected,
                   const std::string& why) {
  std::ostringstream text;
  text << "in " << expected.moment << ", at line " << at + 1 << " of the log: " << why << "\n  expected: "
       << shown(expected.text) << (expected.kind == ExpectedLine::Kind::STEP_TIME ? "<time left>" : "")
       << "\n  the log, from three lines before:";
  // When the log ended early, at equals log.size(): up to three last lines are printed and none
  // gets the marker.
  for (size_t line = at < 3 ? 0 : at - 3; line < log.size() && line < at + 3; ++line) {
    text << "\n  " << (line == at ? "> " : "  ") << line + 1 << ": " << shown(log[line]);
  }
  return text.str();
}

}  // namespace

std::optional<std::string> firstDifference(const std::vector<std::string>& log,
                                           const std::vector<ExpectedLine>& expected) {
  size_t at = 0;
  for (const ExpectedLine& line : expected) {
    if (at >= log.size()) {
      return report(log, at, line, "the log ends here");
    }
    if (line.kind == ExpectedLine::Kind::EXACT) {
      if (log[at] != line.text) {
        return report(log, at, line, "another line");
      }
      ++at;
      continue;
    }
    const bool lag = log[at] == kLagLine;
    const size_t timeLine = lag ? at + 1 : at;
    // A LAG line at the log's end puts timeLine past it, so the bound is checked before the line
    // is read.
    const std::optional<long> left = timeLine < log.size() ? stepTimeOf(log[timeLine], line.text) : std::nullopt;
    if (!left) {
      return report(log, timeLine, line, "not a step's time");
    }
    if (*left > 33) {
      return report(log, timeLine, line, "more time left than the frame has");
    }
    // LAG then -4 passes, 0 without LAG passes, LAG then 5 fails.
    if (lag != (*left < 0)) {
      return report(log, at, line, lag ? "LAG before a step that had time left" : "an overrun without LAG");
    }
    at = timeLine + 1;
  }
  return std::nullopt;
}

std::vector<std::string> renderLog(const std::vector<ExpectedLine>& expected, int stepTime) {
  std::vector<std::string> log;
  for (const ExpectedLine& line : expected) {
    if (line.kind == ExpectedLine::Kind::EXACT) {
      log.push_back(line.text);
      continue;
    }
    if (stepTime < 0) {
      log.push_back(kLagLine);
    }
    log.push_back(line.text + std::to_string(stepTime));
  }
  return log;
}

}  // namespace e2e

#ifndef QUAZOR_TESTS_E2E_LOGCOMPARE_H
#define QUAZOR_TESTS_E2E_LOGCOMPARE_H

// Compares a log with the lines a test expects (LogModel.h): line for line, in order,
// byte for byte, from the log's first line. A line whose value the run measures, the
// time a step had left, is compared by its shape: "Step complete. Step time = N" with N
// at most the 33 ms frame, and preceded by a "LAG" line exactly when N is negative.

#include <optional>
#include <string>
#include <vector>

#include "LogModel.h"

namespace e2e {

// The first difference, told with its moment, its line number in the log and the lines
// around it; none when every expected line stands in the log as expected. The log may
// go on after the last expected line.
std::optional<std::string> firstDifference(const std::vector<std::string>& log,
                                           const std::vector<ExpectedLine>& expected);

// The expected lines as a run would write them, every step with the given time left.
std::vector<std::string> renderLog(const std::vector<ExpectedLine>& expected, int stepTime);

}  // namespace e2e

#endif

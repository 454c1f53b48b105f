#ifndef QUAZOR_BENCH_TABLE_H
#define QUAZOR_BENCH_TABLE_H

// The benchmark's printed table on standard output: a header that explains the columns,
// one row per scenario, and the slowest steps of a scenario as lines of text.

#include <string>
#include <vector>

#include "Result.h"
#include "Scenarios.h"

namespace bench {

void printHeader();
// The log's setting of a scenario's run, as its row names it: off, or the limit.
std::string logSetting(const Scenario& scenario);
void printRow(const Scenario& scenario, const Result& result);
// The lines that list a scenario's slowest steps, its name first.
std::vector<std::string> slowestRows(const Scenario& scenario, const Result& result);

}  // namespace bench

#endif

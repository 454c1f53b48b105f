#ifndef QUAZOR_BENCH_PLAY_H
#define QUAZOR_BENCH_PLAY_H

// One scenario played and measured in a child process of its own, in a fresh temporary
// directory, with fresh singletons: the game started as the program entry starts it,
// the scenario's script pressing its keys, the loop driven by the stepper, the terminal
// counted, the log copied and read back. The child sends its figures through a pipe and
// leaves without tearing the engine down.

#include <string>

#include "Result.h"
#include "Scenarios.h"

namespace bench {

// keepLogs, when not empty, is a folder for the scenario's whole log (NAME.log) and a
// table of its steps (NAME.steps.csv). False when the child failed or sent no figures.
[[nodiscard]] bool runInChild(const Scenario& scenario, const std::string& keepLogs, Result& result);

}  // namespace bench

#endif

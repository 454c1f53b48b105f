#ifndef QUAZOR_TESTS_WATCHDOG_H
#define QUAZOR_TESTS_WATCHDOG_H

// Ties what a test process starts to the life of that process. tmux servers daemonise
// (their parent is init, not the test) and the games run below them, so a test that
// ctest kills at its timeout, or that crashes, would leave them running. The watchdog
// ends them once the test process is gone, however it went.
//
// At its first use in a process, watchChildren() puts a mark of this process's own into
// the environment, so that every command started from then on carries it, and tmux hands
// it on to the programs of its panes. It then starts the watchdog: a process of its own
// session, outside the test's tree (a kill of the test's process tree or group misses
// it), that waits on a pipe only the test process holds open. At end of file it kills
// every process that carries the mark, and every descendant of one, until none is left.

#include <sys/types.h>

#include <string>

namespace e2e {

// The environment variable that holds the mark.
inline constexpr const char* kWatchVariable = "QUAZOR_TEST_WATCH";

// Starts the watchdog of this process, once; a forked child that calls it gets one of
// its own. Call it before starting anything that may outlive the test.
void watchChildren();

// Whether the process runs and is the one that started at startTime (field 22 of
// /proc/PID/stat, in clock ticks since boot): a zombie or a process that took over the
// number counts as gone.
bool processRuns(pid_t pid, unsigned long long startTime);
// The start time of a running process, 0 when there is none.
unsigned long long processStartTime(pid_t pid);

}  // namespace e2e

#endif

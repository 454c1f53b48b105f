#ifndef QUAZOR_BENCH_CHILD_H
#define QUAZOR_BENCH_CHILD_H

// A measurement taken in a child process of its own, so that every run starts with fresh
// singletons: the child writes its figures as text, the parent reads them back through a
// pipe. The child leaves without tearing the engine down: the world's shutdown would
// delete and log every object, and the figures are taken by then.

#include <cstdio>
#include <functional>
#include <string>

namespace bench {

// Runs measure in a child, which writes its figures to out; text is all it wrote. False
// when no child could be started, or it failed or could not send its figures.
[[nodiscard]] bool measureInChild(const std::function<void(std::FILE* out)>& measure, std::string& text);

}  // namespace bench

#endif

// What a fit run shows from C++ on the calling thread: the engine's trace
// (SimplexObserver) and the batch's progress line (FitObserver), both
// written to Python's sys.stdout / sys.stderr with the GIL taken for the
// call, since the engine runs without it.  Calling thread only.
#ifndef CURVETOOLS_PYTHON_SRC_FIT_OBSERVERS_H
#define CURVETOOLS_PYTHON_SRC_FIT_OBSERVERS_H

#include <chrono>

#include "kernel/simplex.h"
#include "parallel/progress.h"

// A SimplexObserver's print: text to sys.stdout.  Takes the GIL (a no-op
// when it is held already).
void PrintTraceToPython(const char *text, void *context);

// One batch's progress line on sys.stderr (parallel/progress.h).
struct ProgressLine {
  std::chrono::steady_clock::time_point started;
  bool terminal;  // sys.stderr is a terminal: redraw in place
  curvetools::ProgressDisplay display;
  bool closed;
};

// Starts the line's clock; with the GIL held (it asks sys.stderr).
void ProgressLineStart(ProgressLine *line);
// A FitObserver's progress, context a ProgressLine; without the GIL.
void ProgressLineDraw(int64_t done, int64_t total, bool final, void *context);

#endif

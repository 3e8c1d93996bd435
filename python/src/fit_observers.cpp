/*
 * Passes text from the engine to Python's sys streams: trace text goes straight to WriteTo, while
 * progress calls first go through the state that ProgressLineStart must have set, which holds the
 * clock, the display and the closed flag.
 */
#include "python/src/fit_observers.h"

#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace {

// No exception may leave a callback of the engine: a stream that fails
// (closed, replaced by something without write) loses the text only.
void WriteTo(const char *stream, const char *text) {
  // Taken outside the try, so the GIL is still held when the stream object and a caught exception
  // drop their Python references.
  py::gil_scoped_acquire held;
  try {
    // Looked up on every call, so a sys.stdout or sys.stderr replaced during the run gets the
    // later text.
    py::object file = py::module_::import("sys").attr(stream);
    file.attr("write")(text);
    file.attr("flush")();
  } catch (py::error_already_set &) {
  }
}

}  // namespace

void PrintTraceToPython(const char *text, void *) { WriteTo("stdout", text); }

void ProgressLineStart(ProgressLine *line) {
  line->started = std::chrono::steady_clock::now();
  line->display = curvetools::ProgressDisplay{};
  line->closed = false;
  py::object isatty = py::module_::import("sys").attr("stderr").attr("isatty");
  line->terminal = py::cast<bool>(isatty());
}

void ProgressLineDraw(int64_t done, int64_t total, bool final, void *context) {
  ProgressLine *line = static_cast<ProgressLine *>(context);
  if (line->closed) return;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - line->started).count();
  char text[curvetools::ProgressTextSize + 8];
  if (curvetools::ProgressText(&line->display, static_cast<int32_t>(done),
                               static_cast<int32_t>(total), elapsed, line->terminal, final,
                               "curves", text, static_cast<int32_t>(sizeof text)) > 0)
    WriteTo("stderr", text);
  // The final draw closes the line even when it gave no text; later calls then return early until
  // ProgressLineStart resets it.
  line->closed = final;
}

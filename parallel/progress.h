// Progress text for long loops: one line "  41230/200000 curves  8123/s
// 0:19 left", and the text to print now for a terminal (redrawn in place
// with "\r") or for a log (a plain line every ProgressLineSeconds).
//
// Pure functions: nothing is printed here and nothing is kept between calls
// but the caller's ProgressDisplay.  The caller prints the text on its own
// thread (a host module on the calling thread, in ParallelFor's poll).
// Buffers are the caller's; text is cut to fit size (always terminated when
// size >= 1) and the length written is returned.
#ifndef CURVETOOLS_PARALLEL_PROGRESS_H
#define CURVETOOLS_PARALLEL_PROGRESS_H

#include <stdint.h>

namespace curvetools {

// No progress is shown for runs shorter than this.
const double ProgressDelaySeconds = 2.0;
// Not on a terminal: a new line at most this often.
const double ProgressLineSeconds = 5.0;
// Enough for any text below with a noun of up to 40 characters.
const int32_t ProgressTextSize = 160;

// "  <done>/<total> <noun>  <rate>/s  <m:ss> left", done right-aligned to the
// width of total; the rate has one decimal below 10 per second; the time left
// (rounded to the second) is h:mm:ss from an hour on, and "--:--" beyond
// 99:59:59.  Rate and time left are left out while done < 1 or elapsed is
// not positive.  noun NULL means "items".
int32_t FormatProgress(int32_t done, int32_t total, double elapsedSeconds, const char *noun,
                       char line[], int32_t size);

// Whether a run this old shows progress at all: elapsed > ProgressDelaySeconds.
bool ShowProgress(double elapsedSeconds);

// What one run has shown so far; zero-initialise it before the first call.
struct ProgressDisplay {
  bool ownDelay;        // set before the first call: delaySeconds replaces
  double delaySeconds;  // ProgressDelaySeconds for this run
  bool shown;          // something was printed
  double lastSeconds;  // elapsed time of the last text
  int32_t lastLength;  // length of the last line drawn
};

// The text to print now (length 0: nothing).  Not final: nothing until
// ShowProgress (or elapsed > the display's own delay); then on a terminal "\r" + the line, padded with blanks over
// a longer previous one, at every call; otherwise the line + "\n", at most
// every ProgressLineSeconds.  final (the last call of a run): once anything
// was shown, the closing text, which ends with "\n"; else nothing.
int32_t ProgressText(ProgressDisplay *display, int32_t done, int32_t total, double elapsedSeconds,
                     bool terminal, bool final, const char *noun, char text[], int32_t size);

}  // namespace curvetools

#endif

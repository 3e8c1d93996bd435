// Progress lines: rate = done / elapsed, time left = (total - done) / rate.
#include "parallel/progress.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace curvetools {

namespace {

// Room for any two or three longs, so that no format can be cut.
const int TimeTextSize = 64;

// snprintf's count, cut to what fits in size.
int32_t Written(int n, int32_t size) {
  // snprintf returns the length it wanted: 25 characters into size 10 leave 9 and the terminator.
  if (n < 0 || size < 1) return 0;
  return n < size ? n : size - 1;
}

// "m:ss", "h:mm:ss", or "--:--" beyond 99:59:59.
void FormatSeconds(double seconds, char out[TimeTextSize]) {
  // Written as a negation so that NaN gets the dashes too; 359999.5 itself would round to
  // 100:00:00.
  if (!(seconds < 359999.5)) {
    snprintf(out, TimeTextSize, "--:--");
    return;
  }
  // Rounding before the split carries over: 3599.6 becomes 3600 and prints 1:00:00, not 59:60.
  long s = lround(seconds < 0 ? 0 : seconds);
  if (s >= 3600)
    snprintf(out, TimeTextSize, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    snprintf(out, TimeTextSize, "%ld:%02ld", s / 60, s % 60);
}

}  // namespace

int32_t FormatProgress(int32_t done, int32_t total, double elapsedSeconds, const char *noun,
                       char line[], int32_t size) {
  if (size < 1) return 0;
  if (noun == nullptr) noun = "items";
  char totalText[16];
  int width = snprintf(totalText, sizeof totalText, "%d", static_cast<int>(total));
  if (!(done >= 1 && elapsedSeconds > 0))
    return Written(snprintf(line, size, "  %*d/%s %s", width, static_cast<int>(done), totalText, noun), size);
  // With 50 of 200 done in 10 seconds, rate is 5 and the remaining 150 items give 0:30 left.
  double rate = done / elapsedSeconds;
  char left[TimeTextSize];
  FormatSeconds((total - static_cast<double>(done)) / rate, left);
  return Written(snprintf(line, size, rate < 10 ? "  %*d/%s %s  %.1f/s  %s left" : "  %*d/%s %s  %.0f/s  %s left",
                          width, static_cast<int>(done), totalText, noun, rate, left),
                 size);
}

bool ShowProgress(double elapsedSeconds) { return elapsedSeconds > ProgressDelaySeconds; }

int32_t ProgressText(ProgressDisplay *display, int32_t done, int32_t total, double elapsedSeconds,
                     bool terminal, bool final, const char *noun, char text[], int32_t size) {
  if (size < 1) return 0;
  text[0] = '\0';
  const bool due = display->ownDelay ? elapsedSeconds > display->delaySeconds : ShowProgress(elapsedSeconds);
  // A final call skips both the delay and the log interval; it depends only on whether an earlier
  // call showed something.
  if (final ? !display->shown : !due) return 0;
  if (!final && !terminal && display->shown &&
      elapsedSeconds - display->lastSeconds < ProgressLineSeconds)
    return 0;
  int32_t length = 0;
  if (terminal) text[length++] = '\r';
  // With size 1 the "\r" already fills the buffer; stepping back leaves FormatProgress one byte,
  // and the terminator replaces the "\r".
  if (length >= size) length = size - 1;
  int32_t lineLength = FormatProgress(done, total, elapsedSeconds, noun, text + length, size - length);
  length += lineLength;
  // A 36-character line after one of 40 gets four blanks, which count towards lastLength; the "\r"
  // does not.
  if (terminal)
    while (lineLength < display->lastLength && length < size - 1) {
      text[length++] = ' ';
      ++lineLength;
    }
  // When the buffer is full the newline is dropped, since the last byte belongs to the terminator.
  if ((final || !terminal) && length < size - 1) text[length++] = '\n';
  text[length] = '\0';
  display->shown = true;
  display->lastSeconds = elapsedSeconds;
  display->lastLength = lineLength;
  return length;
}

}  // namespace curvetools

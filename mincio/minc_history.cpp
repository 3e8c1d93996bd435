/*
 * Builds a time-stamped line for a call in the caller's buffer, and joins a line to an existing
 * history in a fresh allocation.
 */
#include "mincio/minc_history.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace curvetools {

void MincHistoryLine(const char *call, char line[], size_t size) {
  if (size < 2) {
    if (size == 1) line[0] = '\0';
    return;
  }
  time_t now = time(nullptr);
  struct tm local;
  char stamp[64] = "";
  if (localtime_r(&now, &local) != nullptr) strftime(stamp, sizeof stamp, "%a %b %e %H:%M:%S %Y", &local);
  int written = snprintf(line, size, "%s>>> %s", stamp, call);
  // snprintf returns the length it wanted, not what it stored, so the length is capped to leave
  // two bytes: with size 10, at most 8 characters stay, then the newline and the NUL.
  size_t length = written < 0 ? 0 : (size_t)written;
  if (length > size - 2) length = size - 2;
  line[length] = '\n';
  line[length + 1] = '\0';
}

char *MincAppendHistory(const char *history, const char *line) {
  if (history == nullptr) history = "";
  size_t old = strlen(history), added = strlen(line);
  bool gap = old > 0 && history[old - 1] != '\n';
  char *text = (char *)malloc(old + gap + added + 1);
  if (text == nullptr) return nullptr;
  memcpy(text, history, old);
  if (gap) text[old] = '\n';
  memcpy(text + old + gap, line, added + 1);
  return text;
}

}  // namespace curvetools

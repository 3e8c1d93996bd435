// One line of a MINC file's history, as MINC tools write it: the local time
// as ctime gives it, ">>> ", the call, a newline.
//
// MincHistoryLine writes the line for call into line[] (size bytes, cut to
// fit and always ended by a newline and a NUL).  MincAppendHistory returns a
// new text, malloc'ed, the caller's to free: history (null or "" for none)
// with the line after it, a newline put between when history lacks one;
// null when out of memory.  Any thread.
#ifndef CURVETOOLS_MINCIO_MINC_HISTORY_H
#define CURVETOOLS_MINCIO_MINC_HISTORY_H

#include <stddef.h>

namespace curvetools {

void MincHistoryLine(const char *call, char line[], size_t size);
char *MincAppendHistory(const char *history, const char *line);

}  // namespace curvetools

#endif

/*
 * Gives each status its fixed text and formats the one-line message of a failure. No state is
 * kept: the texts are static and the message goes into the caller's buffer. MincFail hands back
 * the status it was given, so a failing function sets its message and returns in one statement.
 */
#include "mincio/minc_status.h"

#include <stdarg.h>
#include <stdio.h>

namespace curvetools {

namespace {

// In the enum's order, one for each status.
const char *const StatusTexts[] = {
    "done",
    "no such file",
    "not a MINC file",
    "asks for what the file or the data cannot give",
    "exists",
    "the library or the file system failed",
    "out of memory",
    "is a symbolic link",
    "is a folder",
    "is not a regular file",
    "is compressed",
    "is a 64-bit data netCDF file (CDF5)",
    "the netCDF header is damaged",
    "the netCDF header is cut short",
    "is shorter than its header says",
    "has other hard links",
    "cannot look at the file",
    "cannot open the file",
    "cannot read the file",
    "in use by another program (locked)",
    "replaced by other programs again and again",
    "no room for the new file",
    "cannot make a new file in its folder",
    "cannot copy the file",
    "refused",
    "the change failed",
    "cannot keep the file's owner or permissions",
    "cannot sync the new file to disk",
    "cannot put the new file in place",
    "written, but the folder could not be synced",
    "written, but cannot sync it to disk",
};
// Stops the build when a status is added without its text; two texts in the wrong order still
// compile.
static_assert(sizeof StatusTexts / sizeof StatusTexts[0] == MincStatusCount, "one text for each status");

}  // namespace

const char *MincStatusText(MincStatus status) {
  // MincStatusCount is one past the last text, so it is refused too.
  if (status < MincOk || status >= MincStatusCount) return "unknown status";
  return StatusTexts[status];
}

MincStatus MincFail(MincMessage *message, MincStatus status, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // A longer line is cut to 511 characters and its terminator.
  vsnprintf(message->text, sizeof message->text, format, arguments);
  va_end(arguments);
  // One line: a file name with a newline in it must not break it.
  for (char *c = message->text; *c != '\0'; c++) {
    if (*c == '\n' || *c == '\r') *c = ' ';
  }
  return status;
}

}  // namespace curvetools

#include "minc_status.h"

#include <stdarg.h>
#include <stdio.h>

MincStatus MincFail(MincMessage *message, MincStatus status, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(message->text, sizeof message->text, format, arguments);
  va_end(arguments);
  // One line: a file name with a newline in it must not break it.
  for (char *c = message->text; *c != '\0'; c++) {
    if (*c == '\n' || *c == '\r') *c = ' ';
  }
  return status;
}

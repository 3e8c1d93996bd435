/*
 * Copies text out byte by byte, writing control bytes as three octal digits: a line feed becomes
 * \012.
 */
#include "tools/propstamp/escaped_text.h"

#include <string.h>

void PrintEscaped(FILE *out, const char *text, int32_t length) {
  for (int32_t i = 0; i < length; i++) {
    // Unsigned, so that bytes from 0x80 up do not compare as negative and get escaped.
    unsigned char c = (unsigned char)text[i];
    if (c < 0x20 || c == 0x7f) {
      fprintf(out, "\\%03o", c);
    } else {
      fputc(c, out);
    }
  }
}

void PrintEscapedText(FILE *out, const char *text) {
  size_t length = strlen(text);
  PrintEscaped(out, text, length > INT32_MAX ? INT32_MAX : (int32_t)length);
}

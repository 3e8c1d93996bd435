// Text from the command line or a file in a one-line message: control
// characters (and DEL) become \ooo, so that a name or a value holding a
// line break cannot split the message or move the terminal's cursor.
#ifndef CURVETOOLS_TOOLS_PROPSTAMP_ESCAPED_TEXT_H
#define CURVETOOLS_TOOLS_PROPSTAMP_ESCAPED_TEXT_H

#include <stdint.h>
#include <stdio.h>

// length bytes of text (NULs included) to out, escaped.
void PrintEscaped(FILE *out, const char *text, int32_t length);

// The same for a NUL-terminated text.
void PrintEscapedText(FILE *out, const char *text);

#endif

// The number list of a "double" attribute: items separated by commas, each
// item one number as strtod reads it, with white space allowed before and
// after it ("1.5, 2 ,3e2").
//
// ParseDoubleList reads text (NUL-terminated, not written).  On ParseOk,
// *values is a new array of *count doubles (count >= 1) that the caller
// releases with free().  On any other status *values is NULL and *count is 0;
// for ParseNotANumber and ParseOutOfRange, *bad tells which item it was (its
// place in text and its number, counted from 1).  Nothing is printed.
//
// The list grows geometrically through ListReallocate (realloc unless a test
// swaps it), so n values cost O(log n) reallocations.
#ifndef CURVETOOLS_TOOLS_PROPSTAMP_DOUBLE_LIST_H
#define CURVETOOLS_TOOLS_PROPSTAMP_DOUBLE_LIST_H

#include <stddef.h>
#include <stdint.h>

enum ParseStatus {
  ParseOk = 0,
  ParseNotANumber,   // an empty item, no number, or something after the number
  ParseOutOfRange,   // the number's magnitude is beyond what a double holds
  ParseOutOfMemory,  // the list could not grow
};

struct BadItem {
  int32_t number;     // 1 for the first item
  const char *start;  // first character of the item in text
  int32_t length;     // characters up to the next comma or the end
};

ParseStatus ParseDoubleList(const char *text, double **values, int32_t *count, BadItem *bad);

// The allocator behind the list's growth: realloc's contract.
extern void *(*ListReallocate)(void *block, size_t bytes);

#endif

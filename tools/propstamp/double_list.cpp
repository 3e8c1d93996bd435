// ParseDoubleList: strict reading of a comma-separated list of numbers.
#include "tools/propstamp/double_list.h"

#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

void *(*ListReallocate)(void *block, size_t bytes) = realloc;

namespace {

const int32_t FirstCapacity = 16;
// ncattput takes the number of values as an int.
const int32_t MaxValues = INT32_MAX;

// Makes room for one more value: capacity doubles, so reallocations stay
// logarithmic in the number of values.
bool MakeRoom(double **values, int32_t count, int32_t *capacity) {
  if (count < *capacity) return true;
  if (count == MaxValues) return false;
  int32_t grown = *capacity == 0 ? FirstCapacity
                  : *capacity > MaxValues / 2 ? MaxValues
                                              : 2 * *capacity;
  if ((size_t)grown > SIZE_MAX / sizeof(double)) return false;
  void *block = ListReallocate(*values, (size_t)grown * sizeof(double));
  if (block == NULL) return false;
  *values = (double *)block;
  *capacity = grown;
  return true;
}

// Reads one item, text[0 .. length-1]: one number with only white space
// around it.
ParseStatus ReadItem(const char *item, size_t length, double *value) {
  const char *end = item + length;
  const char *p = item;
  while (p < end && isspace((unsigned char)*p)) p++;
  // strtod would skip white space past the item's end, and read a number
  // that began after the item's comma; an item of blanks is empty.
  if (p == end) return ParseNotANumber;
  char *stop = NULL;
  errno = 0;
  double number = strtod(p, &stop);
  if (stop == p || stop > end) return ParseNotANumber;
  for (const char *q = stop; q < end; q++) {
    if (!isspace((unsigned char)*q)) return ParseNotANumber;
  }
  // Overflow gives +-HUGE_VAL; an underflow keeps the nearest small value.
  if (errno == ERANGE && isinf(number)) return ParseOutOfRange;
  *value = number;
  return ParseOk;
}

}  // namespace

ParseStatus ParseDoubleList(const char *text, double **values, int32_t *count, BadItem *bad) {
  double *list = NULL;
  int32_t n = 0, capacity = 0;
  const char *item = text;
  for (;;) {
    const char *comma = strchr(item, ',');
    size_t length = comma != NULL ? (size_t)(comma - item) : strlen(item);
    ParseStatus status = ParseOk;
    double value = 0.0;
    if (!MakeRoom(&list, n, &capacity)) {
      status = ParseOutOfMemory;
    } else {
      status = ReadItem(item, length, &value);
    }
    if (status != ParseOk) {
      free(list);
      *values = NULL;
      *count = 0;
      if (status != ParseOutOfMemory) {
        bad->number = n + 1;
        bad->start = item;
        bad->length = length > (size_t)INT32_MAX ? INT32_MAX : (int32_t)length;
      }
      return status;
    }
    list[n++] = value;
    if (comma == NULL) break;
    item = comma + 1;
  }
  *values = list;
  *count = n;
  return ParseOk;
}

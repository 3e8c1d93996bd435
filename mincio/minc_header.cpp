/*
 * Releases the memory a header owns, down to the text and numbers of each attribute, and does the
 * size arithmetic that tells how many voxels an image has and whether they can be held.
 */
#include "mincio/minc_header.h"

#include <stdlib.h>
#include <unistd.h>

namespace curvetools {

void MincFreeHeader(MincHeader *header) {
  free(header->frameStarts);
  free(header->frameLengths);
  free(header->history);
  for (int32_t v = 0; v < header->variableCount; v++) {
    MincAttributeSet *set = &header->variables[v];
    for (int32_t a = 0; a < set->count; a++) {
      free(set->attributes[a].text);
      free(set->attributes[a].numbers);
    }
    free(set->attributes);
  }
  free(header->variables);
  // Null pointers and a count of 0 make a second call harmless.
  header->frameStarts = header->frameLengths = nullptr;
  header->history = nullptr;
  header->variables = nullptr;
  header->variableCount = 0;
}

int64_t MincVoxelCount(const MincHeader *header) {
  int64_t count = 1;
  for (int32_t d = 0; d < header->dimensionCount; d++) count *= header->dimensions[d].size;
  return count;
}

bool MincFitsInMemory(int64_t count, int64_t size) {
  // Dividing tests the product before it is formed: for size 8 the largest count let through is
  // 1152921504606846975.
  if (count < 0 || size <= 0 || count > INT64_MAX / size) return false;
  uint64_t bytes = (uint64_t)count * (uint64_t)size;
  if (bytes > (uint64_t)SIZE_MAX) return false;
  long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  // Memory unknown: only the overflow check holds.
  return pages <= 0 || pageSize <= 0 || bytes <= (uint64_t)pages * (uint64_t)pageSize;
}

}  // namespace curvetools

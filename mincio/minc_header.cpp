#include "minc_header.h"

#include <stdlib.h>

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

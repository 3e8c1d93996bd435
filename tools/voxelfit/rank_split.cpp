// Chunks of the voxel list dealt out to the processes in turn.
#include "rank_split.h"

std::vector<int32_t> RankItems(int32_t total, int32_t processes, int32_t rank) {
  std::vector<int32_t> items;
  for (int64_t first = (int64_t)rank * RankChunk; first < total; first += (int64_t)processes * RankChunk) {
    int64_t end = first + RankChunk < total ? first + RankChunk : total;
    for (int64_t k = first; k < end; k++) items.push_back((int32_t)k);
  }
  return items;
}

// The size of the blocks that process 0 hands out.
#include "tools/voxelfit/voxel_share.h"

int64_t ShareBlock(int64_t remaining, int32_t processes, int32_t threads, int32_t frames) {
  int64_t block = remaining / (4 * (int64_t)processes);
  int64_t least = (int64_t)ShareClaim * (threads > 0 ? threads : 1);
  if (block < least) block = least;
  block = (block + ShareClaim - 1) / ShareClaim * ShareClaim;
  // A block's curves and its results (5 values a voxel) each in one message.
  int64_t most = ((int64_t)1 << 28) / (frames > 5 ? frames : 5) / ShareClaim * ShareClaim;
  if (most < ShareClaim) most = ShareClaim;
  if (block > most) block = most;
  if (block > remaining) block = remaining;
  return block;
}


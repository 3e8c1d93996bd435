// Which voxels each MPI process fits: the list of voxels to fit is cut into
// chunks of RankChunk, and chunk c goes to process c mod processes.  Voxels
// outside the mask are not in the list, so they cost nobody anything, and
// fits that cost more (more evaluations, often neighbours in the image) are
// spread over every process instead of falling to one.
//
// RankItems returns the positions in the list (0 .. total-1, ascending)
// that process `rank` fits.  Pure; any thread.
#ifndef CURVETOOLS_RANK_SPLIT_H
#define CURVETOOLS_RANK_SPLIT_H

#include <stdint.h>

#include <vector>

const int32_t RankChunk = 64;

std::vector<int32_t> RankItems(int32_t total, int32_t processes, int32_t rank);

#endif

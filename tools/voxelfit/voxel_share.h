// The voxels of an MPI run shared out on demand: process 0 holds every
// curve and a counter of the voxels to fit (those in the mask, so voxels
// outside it cost nobody anything; the batch fit's FitClaim).  Its own
// threads take 64 voxels at a time from the counter; each other process asks for a block, is sent its
// curves, asks for the next before fitting it (so that it never waits for
// work) and sends back the results.  Blocks shrink as the counter runs out
// (the remaining voxels over four times the processes, never under 64 per
// thread of the asker), so a process whose fits take more evaluations, or
// whose cores are busier, simply takes fewer blocks, and all finish
// together.
//
// Which process fits a voxel changes from run to run; its result does not:
// it depends on its own curve alone (voxel_fit.h).  Only the calling thread
// sends and receives (process_group.h).
#ifndef CURVETOOLS_TOOLS_VOXELFIT_VOXEL_SHARE_H
#define CURVETOOLS_TOOLS_VOXELFIT_VOXEL_SHARE_H

#include <stdint.h>

#include <vector>

#include "tools/voxelfit/process_group.h"
#include "tools/voxelfit/voxel_fit.h"

// Voxels a thread of process 0 takes at a time, and the unit of blocks.
const int32_t ShareClaim = 64;

// The block handed to a process of `threads` threads when `remaining`
// voxels are left among `processes` processes: at least 64 per thread, a
// multiple of 64, at most remaining, and small enough that its curves
// (frames doubles each) fit in one message.
int64_t ShareBlock(int64_t remaining, int32_t processes, int32_t threads, int32_t frames);

// On process 0: every item of source fitted, here and on the others, into
// results (five planes of source->count, voxel_fit.h); seconds[r] receives
// the time process r spent fitting.  Its own threads fit through the batch
// fit, claiming from the same counter that the blocks come from, while the
// calling thread answers the others from the fit's observer.  show: the
// progress of the whole run on standard error.  False when a process ran
// out of memory (the results are then not all valid).
bool FitWithProcesses(const ProcessGroup *group, const FitProblem *problem, const CurveSource *source,
                      int32_t threads, bool show, double results[], std::vector<double> *seconds);

// On every other process: blocks from process 0 until it has none left.
void FitForProcessZero(const ProcessGroup *group, const FitProblem *problem, int32_t threads);

#endif

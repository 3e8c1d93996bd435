// The five result images of a run: <prefix>_p0.mnc, _p1, _p2, _cost and
// _exitflag, with the input's spatial geometry, stored as doubles, put in
// place as one set (mincio's file_set.h, the set named by the prefix).
//
// RecoverFitOutputs finishes or undoes a commit of the set that a kill
// interrupted; a run calls it before anything else.  OpenFitOutputs
// creates all five under temporary names (mincio's writer), so that an
// unwritable folder or an existing target (without clobber) shows before
// any fitting; on failure none is left.  The writer lists the temporaries
// for removal on a fatal signal (pending_files.h).  WriteFitOutputs takes the
// five voxel arrays (in the geometry's column-major order), writes and
// syncs them aside and commits the set: a kill at any moment leaves the
// old set or the new one, once the next run has recovered.
// CloseFitOutputs abandons what is still open.  Calling thread only
// (libminc).  Messages: one line naming the file; libminc's and HDF5's
// own output is held back meanwhile.  *note: "" or the one line a
// recovery had to say.
#ifndef CURVETOOLS_TOOLS_VOXELFIT_MAP_OUTPUTS_H
#define CURVETOOLS_TOOLS_VOXELFIT_MAP_OUTPUTS_H

#include <stdint.h>

#include <string>

#include "mincio/minc_header.h"
#include "mincio/minc_status.h"
#include "mincio/minc_volume_write.h"

using namespace curvetools;

const int32_t FitOutputCount = 5;
extern const char *const FitOutputNames[FitOutputCount];  // "p0", "p1", "p2", "cost", "exitflag"

// How long a commit waits for another writer of the set or of a target.
const int32_t FitOutputsWaitMs = 10000;

struct FitOutputs {
  std::string prefix;
  std::string paths[FitOutputCount];
  MincWriter *writers[FitOutputCount];
  int32_t dimensionCount;
  int64_t sizes[MincMaxDimensions];
  bool clobber;
  int32_t waitMs;  // FitOutputsWaitMs; a test may shorten it
};

MincStatus RecoverFitOutputs(const char *prefix, MincMessage *note, MincMessage *message);

// dimensions: the spatial ones, fastest first.  history: the whole text to
// store.  settings: the attribute set carried by every file (its name is
// the group variable's); each file also gets its own "quantity" text.
MincStatus OpenFitOutputs(const char *prefix, int32_t format, bool clobber, int32_t dimensionCount,
                          const MincDimension dimensions[], const char *history,
                          const MincAttributeSet *settings, int32_t copiedCount,
                          const MincAttributeSet copied[], FitOutputs *outputs,
                          MincMessage *message);
MincStatus WriteFitOutputs(FitOutputs *outputs, const double *const images[FitOutputCount],
                           MincMessage *note, MincMessage *message);
void CloseFitOutputs(FitOutputs *outputs);

#endif

// The five result images of a run: <prefix>_p0.mnc, _p1, _p2, _cost and
// _exitflag, with the input's spatial geometry, stored as doubles.
//
// OpenFitOutputs creates all five under temporary names (mincio's writer),
// so that an unwritable folder or an existing target (without clobber)
// shows before any fitting; on failure none is left.  WriteFitOutputs takes
// the five voxel arrays (in the geometry's column-major order), writes them
// and renames all five into place; if any step fails, the ones this call
// placed are removed again, so a run leaves all five or none.
// CloseFitOutputs abandons what is still open.  Calling thread only
// (libminc).  Messages: one line naming the file.
#ifndef CURVETOOLS_FIT_OUTPUTS_H
#define CURVETOOLS_FIT_OUTPUTS_H

#include <stdint.h>

#include <string>

#include "minc_header.h"
#include "minc_status.h"
#include "minc_volume_write.h"

const int32_t FitOutputCount = 5;
extern const char *const FitOutputNames[FitOutputCount];  // "p0", "p1", "p2", "cost", "exitflag"

struct FitOutputs {
  std::string paths[FitOutputCount];
  MincWriter *writers[FitOutputCount];
  int32_t dimensionCount;
  int64_t sizes[MincMaxDimensions];
  bool clobber;
};

// dimensions: the spatial ones, fastest first.  history: the whole text to
// store.  settings: the attribute set carried by every file (its name is
// the group variable's); each file also gets its own "quantity" text.
MincStatus OpenFitOutputs(const char *prefix, int32_t format, bool clobber, int32_t dimensionCount,
                          const MincDimension dimensions[], const char *history,
                          const MincAttributeSet *settings, int32_t copiedCount,
                          const MincAttributeSet copied[], FitOutputs *outputs,
                          MincMessage *message);
MincStatus WriteFitOutputs(FitOutputs *outputs, const double *const images[FitOutputCount],
                           MincMessage *message);
void CloseFitOutputs(FitOutputs *outputs);

#endif

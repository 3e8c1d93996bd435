// The geometry mincwrite gives the new file: dimensions fastest-varying
// first (minc_header.h), frame times for a dimension named time, and the
// history to carry on.  It comes from a template file's header
// (GeometryFromHeader) or from an info struct as mincinfo returns it
// (GeometryFromInfo, which needs DimensionNames, Starts and Steps and reads
// ImageSize, DirectionCosines, FrameStarts, FrameLengths and History when
// they are there; empty frame fields count as absent).  Frame times the
// template or the info does not give stay null: none are made up.
// GeometryFitVolume then matches the volume's size to it, dropping the
// time dimension when the volume has none.
//
// Everything a WriteGeometry points to comes from mxCalloc and lives until
// the call ends.  GeometryFromInfo and GeometryFitVolume return null or
// the error to raise.  Calling thread only.
#ifndef CURVETOOLS_MODULES_MINCWRITE_WRITE_GEOMETRY_H
#define CURVETOOLS_MODULES_MINCWRITE_WRITE_GEOMETRY_H

#include <stdint.h>

#include "host/failure.h"
#include "host/host.h"
#include "mincio/minc_header.h"

namespace curvetools {

struct WriteGeometry {
  int32_t count;
  MincDimension dimensions[MincMaxDimensions];
  bool sized;               // false: an info without ImageSize, sizes from the volume
  int32_t timeIndex;        // -1 for none
  double *frameStarts;      // frameStartCount values, or null: none given
  double *frameLengths;     // frameLengthCount values, or null: none given
  int64_t frameStartCount;  //   (the time size, once GeometryFitVolume agreed)
  int64_t frameLengthCount;
  char *history;  // "" for none
};

void GeometryFromHeader(const MincHeader *header, WriteGeometry *geometry);
const ModuleError *GeometryFromInfo(const mxArray *info, WriteGeometry *geometry);
const ModuleError *GeometryFitVolume(const mxArray *volume, WriteGeometry *geometry);

}  // namespace curvetools

#endif

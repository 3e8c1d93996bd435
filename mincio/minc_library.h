// What mincio asks of libminc and HDF5 beyond their calls: how a program
// ends, and how their failures are seen.
//
// MincProgramStart is for a console program, first in main, before any
// MINC call: HDF5 then leaves out its own clean-up at exit, which crashes
// on a file whose close failed (as on a full disk) and has nothing to do
// for a program that closes every file it opens.  A host module never
// calls it (HDF5 is then the host's).
//
// HDF5 reports some failed writes only on its error stack (a close on a
// full disk returns success).  MincHdf5ErrorsBegin routes HDF5's errors
// to a counter until MincHdf5ErrorsEnd, which puts the previous handler
// back and returns how many there were; errors libminc expects (its own
// probing) are not counted.
//
// libminc and HDF5 also print several lines of their own for one failure.
// MincQuietBegin sends standard error (file descriptor 2) to /dev/null
// until MincQuietEnd, so that a program's one line is the only one; what
// other threads print meanwhile is lost too.  Pairs nest as the calls do.
// Calling thread only (libminc and HDF5 state is process-wide).
#ifndef CURVETOOLS_MINCIO_MINC_LIBRARY_H
#define CURVETOOLS_MINCIO_MINC_LIBRARY_H

#include <stdint.h>

namespace curvetools {

void MincProgramStart();

// Keeps the libraries under libminc from printing on standard error, so
// that a failing call says one line of its own (minc_status.h): HDF5's
// automatic error stack off, netCDF errors returned as results (ncopts =
// 0), neither printed nor fatal.  MincOpenImageFile and MincCreateWriter
// call it; a program that calls libminc directly calls it first.
// Idempotent and cheap.
void MincQuietLibraries();

struct MincHdf5Errors {
  void *previous;       // the handler and its data before Begin
  void *previousData;
  int32_t before;       // the count at Begin
};
void MincHdf5ErrorsBegin(MincHdf5Errors *errors);
int32_t MincHdf5ErrorsEnd(MincHdf5Errors *errors);

struct MincQuiet {
  int savedError;       // a copy of descriptor 2, or -1
};
void MincQuietBegin(MincQuiet *quiet);
void MincQuietEnd(MincQuiet *quiet);

}  // namespace curvetools

#endif

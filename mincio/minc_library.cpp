// HDF5's exit, its error stack and standard error around libminc calls.
#include "mincio/minc_library.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <hdf5.h>
#include <minc.h>

namespace curvetools {

namespace {

int32_t Hdf5Errors = 0;

herr_t CountError(hid_t, void *) {
  Hdf5Errors++;
  return 0;
}

}  // namespace

void MincProgramStart() { H5dont_atexit(); }

void MincQuietLibraries() {
  // With it off HDF5 is also quiet at exit about what a damaged file left
  // inside it (its "infinite loop closing library" line).
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  ncopts = 0;
}

void MincHdf5ErrorsBegin(MincHdf5Errors *errors) {
  H5E_auto2_t previous = nullptr;
  errors->previousData = nullptr;
  H5Eget_auto2(H5E_DEFAULT, &previous, &errors->previousData);
  errors->previous = (void *)previous;
  errors->before = Hdf5Errors;
  H5Eset_auto2(H5E_DEFAULT, CountError, nullptr);
}

int32_t MincHdf5ErrorsEnd(MincHdf5Errors *errors) {
  H5Eset_auto2(H5E_DEFAULT, (H5E_auto2_t)errors->previous, errors->previousData);
  return Hdf5Errors - errors->before;
}

void MincQuietBegin(MincQuiet *quiet) {
  fflush(stderr);
  quiet->savedError = dup(2);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (quiet->savedError >= 0 && null >= 0) dup2(null, 2);
  if (null >= 0) close(null);
}

void MincQuietEnd(MincQuiet *quiet) {
  if (quiet->savedError < 0) return;
  fflush(stderr);
  dup2(quiet->savedError, 2);
  close(quiet->savedError);
  quiet->savedError = -1;
}

}  // namespace curvetools

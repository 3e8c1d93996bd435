// A MINC 2 file whose header claims an image of any size, made through
// libminc without writing a value (HDF5 stores no unwritten chunk), so
// that a few kilobytes claim terabytes.  Dimensions time, yspace, xspace
// of the sizes given (file order); the time variable has start 0 and step
// 60.  False when libminc refuses.  Calling thread only.
#ifndef CURVETOOLS_TESTS_SUPPORT_MINC_CLAIMING_FILE_H
#define CURVETOOLS_TESTS_SUPPORT_MINC_CLAIMING_FILE_H

#include <minc.h>

#include <string>

#include "mincio/minc_library.h"

using namespace curvetools;

namespace minctest {

inline bool MakeClaimingFile(const std::string &path, long frames, long rows, long columns) {
  MincQuietLibraries();
  int file = micreate(path.c_str(), NC_CLOBBER | MI2_CREATE_V2);
  if (file < 0) return false;
  const long sizes[3] = {frames, rows, columns};
  const char *names[3] = {MItime, MIyspace, MIxspace};
  int ids[3];
  bool made = true;
  for (int i = 0; i < 3; i++) made = made && (ids[i] = ncdimdef(file, names[i], sizes[i])) >= 0;
  int time = made ? micreate_std_variable(file, MItime, NC_DOUBLE, 0, nullptr) : -1;
  made = made && time >= 0 && miattputdbl(file, time, MIstart, 0) >= 0 &&
         miattputdbl(file, time, MIstep, 60) >= 0 &&
         micreate_std_variable(file, MIimage, NC_DOUBLE, 3, ids) >= 0 && ncendef(file) >= 0;
  return miclose(file) >= 0 && made;
}

}  // namespace minctest

#endif

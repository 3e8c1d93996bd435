#include "minc_quiet.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <minc.h>

void MincQuietLibraries(void) {
  // With it off HDF5 is also quiet at exit about what a damaged file left
  // inside it (its "infinite loop closing library" line).
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  ncopts = 0;
}

int MincQuietCall(int (*call)(void *context), void *context) {
  fflush(stderr);
  int saved = fcntl(2, F_DUPFD_CLOEXEC, 3);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  bool quiet = saved >= 0 && null >= 0 && dup2(null, 2) >= 0;
  if (null >= 0) close(null);
  int result = call(context);
  if (quiet) {
    fflush(stderr);
    dup2(saved, 2);
  }
  if (saved >= 0) close(saved);
  return result;
}

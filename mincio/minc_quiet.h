// Keeps the libraries under libminc from printing on standard error, so
// that a failing call says one line of its own (minc_status.h) and nothing
// else: HDF5's automatic error stack is switched off, and netCDF errors
// come back as results (ncopts = 0), neither printed nor fatal.
//
// MincQuietLibraries is called before any libminc open (MincOpenImageFile
// and MincCreateWriter call it themselves); a program that calls libminc
// directly calls it first.  Idempotent and cheap.  Calling thread only.
//
// MincQuietCall runs call with standard error (descriptor 2) sent to
// /dev/null: libminc's MINC 2 log ("Unable to open file", "Should not
// happen!") has no setting that stops it, whatever its verbosity.  Kept to
// the calls that print so (opening a file); standard error is back when it
// returns.
#ifndef CURVETOOLS_MINC_QUIET_H
#define CURVETOOLS_MINC_QUIET_H

void MincQuietLibraries(void);

int MincQuietCall(int (*call)(void *context), void *context);

#endif

// Ending a MINC file that libminc has open for writing, so that a failed
// close never leaves HDF5 in a state that crashes the process later.
//
// HDF5 (1.10) frees a file's state when its close fails (a full disk at
// the last flush) but keeps its identifier, which every later walk of the
// open files, and the library's clean-up at exit, then reads: a segfault,
// at exit or at the next file; and a flush that failed for want of space
// leaves its cache unable to close the file ever after.  So before the
// last flush of a MINC 2 file, the room for it is made sure of (the blocks
// of the file's address space allocated, the free space above what the
// caches hold); without it, the file is abandoned: its descriptor is
// pointed at an anonymous file in memory, so that the close writes there,
// succeeds, and lets go of everything.  A flush that fails all the same
// (an I/O error) leaves the file open, never looked at again here.
//
// MincCloseWritten closes file (a libminc id open on path) and returns
// whether everything written reached path's file; when it did not, the
// file at path holds what reached it before the failure (for a MINC 2
// file, maybe not a file HDF5 can open).  MincCloseAbandoned closes a file
// whose content is not wanted, writing as little as it can to it.  For a
// MINC 1 (netCDF) file both are miclose, which frees its state whatever
// the outcome.  Calling thread only (libminc keeps global state).
#ifndef CURVETOOLS_MINCIO_MINC_CLOSE_H
#define CURVETOOLS_MINCIO_MINC_CLOSE_H

namespace curvetools {

bool MincCloseWritten(int file, const char *path);
void MincCloseAbandoned(int file, const char *path);

}  // namespace curvetools

#endif

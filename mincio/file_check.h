// What a writer of an existing file makes sure of before it lets libminc
// write it (file_edit.h): that the name is the file itself, that the file
// is a MINC file (netCDF classic or HDF5) that libminc can write, and for
// netCDF that it is as long as its header says.  Each of these would otherwise let a write land
// elsewhere, turn a file that is not MINC into one, or pad a cut file into
// a whole-looking one.
//
// CheckOpenFile reads the file open on fd (any descriptor open for
// reading; its offset is not used) and prints nothing; *kind tells the
// layout found.  CheckFileForWriting does the same on a name: lstat first
// (a link is refused, not followed), then one descriptor opened without
// following links.  On MincCut, *cut tells the file's length and the
// length its header asks for.  No state; any thread.
#ifndef CURVETOOLS_MINCIO_FILE_CHECK_H
#define CURVETOOLS_MINCIO_FILE_CHECK_H

#include <stdint.h>

#include "mincio/minc_status.h"

namespace curvetools {

// The statuses (minc_status.h): MincOk; MincUnreadable (missing or
// unreadable; errno says why), MincIsLink (CheckFileForWriting only: the
// write would land on the link's target), MincNotRegular (a folder, a
// device, a pipe, ...), MincNotMinc (empty, or neither a netCDF classic
// nor an HDF5 signature), MincCompressed, MincNetcdf64Data (CDF5, which
// libminc cannot write), MincHeaderBroken (a netCDF header that is damaged
// or ends in the middle), MincCut (a netCDF file shorter than its header
// says).

enum FileKind {
  KindUnknown = 0,
  KindNetcdf,  // netCDF classic or 64-bit offset: MINC 1
  KindHdf5,    // HDF5: MINC 2 (or HDF5 that is not MINC, which libminc finds out)
};

struct CutFile {
  uint64_t length;  // bytes in the file
  uint64_t needed;  // bytes its header describes
};

MincStatus CheckOpenFile(int fd, CutFile *cut, FileKind *kind);
MincStatus CheckFileForWriting(const char *path, CutFile *cut);

}  // namespace curvetools

#endif

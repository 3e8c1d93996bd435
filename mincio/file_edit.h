// One change to an existing MINC file as a transaction, the one way every
// writer of an existing file goes: the name is checked (the file itself,
// not a link or a special file), the file is locked (file_lock.h, waiting
// up to waitMs), checked again through the lock (file_check.h: a MINC
// file libminc can write, whole), then copied beside itself; the caller's
// change is made on the copy, which is synced and renamed over the file,
// the folder synced, and the lock let go (file_replace.h).  A crash, a
// kill or a second writer leaves the old file or the whole new one, and a
// writer that comes later waits for the lock, so no reported change is
// ever undone by another writer.  The copy is on the pending-file list
// while it exists (pending_files.h).
//
// In place (options->inPlace), the change is made on the file itself under
// the lock, then the file is synced: no copy, no free space needed, other
// hard links kept, but a failure or a kill during the change may leave the
// file changed or damaged.
//
// vet (may be null) sees the checked file's layout before anything is
// written; a non-zero return refuses the call (MincRefused).  change makes
// the change on path (the copy, or in place the file) with libminc, closes
// it and reads it back; it returns 0 when the change is there as asked,
// else a code of the caller's own (MincChangeFailed).  Both get context;
// their code comes back in *result.  Nothing is printed.  Calling thread
// only (libminc keeps global state, and the in-place mode sets the
// environment variable that stops HDF5's own lock, which would refuse the
// file this process holds locked).
//
// On failure, message->text says what went wrong as the rest of a line
// after "<file>: " (the caller names the file, as it shows names), with
// the numbers and errno's text; for MincRefused and MincChangeFailed,
// whose reasons are the caller's, a generic line.  The statuses:
//  - refused before anything was written, the file as it was: MincMissing,
//    MincCannotLook (lstat failed), MincIsLink, MincIsFolder,
//    MincNotRegular, MincCannotOpen (for writing), MincBusy (another
//    holder kept the lock for the whole wait), MincUnstable (the name kept
//    changing to other files), MincUnreadable (the locked file cannot be
//    read), MincNotMinc (neither netCDF nor HDF5), MincCompressed,
//    MincNetcdf64Data (CDF5, which libminc cannot write), MincHeaderBroken,
//    MincCut, MincRefused, MincHardLinks (which a copy would split),
//    MincNoSpace (no room for the copy), MincCannotCreate (no copy in the
//    folder), MincCannotCopy;
//  - failed after the change began, the file as it was except in place:
//    MincChangeFailed, MincCannotKeepOwner, MincCannotSync,
//    MincCannotRename;
//  - the change is made, but a crash soon after may undo it:
//    MincFolderNotSynced (renamed, the folder's sync failed), MincNotSynced
//    (in place: written, the file's sync failed).
#ifndef CURVETOOLS_MINCIO_FILE_EDIT_H
#define CURVETOOLS_MINCIO_FILE_EDIT_H

#include <stdint.h>

#include "mincio/file_check.h"
#include "mincio/minc_status.h"

namespace curvetools {

struct MincEditOptions {
  bool inPlace;
  int32_t waitMs;                                // how long to wait for the lock
  int (*vet)(FileKind kind, void *context);      // may be null
  const char *inPlaceName;  // how the caller names the in-place mode (an option
                            // name, say) in messages; null: "in place"
};

typedef int (*MincEditChange)(const char *path, FileKind kind, void *context);

MincStatus MincEditFile(const char *path, const MincEditOptions *options, MincEditChange change, void *context,
                        int *result, MincMessage *message);

}  // namespace curvetools

#endif

// Changing a file by replacing it: a copy is made beside it (same folder,
// so the same file system), the caller changes the copy, and the copy is
// then synced and renamed over the original.  A crash or a kill at any
// moment leaves either the original or the whole new file under the name
// (plus, at worst, a stray copy "<name>.edit-XXXXXX" next to it after a
// kill -9; the fatal signals that pending_files.h catches remove it).
//
// The caller holds the original open as sourceFd (locked, see file_lock.h)
// for the whole exchange, and changes the copy only through its path.
// MakeCopyBeside copies sourceFd's bytes to a new file readable and
// writable by the caller alone; PutCopyInPlace gives it the original's
// owner, group and permission bits, syncs it, renames it over path and
// syncs the folder, holding an exclusive lock on the copy from before the
// rename until DropCopy, so that a writer that opens the new name meanwhile
// waits as it would on the original; DropCopy ends the exchange: it closes
// the copy and removes it unless it was put in place (any time, also after
// a failed PutCopyInPlace).  The copy's name is on the pending-file list
// from its creation until it is in place or removed.  Every file-system
// step goes through io_steps.h.  The copy costs the time to read
// and write the file once and, until the rename, its size in free space.
// What the rename does not keep: other hard links to the original (they go
// on naming the old content), ACLs and extended attributes.  Not
// thread-safe for one ReplaceCopy; no state outside it.
#ifndef CURVETOOLS_MINCIO_FILE_REPLACE_H
#define CURVETOOLS_MINCIO_FILE_REPLACE_H

#include <limits.h>
#include <stdint.h>

#include "mincio/minc_status.h"

namespace curvetools {

struct ReplaceCopy {
  char path[PATH_MAX];  // the copy's name; "" when there is none
  int fd;               // open on the copy for reading and writing, -1 when none
  uint64_t needed;      // for MincNoSpace: bytes the copy needs
  uint64_t available;   // for MincNoSpace: bytes free for the caller
  int32_t pending;      // the copy's slot on the pending-file list, -1 when none
};

// On MincOk the copy exists and copy->path names it; on any other status
// there is no copy (nothing is left behind) and *error holds errno where
// one applies: MincNoSpace (the folder's file system has less free space
// than the file's size), MincCannotCreate (no new file in the folder:
// EACCES, EROFS, ENAMETOOLONG, ...), MincCannotCopy (reading the original
// or writing the copy failed).
MincStatus MakeCopyBeside(const char *path, int sourceFd, ReplaceCopy *copy, int *error);

// Ownership and mode of sourceFd's file onto the copy, lock, fsync, rename
// over path, fsync of the folder.  On MincOk and MincFolderNotSynced (the
// rename is made, but a crash may undo it) the copy is the file at path and
// copy->path is "" (copy->fd stays open and locked until DropCopy);
// otherwise the copy is still there for DropCopy: MincCannotCopy,
// MincCannotKeepOwner (the copy cannot be given the original's owner or
// group), MincCannotSync (nothing was renamed), MincCannotRename (the
// original is in place, unchanged).
MincStatus PutCopyInPlace(ReplaceCopy *copy, const char *path, int sourceFd, int *error);

// Closes the copy, if there is one, and removes it unless it is in place.
void DropCopy(ReplaceCopy *copy);

}  // namespace curvetools

#endif

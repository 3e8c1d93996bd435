// An exclusive lock on a file that is about to be changed or replaced, held
// through an open descriptor until UnlockFile.  The lock is flock(2) on the
// file's inode, the same lock HDF5 takes on the files it opens, so a MINC 2
// reader or writer in another program and a second locker here exclude each
// other.
//
// LockFileForWriting opens path for reading and writing (never following a
// symbolic link, never blocking on a special file), waits up to waitMs
// milliseconds for the lock, and then checks that path still names the
// locked inode: a writer that replaced the file (rename) while this one
// waited leaves the old inode behind, so the lock is dropped and taken again
// on the new file.  On MincOk, *fd is the locked descriptor, which the
// caller ends with UnlockFile; on any other status nothing stays open:
// MincCannotOpen (open(2) or flock(2) failed; *error holds errno: ENOENT,
// EACCES, EROFS, ELOOP, ...), MincBusy (another holder kept the lock for
// the whole wait), MincUnstable (the name kept changing to other files).
// Not for use from several threads on one path at once (flock is per open
// file, which they would share).
#ifndef CURVETOOLS_MINCIO_FILE_LOCK_H
#define CURVETOOLS_MINCIO_FILE_LOCK_H

#include <stdint.h>

#include "mincio/minc_status.h"

namespace curvetools {

MincStatus LockFileForWriting(const char *path, int32_t waitMs, int *fd, int *error);

// The same lock for a file that is about to be replaced by a rename, which
// writes nothing into it: the file is opened for reading only, so that a
// file one may replace but not write is locked too.
MincStatus LockFileToReplace(const char *path, int32_t waitMs, int *fd, int *error);

// Releases the lock and closes the descriptor.
void UnlockFile(int fd);

}  // namespace curvetools

#endif

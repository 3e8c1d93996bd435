// A new file written under a temporary name in the target's folder and put
// in place by a rename, so that no reader ever sees half of it and a
// failure leaves nothing behind.
//
// Only a regular file is ever replaced: a target that exists and is a
// folder, a device, a FIFO, a socket or a symbolic link is refused, named
// as such, even with clobber (NewFileBegin checks, NewFilePlace checks
// again).  NewFileBegin checks that target can be made (its folder exists;
// the target does not, unless clobber) and creates an empty temporary file
// of mode 0666 less the umask in the same folder; its name goes to temp[]
// (size bytes) and onto the pending-file list (pending_files.h) until it is
// placed or removed.  NewFilePlace syncs the finished temporary file and
// moves it onto the target.  Without clobber it fails, leaving the target
// as it is, when the target has appeared meanwhile (in one step where the
// file system has hard links; in two, with a short gap between, where it
// has none).  With clobber, an existing target is first locked the way
// every writer of an existing file locks it (file_lock.h), waiting up to
// the lock wait; that lock and one on the new file are held across the
// rename and the folder's sync, so that a writer that holds the old file
// is waited for and its change replaced only once it is complete, and one
// that comes after waits for this one.  A target still locked when the
// wait ends is not replaced ("in use").  The temporary file is removed
// whenever NewFilePlace fails; NewFileDiscard removes it when the caller
// gives up.  Each file-system step goes through io_steps.h.
//
// NewFileSetLockWait sets the lock wait in milliseconds (10 s to begin
// with), process-wide: call it before any writing, from the thread that
// writes.  Otherwise any thread; names are the caller's.
#ifndef CURVETOOLS_MINCIO_NEW_FILE_H
#define CURVETOOLS_MINCIO_NEW_FILE_H

#include <stddef.h>
#include <stdint.h>

#include "mincio/minc_status.h"

namespace curvetools {

MincStatus NewFileBegin(const char *target, bool clobber, char temp[], size_t size, MincMessage *message);
MincStatus NewFilePlace(const char *temp, const char *target, bool clobber, MincMessage *message);
void NewFileDiscard(const char *temp);
void NewFileSetLockWait(int32_t waitMs);

}  // namespace curvetools

#endif

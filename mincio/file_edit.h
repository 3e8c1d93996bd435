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
// written; a non-zero return refuses the call (EditRefused).  change makes
// the change on path (the copy, or in place the file) with libminc, closes
// it and reads it back; it returns 0 when the change is there as asked,
// else a code of the caller's own (EditChangeFailed).  Both get context;
// their codes come back in report->result.  Nothing is printed.  Calling
// thread only (libminc keeps global state, and the in-place mode sets the
// environment variable that stops HDF5's own lock, which would refuse the
// file this process holds locked).
#ifndef CURVETOOLS_FILE_EDIT_H
#define CURVETOOLS_FILE_EDIT_H

#include <stddef.h>
#include <stdint.h>

#include "file_check.h"

enum MincEditStatus {
  EditDone = 0,
  // Refused before anything was written: the file is as it was.
  EditMissing,          // no such file
  EditCannotLook,       // lstat failed (error)
  EditIsLink,           // a symbolic link: name the file itself
  EditIsFolder,
  EditNotRegular,       // a device, a FIFO, a socket, ...
  EditCannotOpen,       // cannot open it for writing (error)
  EditBusy,             // another holder kept the lock for the whole wait
  EditUnstable,         // the name kept changing to other files
  EditUnreadable,       // the locked file cannot be read (error)
  EditNotMinc,          // neither netCDF nor HDF5
  EditCompressed,
  EditNetcdf64Data,     // CDF5, which libminc cannot write
  EditHeaderBroken,     // a netCDF header damaged or cut short
  EditCut,              // shorter than its header says (cut)
  EditRefused,          // vet refused (result)
  EditHardLinks,        // other hard links, which a copy would split (links)
  EditNoSpace,          // no room for the copy (needed, available)
  EditCannotMakeCopy,   // no new file in the folder (error)
  EditCannotCopy,       // reading the file or writing the copy failed (error)
  // Failed after the change began: the file is as it was, except in place.
  EditChangeFailed,     // change failed (result)
  EditCannotKeepOwner,  // the copy cannot get the file's owner or mode (error)
  EditCannotSync,       // the copy cannot be synced (error)
  EditCannotRename,     // the copy cannot be renamed over the file (error)
  // The change is made, but a crash soon after may undo it.
  EditFolderNotSynced,  // renamed, the folder's sync failed (error)
  EditNotSynced,        // in place: written, the file's sync failed (error)
};

struct MincEditOptions {
  bool inPlace;
  int32_t waitMs;                                // how long to wait for the lock
  int (*vet)(FileKind kind, void *context);      // may be null
};

typedef int (*MincEditChange)(const char *path, FileKind kind, void *context);

struct MincEditReport {
  int error;           // errno where the status names one, else 0
  int result;          // what vet or change returned
  CutFile cut;         // for EditCut
  uint64_t links;      // for EditHardLinks
  uint64_t needed;     // for EditNoSpace: bytes the copy needs
  uint64_t available;  //   and bytes free
};

MincEditStatus MincEditFile(const char *path, const MincEditOptions *options, MincEditChange change,
                            void *context, MincEditReport *report);

// What went wrong, as the rest of a line after "<file>: " (no newline), in
// text[size]: the status's reason with the report's numbers and errno's
// text.  inPlaceName is how the caller names the in-place mode (an option
// name, say), for the statuses it would avoid.  For EditRefused and
// EditChangeFailed, whose reasons are the caller's, a generic line.
void MincEditDescribe(MincEditStatus status, const MincEditReport *report, int32_t waitMs,
                      const char *inPlaceName, char text[], size_t size);

#endif

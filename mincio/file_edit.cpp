// MincEditFile: name check, lock, check, copy, change, put in place, unlock.
#include "mincio/file_edit.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "mincio/file_lock.h"
#include "mincio/file_replace.h"
#include "mincio/io_steps.h"

namespace curvetools {

namespace {

// errno's text for the messages that carry one.
const char *Reason(int error) { return error != 0 ? strerror(error) : "unknown error"; }

// How the caller names the in-place mode, for the statuses it would avoid.
const char *InPlaceName(const MincEditOptions *options) {
  return options->inPlaceName != nullptr ? options->inPlaceName : "in place";
}

// The name must be the file itself before anything is opened for writing.
MincStatus CheckName(const char *path, MincMessage *message) {
  // lstat reports on the name itself, so a link shows up as a link; stat would describe its target
  // and the S_ISLNK test below could never hold.
  struct stat named;
  if (lstat(path, &named) != 0) {
    if (errno == ENOENT) return MincFail(message, MincMissing, "no such file");
    return MincFail(message, MincCannotLook, "cannot look at the file (%s)", Reason(errno));
  }
  if (S_ISLNK(named.st_mode)) return MincFail(message, MincIsLink, "is a symbolic link; name the file itself");
  if (S_ISDIR(named.st_mode)) return MincFail(message, MincIsFolder, "is a folder, not a MINC file");
  if (!S_ISREG(named.st_mode)) return MincFail(message, MincNotRegular, "is not a regular file");
  return MincOk;
}

// Turns each outcome of LockFileForWriting into a status and its message. On any failure that
// function has already closed what it opened and left -1 in *lockFd, so the caller has nothing to
// unlock.
MincStatus Lock(const char *path, const MincEditOptions *options, int *lockFd, MincMessage *message) {
  int error = 0;
  MincStatus status = LockFileForWriting(path, options->waitMs, lockFd, &error);
  switch (status) {
    case MincOk:
      return MincOk;
    case MincCannotOpen:
      // The name existed when CheckName looked, so ENOENT here means it vanished between that
      // lstat and the open.
      if (error == ENOENT) return MincFail(message, MincMissing, "no such file");
      return MincFail(message, status, "cannot open the file for writing (%s)", Reason(error));
    case MincBusy:
      // Whole seconds, rounded down: a wait of 2500 ms reads as "2 s", one of 800 ms as "0 s".
      return MincFail(message, status, "in use by another program (locked) for %d s; not written",
                      (int)(options->waitMs / 1000));
    default:
      return MincFail(message, status, "replaced by other programs again and again; not written");
  }
}

// Checks through the locked descriptor rather than the path, so the bytes examined belong to the
// very file the lock holds, whatever happens to the name meanwhile.
MincStatus Check(int lockFd, FileKind *kind, MincMessage *message) {
  CutFile cut;
  MincStatus status = CheckOpenFile(lockFd, &cut, kind);
  switch (status) {
    case MincOk:
      return MincOk;
    case MincUnreadable:
      // errno still belongs to the call that failed inside CheckOpenFile, which returns this
      // status straight after it; a call placed in between could overwrite it.
      return MincFail(message, status, "cannot read the file (%s)", Reason(errno));
    case MincIsLink:
      return MincFail(message, status, "is a symbolic link; name the file itself");
    case MincNotRegular:
      return MincFail(message, status, "is not a regular file");
    case MincCompressed:
      return MincFail(message, status, "is compressed; uncompress it first");
    case MincNetcdf64Data:
      return MincFail(message, status,
                      "is a 64-bit data netCDF file (CDF5), which the MINC library cannot write");
    case MincHeaderBroken:
      return MincFail(message, status, "the netCDF header is damaged or cut short; not written");
    case MincCut:
      // CheckOpenFile fills both numbers for this status: a 1000-byte file whose header describes
      // 4096 gives "1000 of 4096 bytes".
      return MincFail(message, status, "the file is shorter than its header says (%llu of %llu bytes); not written",
                      (unsigned long long)cut.length, (unsigned long long)cut.needed);
    default:
      return MincFail(message, MincNotMinc, "not a MINC file (neither netCDF nor HDF5)");
  }
}

// The copy's steps, each failure with its line.
MincStatus Replaced(MincStatus status, const ReplaceCopy &copy, int error, const char *inPlaceName,
                    MincMessage *message) {
  const char *reason = Reason(error);
  switch (status) {
    case MincOk:
      return MincOk;
    case MincNoSpace:
      return MincFail(message, status,
                      "no room for the copy it is written on (%llu bytes needed, %llu free); not written (%s needs none)",
                      (unsigned long long)copy.needed, (unsigned long long)copy.available, inPlaceName);
    case MincCannotCreate:
      return MincFail(message, status, "cannot make the copy it is written on in its folder; not written (%s)",
                      reason);
    case MincCannotCopy:
      return MincFail(message, status, "cannot copy the file; not written (%s)", reason);
    case MincCannotKeepOwner:
      return MincFail(message, status,
                      "the new file cannot be given the old one's owner or permissions; not written (%s keeps them) (%s)",
                      inPlaceName, reason);
    case MincCannotSync:
      return MincFail(message, status, "cannot sync the new file to disk; not written (%s)", reason);
    case MincFolderNotSynced:
      // The one failure here that comes after the rename: the path already leads to the new file,
      // so the text says "written" although the status is not MincOk.
      return MincFail(message, status,
                      "written, but the folder could not be synced: a crash may undo the change (%s)", reason);
    default:
      return MincFail(message, MincCannotRename, "cannot put the new file in place; not written (%s)", reason);
  }
}

// The message stays generic because the reason is the caller's own code, which is left in *result.
MincStatus ChangeFailed(MincMessage *message) {
  return MincFail(message, MincChangeFailed, "the change failed; not written");
}

MincStatus InPlace(const char *path, int lockFd, FileKind kind, MincEditChange change, void *context, int *result,
                   MincMessage *message) {
  // The lock taken here stands in for HDF5's, which would refuse the file
  // this process already holds.
  setenv("HDF5_USE_FILE_LOCKING", "FALSE", 1);
  *result = change(path, kind, context);
  if (*result != 0) return ChangeFailed(message);
  // Reached only when the change returned 0. The change opened the file by its name, while the
  // sync goes through the locked descriptor; both lead to the same file.
  if (IoSync(lockFd) != 0) {
    return MincFail(message, MincNotSynced, "written, but cannot sync it to disk (%s)", Reason(errno));
  }
  return MincOk;
}

MincStatus OnCopy(const char *path, int lockFd, FileKind kind, const MincEditOptions *options, MincEditChange change,
                  void *context, int *result, MincMessage *message) {
  struct stat opened;
  // Renaming a copy over this name gives it a new inode, while the other names keep the old one.
  // With two names a and b, editing a would leave b with the old contents, so a count of 2 is
  // already refused.
  if (fstat(lockFd, &opened) == 0 && opened.st_nlink > 1) {
    return MincFail(message, MincHardLinks,
                    "has %llu hard links, which a new file would split; not written (%s keeps them)",
                    (unsigned long long)opened.st_nlink, InPlaceName(options));
  }
  ReplaceCopy copy;
  int error = 0;
  MincStatus status = MakeCopyBeside(path, lockFd, &copy, &error);
  // Returns without DropCopy, which is called only once MakeCopyBeside has succeeded.
  if (status != MincOk) return Replaced(status, copy, error, InPlaceName(options), message);
  *result = change(copy.path, kind, context);
  // A failed change skips PutCopyInPlace, so the path still leads to the old file and only the
  // copy is dropped.
  if (*result != 0) {
    status = ChangeFailed(message);
  } else {
    status = PutCopyInPlace(&copy, path, lockFd, &error);
    // MincOk passes through Replaced unchanged, so success and failure share this line.
    status = Replaced(status, copy, error, InPlaceName(options), message);
  }
  // Lets go of the new file's lock too, once it is in place and synced.
  DropCopy(&copy);
  return status;
}

}  // namespace

MincStatus MincEditFile(const char *path, const MincEditOptions *options, MincEditChange change, void *context,
                        int *result, MincMessage *message) {
  *result = 0;
  // Gives links and folders a message of their own; without it they would fail in the open under
  // Lock and show only errno's text.
  MincStatus status = CheckName(path, message);
  if (status != MincOk) return status;
  int lockFd = -1;
  status = Lock(path, options, &lockFd, message);
  if (status != MincOk) return status;
  FileKind kind = KindUnknown;
  // Needed after the lock, not before: while this call waited, another writer may have changed the
  // file or put a new one under its name.
  status = Check(lockFd, &kind, message);
  if (status == MincOk && options->vet != nullptr) {
    *result = options->vet(kind, context);
    if (*result != 0) status = MincFail(message, MincRefused, "refused; not written");
  }
  // Once the lock is held there is no early return: each later step is guarded by the status, so
  // every path reaches UnlockFile. A step that fails before the change runs leaves *result at 0,
  // so a non-zero code comes from vet or from change.
  if (status == MincOk) {
    status = options->inPlace ? InPlace(path, lockFd, kind, change, context, result, message)
                              : OnCopy(path, lockFd, kind, options, change, context, result, message);
  }
  // Only now: the new file is in place and synced.
  UnlockFile(lockFd);
  return status;
}

}  // namespace curvetools

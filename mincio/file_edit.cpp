// MincEditFile: name check, lock, check, copy, change, put in place, unlock.
#include "file_edit.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "file_lock.h"
#include "file_replace.h"
#include "io_steps.h"

namespace {

// The name must be the file itself before anything is opened for writing.
MincEditStatus CheckName(const char *path, MincEditReport *report) {
  struct stat named;
  if (lstat(path, &named) != 0) {
    report->error = errno;
    return errno == ENOENT ? EditMissing : EditCannotLook;
  }
  if (S_ISLNK(named.st_mode)) return EditIsLink;
  if (S_ISDIR(named.st_mode)) return EditIsFolder;
  if (!S_ISREG(named.st_mode)) return EditNotRegular;
  return EditDone;
}

MincEditStatus FromLock(LockStatus status, int error, MincEditReport *report) {
  switch (status) {
    case LockHeld:
      return EditDone;
    case LockCannotOpen:
      report->error = error;
      return error == ENOENT ? EditMissing : EditCannotOpen;
    case LockBusy:
      return EditBusy;
    case LockUnstable:
      return EditUnstable;
  }
  return EditCannotOpen;
}

MincEditStatus FromCheck(FileVerdict verdict, MincEditReport *report) {
  switch (verdict) {
    case FileFit:
      return EditDone;
    case FileUnopenable:
      report->error = errno;
      return EditUnreadable;
    case FileIsLink:
      return EditIsLink;
    case FileNotRegular:
      return EditNotRegular;
    case FileNotMinc:
      return EditNotMinc;
    case FileCompressed:
      return EditCompressed;
    case FileNetcdf64Data:
      return EditNetcdf64Data;
    case FileHeaderBroken:
      return EditHeaderBroken;
    case FileCut:
      return EditCut;
  }
  return EditNotMinc;
}

MincEditStatus FromReplace(ReplaceStatus status, const ReplaceCopy &copy, int error, MincEditReport *report) {
  report->error = error;
  switch (status) {
    case ReplaceDone:
      return EditDone;
    case ReplaceNoSpace:
      report->needed = copy.needed;
      report->available = copy.available;
      return EditNoSpace;
    case ReplaceCannotCreate:
      return EditCannotMakeCopy;
    case ReplaceCannotCopy:
      return EditCannotCopy;
    case ReplaceCannotKeepOwner:
      return EditCannotKeepOwner;
    case ReplaceCannotSync:
      return EditCannotSync;
    case ReplaceCannotRename:
      return EditCannotRename;
    case ReplaceFolderNotSynced:
      return EditFolderNotSynced;
  }
  return EditCannotRename;
}

MincEditStatus InPlace(const char *path, int lockFd, FileKind kind, MincEditChange change, void *context,
                       MincEditReport *report) {
  // The lock taken here stands in for HDF5's, which would refuse the file
  // this process already holds.
  setenv("HDF5_USE_FILE_LOCKING", "FALSE", 1);
  report->result = change(path, kind, context);
  if (report->result != 0) return EditChangeFailed;
  if (IoSync(lockFd) != 0) {
    report->error = errno;
    return EditNotSynced;
  }
  return EditDone;
}

MincEditStatus OnCopy(const char *path, int lockFd, FileKind kind, MincEditChange change, void *context,
                      MincEditReport *report) {
  struct stat opened;
  if (fstat(lockFd, &opened) == 0 && opened.st_nlink > 1) {
    report->links = (uint64_t)opened.st_nlink;
    return EditHardLinks;
  }
  ReplaceCopy copy;
  int error = 0;
  ReplaceStatus made = MakeCopyBeside(path, lockFd, &copy, &error);
  MincEditStatus status = FromReplace(made, copy, error, report);
  if (status != EditDone) return status;
  report->result = change(copy.path, kind, context);
  if (report->result != 0) {
    status = EditChangeFailed;
  } else {
    ReplaceStatus put = PutCopyInPlace(&copy, path, lockFd, &error);
    status = FromReplace(put, copy, error, report);
  }
  // Lets go of the new file's lock too, once it is in place and synced.
  DropCopy(&copy);
  return status;
}

}  // namespace

MincEditStatus MincEditFile(const char *path, const MincEditOptions *options, MincEditChange change,
                            void *context, MincEditReport *report) {
  memset(report, 0, sizeof *report);
  MincEditStatus status = CheckName(path, report);
  if (status != EditDone) return status;
  int lockFd = -1, error = 0;
  LockStatus locked = LockFileForWriting(path, options->waitMs, &lockFd, &error);
  status = FromLock(locked, error, report);
  if (status != EditDone) return status;
  FileKind kind = KindUnknown;
  status = FromCheck(CheckOpenFile(lockFd, &report->cut, &kind), report);
  if (status == EditDone && options->vet != nullptr) {
    report->result = options->vet(kind, context);
    if (report->result != 0) status = EditRefused;
  }
  if (status == EditDone) {
    status = options->inPlace ? InPlace(path, lockFd, kind, change, context, report)
                              : OnCopy(path, lockFd, kind, change, context, report);
  }
  // Only now: the new file is in place and synced.
  UnlockFile(lockFd);
  return status;
}

void MincEditDescribe(MincEditStatus status, const MincEditReport *report, int32_t waitMs,
                      const char *inPlaceName, char text[], size_t size) {
  const char *reason = report->error != 0 ? strerror(report->error) : "unknown error";
  const unsigned long long a = report->needed, b = report->available;
  switch (status) {
    case EditDone:
      snprintf(text, size, "done");
      return;
    case EditMissing:
      snprintf(text, size, "no such file");
      return;
    case EditCannotLook:
      snprintf(text, size, "cannot look at the file (%s)", reason);
      return;
    case EditIsLink:
      snprintf(text, size, "is a symbolic link; name the file itself");
      return;
    case EditIsFolder:
      snprintf(text, size, "is a folder, not a MINC file");
      return;
    case EditNotRegular:
      snprintf(text, size, "is not a regular file");
      return;
    case EditCannotOpen:
      snprintf(text, size, "cannot open the file for writing (%s)", reason);
      return;
    case EditBusy:
      snprintf(text, size, "in use by another program (locked) for %d s; not written", (int)(waitMs / 1000));
      return;
    case EditUnstable:
      snprintf(text, size, "replaced by other programs again and again; not written");
      return;
    case EditUnreadable:
      snprintf(text, size, "cannot read the file (%s)", reason);
      return;
    case EditNotMinc:
      snprintf(text, size, "not a MINC file (neither netCDF nor HDF5)");
      return;
    case EditCompressed:
      snprintf(text, size, "is compressed; uncompress it first");
      return;
    case EditNetcdf64Data:
      snprintf(text, size, "is a 64-bit data netCDF file (CDF5), which the MINC library cannot write");
      return;
    case EditHeaderBroken:
      snprintf(text, size, "the netCDF header is damaged or cut short; not written");
      return;
    case EditCut:
      snprintf(text, size, "the file is shorter than its header says (%llu of %llu bytes); not written",
               (unsigned long long)report->cut.length, (unsigned long long)report->cut.needed);
      return;
    case EditRefused:
      snprintf(text, size, "refused; not written");
      return;
    case EditHardLinks:
      snprintf(text, size, "has %llu hard links, which a new file would split; not written (%s keeps them)",
               (unsigned long long)report->links, inPlaceName);
      return;
    case EditNoSpace:
      snprintf(text, size,
               "no room for the copy it is written on (%llu bytes needed, %llu free); not written (%s needs none)",
               a, b, inPlaceName);
      return;
    case EditCannotMakeCopy:
      snprintf(text, size, "cannot make the copy it is written on in its folder; not written (%s)", reason);
      return;
    case EditCannotCopy:
      snprintf(text, size, "cannot copy the file; not written (%s)", reason);
      return;
    case EditChangeFailed:
      snprintf(text, size, "the change failed; not written");
      return;
    case EditCannotKeepOwner:
      snprintf(text, size,
               "the new file cannot be given the old one's owner or permissions; not written (%s keeps them) (%s)",
               inPlaceName, reason);
      return;
    case EditCannotSync:
      snprintf(text, size, "cannot sync the new file to disk; not written (%s)", reason);
      return;
    case EditCannotRename:
      snprintf(text, size, "cannot put the new file in place; not written (%s)", reason);
      return;
    case EditFolderNotSynced:
      snprintf(text, size, "written, but the folder could not be synced: a crash may undo the change (%s)", reason);
      return;
    case EditNotSynced:
      snprintf(text, size, "written, but cannot sync it to disk (%s)", reason);
      return;
  }
  snprintf(text, size, "failed");
}

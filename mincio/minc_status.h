// How a call of the MINC library ends: one status for every function of it
// that can fail, and on failure one line of text that names the file (or
// the argument) and what went wrong, with the numbers and errno's text.
// The message is the caller's; a function writes it only on failure, and
// only those that take one.  MincStatusText gives a status's short generic
// text (for a caller that has no line, or a log); the line says more.
// Front-ends map statuses to their own identifiers and exit codes, each
// through one table.  No state; any thread.
#ifndef CURVETOOLS_MINCIO_MINC_STATUS_H
#define CURVETOOLS_MINCIO_MINC_STATUS_H

namespace curvetools {

enum MincStatus {
  MincOk = 0,
  MincMissing,          // no such file
  MincNotMinc,          // there, but not a MINC file (or no image in it)
  MincBadRequest,       // the call asks for something the file or the data cannot give
  MincExists,           // the target of a write exists and clobbering was not asked for
  MincFailed,           // the library or the file system failed
  MincNoMemory,         // memory ran out, or what the file asks for would not fit in it
  // What a file is, when it is not one that can be written (nothing changed):
  MincIsLink,           // a symbolic link: the write would land on its target
  MincIsFolder,
  MincNotRegular,       // a device, a pipe, a socket, ...
  MincCompressed,       // gzip, bzip2, xz, zstd or compress data: uncompress it first
  MincNetcdf64Data,     // the 64-bit data netCDF layout (CDF5), which libminc cannot write
  MincHeaderBroken,     // a netCDF header that is damaged or says something impossible
  MincHeaderShort,      // the bytes end inside the netCDF header (read more of them)
  MincCut,              // a netCDF file shorter than its header says
  MincHardLinks,        // other hard links, which a new file would split
  // Getting at the file (nothing changed):
  MincCannotLook,       // lstat failed
  MincCannotOpen,       // open failed (ENOENT, EACCES, EROFS, ELOOP, ...)
  MincUnreadable,       // the file cannot be read
  MincBusy,             // another holder kept its lock for the whole wait
  MincUnstable,         // the name kept changing to other files while waiting
  MincNoSpace,          // less free space than the new file needs
  MincCannotCreate,     // no new file in the folder
  MincCannotCopy,       // reading the file or writing its copy failed
  // The caller's own steps of a change (file_edit.h):
  MincRefused,          // the caller's check refused the file
  MincChangeFailed,     // the caller's change failed
  // Putting a changed copy in place (the file is as it was):
  MincCannotKeepOwner,  // the copy cannot be given the file's owner, group or mode
  MincCannotSync,       // fsync of the new file failed: nothing was renamed
  MincCannotRename,     // rename failed: the file is in place, unchanged
  // Made, but a crash soon after may undo it:
  MincFolderNotSynced,  // renamed, but the folder's fsync failed
  MincNotSynced,        // written in place, but the file's fsync failed
  MincStatusCount
};

// "no such file", "is a symbolic link", ...: lower case, no file name, no
// final stop; "unknown status" for a value outside the enum.  Static text.
const char *MincStatusText(MincStatus status);

struct MincMessage {
  char text[512];
};

// Sets message->text from a printf format; returns status, so that a failure
// reads `return MincFail(message, MincFailed, "...", ...)`.
MincStatus MincFail(MincMessage *message, MincStatus status, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace curvetools

#endif

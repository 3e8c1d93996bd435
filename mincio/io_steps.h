// The file-system steps of a commit (create, write, sync, rename, link,
// unlink), each behind one call here, so that a test can make any single
// step fail or stop the process there: the seam a commit's crash safety is
// tested through.  Without a fault set, each call is the system call it
// names, with EINTR retried.
//
// A fault names a step and the call of it to hit, counted from when it was
// set (1 is the next one).  At that call, action (if not null) runs first
// with context: it may kill the process, or do what a competing writer
// would; then the step fails with error, or, for error 0, goes ahead.  One
// fault at a time; IoSetFault(nullptr) clears it.  The fault and the counts
// are process-wide: set them on the calling thread, before the work, in
// tests only.  Every other use is from the calling thread (mincio is).
#ifndef CURVETOOLS_MINCIO_IO_STEPS_H
#define CURVETOOLS_MINCIO_IO_STEPS_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

namespace curvetools {

enum IoStep {
  IoStepCreate = 0,  // open(2) with O_CREAT
  IoStepWrite,       // pwrite(2) or copy_file_range(2), each call
  IoStepSync,        // fsync(2)
  IoStepRename,      // rename(2)
  IoStepLink,        // link(2)
  IoStepUnlink,      // unlink(2)
  IoStepCount
};

struct IoFault {
  IoStep step;
  int32_t call;                  // 1-based among the calls of step from now on
  int error;                     // errno to fail with; 0 lets the step go ahead
  void (*action)(void *context); // run at that call, before the step; may be null
  void *context;
};

// Sets (copies) or clears the fault and restarts the counts.
void IoSetFault(const IoFault *fault);
// Calls of step since the last IoSetFault.
int32_t IoStepCalls(IoStep step);
// The step's name ("create", "write", ...), for test tables.
const char *IoStepName(IoStep step);

int IoCreate(const char *path, int flags, mode_t mode);
// All count bytes at offset, or -1 with errno (ENOSPC for a write that
// stops short without one).
int IoWriteAll(int fd, const void *bytes, size_t count, off_t offset);
// copy_file_range(2) from *inAt to *outAt, both advanced: the bytes done,
// 0 at the source's end, or -1 with errno.
ssize_t IoCopyRange(int in, off_t *inAt, int out, off_t *outAt, size_t count);
int IoSync(int fd);
int IoRename(const char *from, const char *to);
int IoLink(const char *from, const char *to);
int IoUnlink(const char *path);

}  // namespace curvetools

#endif

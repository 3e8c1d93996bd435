// The steps, each counted and checked against the one fault.
#include "mincio/io_steps.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace curvetools {

namespace {

IoFault Fault;
bool FaultSet = false;
int32_t Calls[IoStepCount];

const char *const StepNames[IoStepCount] = {"create", "write", "sync", "rename", "link", "unlink"};

// True when this call of step is to fail; errno is then set.
bool Hit(IoStep step) {
  // The count rises whether or not a fault is set, so IoStepCalls also measures a run without one.
  // Calls are numbered from 1: with Fault.call 3, the first two calls pass, the third matches, and
  // later ones pass again.
  int32_t call = ++Calls[step];
  if (!FaultSet || Fault.step != step || Fault.call != call) return false;
  if (Fault.action != nullptr) Fault.action(Fault.context);
  // Error 0 is looked at only after the action has run, so the step then goes ahead on whatever
  // state the action left behind.
  if (Fault.error == 0) return false;
  errno = Fault.error;
  return true;
}

}  // namespace

void IoSetFault(const IoFault *fault) {
  FaultSet = fault != nullptr;
  if (FaultSet) Fault = *fault;
  for (int32_t &calls : Calls) calls = 0;
}

int32_t IoStepCalls(IoStep step) { return Calls[step]; }

const char *IoStepName(IoStep step) { return step >= 0 && step < IoStepCount ? StepNames[step] : "?"; }

int IoCreate(const char *path, int flags, mode_t mode) {
  if (Hit(IoStepCreate)) return -1;
  int fd;
  do {
    fd = open(path, flags | O_CREAT, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int IoWriteAll(int fd, const void *bytes, size_t count, off_t offset) {
  const char *at = (const char *)bytes;
  // Hit sits inside the loop, so each pwrite is a call of its own, a resumed or interrupted one
  // included, and a count of 0 makes none. If 60 of 100 bytes are taken first, the next turn
  // writes 40 at offset + 60.
  while (count > 0) {
    if (Hit(IoStepWrite)) return -1;
    ssize_t done = pwrite(fd, at, count, offset);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return -1;
    // A return of 0 sets no errno and makes no progress; without this exit the loop would repeat
    // the same write.
    if (done == 0) {
      errno = ENOSPC;
      return -1;
    }
    at += done;
    count -= (size_t)done;
    offset += done;
  }
  return 0;
}

ssize_t IoCopyRange(int in, off_t *inAt, int out, off_t *outAt, size_t count) {
  if (Hit(IoStepWrite)) return -1;
  ssize_t done;
  do {
    done = copy_file_range(in, inAt, out, outAt, count, 0);
  } while (done < 0 && errno == EINTR);
  return done;
}

int IoSync(int fd) {
  if (Hit(IoStepSync)) return -1;
  int done;
  do {
    done = fsync(fd);
  } while (done != 0 && errno == EINTR);
  return done;
}

int IoRename(const char *from, const char *to) {
  if (Hit(IoStepRename)) return -1;
  return rename(from, to);
}

int IoLink(const char *from, const char *to) {
  if (Hit(IoStepLink)) return -1;
  return link(from, to);
}

int IoUnlink(const char *path) {
  if (Hit(IoStepUnlink)) return -1;
  return unlink(path);
}

}  // namespace curvetools

// LockFileForWriting: open, flock with a bounded wait, then make sure the
// name still leads to the locked inode.
#include "mincio/file_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace curvetools {

namespace {

// A replaced file is followed this many times before the name is called
// unstable; each replacement is a whole write by another program.
const int32_t MaxReplacements = 1000;
const int64_t LongestPauseUs = 50000;

int64_t NowUs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

void PauseUs(int64_t us) {
  struct timespec pause = {(time_t)(us / 1000000), (long)(us % 1000000) * 1000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// Whether path names, without following a link, the inode open on fd.
bool NamesTheSameFile(const char *path, int fd) {
  struct stat named, opened;
  if (lstat(path, &named) != 0 || fstat(fd, &opened) != 0) return false;
  return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

MincStatus LockOpened(const char *path, int access, int32_t waitMs, int *fd, int *error) {
  *fd = -1;
  *error = 0;
  int64_t deadline = NowUs() + (waitMs > 0 ? (int64_t)waitMs * 1000 : 0);
  for (int32_t replaced = 0; replaced < MaxReplacements; replaced++) {
    int opened = open(path, access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) {
      *error = errno;
      return MincCannotOpen;
    }
    // Polling rather than a blocking flock keeps the wait bounded without
    // signals; the pause grows so that a long wait costs little.
    int64_t pause = 1000;
    while (flock(opened, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        *error = errno;
        close(opened);
        return MincCannotOpen;
      }
      int64_t left = deadline - NowUs();
      if (left <= 0) {
        close(opened);
        return MincBusy;
      }
      PauseUs(pause < left ? pause : left);
      if (pause < LongestPauseUs) pause *= 2;
    }
    if (NamesTheSameFile(path, opened)) {
      *fd = opened;
      return MincOk;
    }
    // Replaced (or removed) while this one waited: the lock guards a file
    // nobody will read again.
    close(opened);
  }
  return MincUnstable;
}

}  // namespace

MincStatus LockFileForWriting(const char *path, int32_t waitMs, int *fd, int *error) {
  return LockOpened(path, O_RDWR, waitMs, fd, error);
}

MincStatus LockFileToReplace(const char *path, int32_t waitMs, int *fd, int *error) {
  return LockOpened(path, O_RDONLY, waitMs, fd, error);
}

void UnlockFile(int fd) {
  if (fd < 0) return;
  flock(fd, LOCK_UN);
  close(fd);
}

}  // namespace curvetools

#include "mincio/new_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mincio/file_lock.h"
#include "mincio/io_steps.h"
#include "mincio/pending_files.h"

namespace curvetools {

namespace {

int32_t LockWaitMs = 10000;

// "dir/name" -> "dir/" and "name"; a plain name has folder "".
void SplitPath(const char *path, char folder[], size_t folderSize, const char **name) {
  const char *slash = strrchr(path, '/');
  size_t length = slash == nullptr ? 0 : (size_t)(slash - path) + 1;
  if (length >= folderSize) length = folderSize - 1;
  memcpy(folder, path, length);
  folder[length] = '\0';
  *name = slash == nullptr ? path : slash + 1;
}

// What an existing entry is when it is not a regular file; null when it is one.
const char *NotRegular(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

MincStatus RefuseNotRegular(MincMessage *message, const char *target, const char *kind) {
  return MincFail(message, MincBadRequest, "%s: is %s, not a regular file; not replaced", target, kind);
}

void Discard(const char *temp) {
  if (temp[0] == '\0') return;
  IoUnlink(temp);
  PendingFileForget(temp);
}

// The rename is on disk once its folder is.  A failure here is not
// reported: the file is in place, and only a crash could still undo it.
void SyncFolder(const char *target) {
  char folder[4096];
  const char *name = nullptr;
  SplitPath(target, folder, sizeof folder, &name);
  int fd = open(folder[0] == '\0' ? "." : folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  IoSync(fd);
  close(fd);
}

MincStatus Placed(const char *temp, const char *target) {
  PendingFileForget(temp);
  SyncFolder(target);
  return MincOk;
}

// With clobber: the existing target locked (when there is one) across the rename.
MincStatus Replace(const char *temp, const char *target, MincMessage *message) {
  int lockFd = -1;
  struct stat existing;
  if (lstat(target, &existing) == 0) {
    const char *kind = NotRegular(existing.st_mode);
    if (kind != nullptr) {
      Discard(temp);
      return RefuseNotRegular(message, target, kind);
    }
    int error = 0;
    MincStatus locked = LockFileToReplace(target, LockWaitMs, &lockFd, &error);
    if (locked == MincOk) {
      if (fstat(lockFd, &existing) == 0 && NotRegular(existing.st_mode) != nullptr) {
        UnlockFile(lockFd);
        Discard(temp);
        return RefuseNotRegular(message, target, NotRegular(existing.st_mode));
      }
    } else if (locked == MincCannotOpen) {
      // Gone meanwhile, or not readable (then no writer here holds it):
      // the rename goes ahead.  A link put in its place is refused.
      if (error == ELOOP) {
        Discard(temp);
        return RefuseNotRegular(message, target, "a symbolic link");
      }
      if (error != ENOENT && error != EACCES && error != EPERM) {
        Discard(temp);
        return MincFail(message, MincCannotOpen, "%s: cannot open it to lock it: %s; not replaced", target,
                        strerror(error));
      }
    } else if (locked == MincBusy) {
      Discard(temp);
      return MincFail(message, MincBusy, "%s: in use by another program (locked) for %d s; not replaced", target,
                      (int)(LockWaitMs / 1000));
    } else {
      Discard(temp);
      return MincFail(message, locked, "%s: replaced by other programs again and again; not replaced", target);
    }
  }
  MincStatus status = MincOk;
  if (IoRename(temp, target) == 0) {
    status = Placed(temp, target);
  } else {
    int error = errno;
    Discard(temp);
    status = MincFail(message, MincFailed, "%s: cannot put the new file in place: %s", target, strerror(error));
  }
  UnlockFile(lockFd);
  return status;
}

// Without clobber: link() fails when the target exists, so the check and
// the move are one step.
MincStatus PlaceNew(const char *temp, const char *target, MincMessage *message) {
  if (IoLink(temp, target) == 0) {
    IoUnlink(temp);
    return Placed(temp, target);
  }
  if (errno == EEXIST) {
    Discard(temp);
    return MincFail(message, MincExists, "%s: exists; not overwritten (ask for clobbering)", target);
  }
  // A file system without hard links (FAT, some network shares): the
  // check and the move become two steps.
  if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EMLINK) {
    struct stat existing;
    if (lstat(target, &existing) == 0) {
      Discard(temp);
      return MincFail(message, MincExists, "%s: exists; not overwritten (ask for clobbering)", target);
    }
    if (IoRename(temp, target) == 0) return Placed(temp, target);
  }
  int error = errno;
  Discard(temp);
  return MincFail(message, MincFailed, "%s: cannot put the new file in place: %s", target, strerror(error));
}

}  // namespace

MincStatus NewFileBegin(const char *target, bool clobber, char temp[], size_t size, MincMessage *message) {
  temp[0] = '\0';
  struct stat existing;
  if (lstat(target, &existing) == 0) {
    if (!clobber) {
      return MincFail(message, MincExists, "%s: exists; not overwritten (ask for clobbering)", target);
    }
    const char *kind = NotRegular(existing.st_mode);
    if (kind != nullptr) return RefuseNotRegular(message, target, kind);
  }
  char folder[4096];
  const char *name = nullptr;
  SplitPath(target, folder, sizeof folder, &name);
  if (*name == '\0') return MincFail(message, MincBadRequest, "%s: names a folder, not a file", target);
  // A hidden name of our own beside the target; O_EXCL makes it ours alone.
  for (int attempt = 0; attempt < 100; attempt++) {
    int written = snprintf(temp, size, "%s.%s.%ld.%d.tmp", folder, name, (long)getpid(), attempt);
    if (written < 0 || (size_t)written >= size) {
      temp[0] = '\0';
      return MincFail(message, MincBadRequest, "%s: the name is too long", target);
    }
    // On the list before it exists, so that no signal finds it unnamed.
    int32_t slot = PendingFileAdd(temp);
    int fd = IoCreate(temp, O_WRONLY | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return MincOk;
    }
    int error = errno;
    PendingFileDrop(slot);
    if (error != EEXIST) {
      temp[0] = '\0';
      return MincFail(message, MincFailed, "%s: cannot create a file in its folder: %s", target,
                      strerror(error));
    }
  }
  temp[0] = '\0';
  return MincFail(message, MincFailed, "%s: cannot find a free temporary name in its folder", target);
}

MincStatus NewFilePlace(const char *temp, const char *target, bool clobber, MincMessage *message) {
  int fd = open(temp, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    Discard(temp);
    return MincFail(message, MincFailed, "%s: cannot put the new file in place: %s", target, strerror(error));
  }
  // Locked before it gets the name: a writer that opens the new name then
  // waits until this one has finished.  Nobody else knows the file yet.
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  // The data reach the disk before the name does.
  MincStatus status = MincOk;
  if (IoSync(fd) != 0) {
    int error = errno;
    Discard(temp);
    status = MincFail(message, MincFailed, "%s: cannot sync the new file to disk: %s", target, strerror(error));
  } else {
    status = clobber ? Replace(temp, target, message) : PlaceNew(temp, target, message);
  }
  flock(fd, LOCK_UN);
  close(fd);
  return status;
}

void NewFileDiscard(const char *temp) { Discard(temp); }

void NewFileSetLockWait(int32_t waitMs) { LockWaitMs = waitMs > 0 ? waitMs : 0; }

}  // namespace curvetools

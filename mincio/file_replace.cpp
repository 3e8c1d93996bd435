// MakeCopyBeside, PutCopyInPlace, DropCopy: copy, sync, rename, sync.
#include "mincio/file_replace.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include "mincio/io_steps.h"
#include "mincio/pending_files.h"

namespace curvetools {

namespace {

const char CopySuffix[] = ".edit-XXXXXX";
const int32_t NameAttempts = 100;
const size_t MaxNameLength = 255;  // NAME_MAX on the usual file systems
const size_t CopyChunk = 1 << 20;

// The folder part of path ("." when there is none) into folder[PATH_MAX];
// the name part starts at *name.  False when path does not fit.
bool SplitPath(const char *path, char folder[], const char **name) {
  const char *slash = strrchr(path, '/');
  if (slash == NULL) {
    strcpy(folder, ".");
    *name = path;
    return true;
  }
  size_t length = slash == path ? 1 : (size_t)(slash - path);
  if (length >= PATH_MAX) return false;
  memcpy(folder, path, length);
  folder[length] = '\0';
  *name = slash + 1;
  return true;
}

// The copy's name template: the original's name (cut so that the whole
// stays within a file name's length) and the suffix, in the same folder.
bool CopyTemplate(const char *path, char result[]) {
  char folder[PATH_MAX];
  const char *name = NULL;
  if (!SplitPath(path, folder, &name)) return false;
  size_t keep = strlen(name);
  if (keep > MaxNameLength - (sizeof CopySuffix - 1)) keep = MaxNameLength - (sizeof CopySuffix - 1);
  int written = snprintf(result, PATH_MAX, "%s/%.*s%s", folder, (int)keep, name, CopySuffix);
  return written > 0 && written < PATH_MAX;
}

// The template's X's replaced by letters and digits, as mkstemp does; the
// create itself goes through the seam.
void FillName(char name[]) {
  static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  char *x = name + strlen(name);
  while (x > name && x[-1] == 'X') x--;
  unsigned char noise[16];
  size_t count = strlen(x) < sizeof noise ? strlen(x) : sizeof noise;
  if (getrandom(noise, count, GRND_NONBLOCK) != (ssize_t)count) {
    // Without the kernel's noise, the time and the process still make a
    // name that O_EXCL then checks.
    uint64_t mix = (uint64_t)getpid() * 0x9e3779b97f4a7c15ull ^ (uint64_t)clock();
    for (size_t i = 0; i < count; i++, mix = mix * 6364136223846793005ull + 1442695040888963407ull)
      noise[i] = (unsigned char)(mix >> 56);
  }
  for (size_t i = 0; i < count; i++) x[i] = Letters[noise[i] % (sizeof Letters - 1)];
}

// length bytes of source to target, both from offset 0; copy_file_range
// lets the file system share or offload the work, plain reads and writes
// stand in where it cannot.
bool CopyBytes(int source, int target, uint64_t length, int *error) {
  off_t inAt = 0, outAt = 0;
  while ((uint64_t)inAt < length) {
    size_t want = length - (uint64_t)inAt < CopyChunk ? (size_t)(length - (uint64_t)inAt) : CopyChunk;
    ssize_t done = IoCopyRange(source, &inAt, target, &outAt, want);
    if (done > 0) continue;
    if (done == 0) break;  // the file got shorter: caught below
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
      *error = errno;
      return false;
    }
    break;
  }
  if ((uint64_t)inAt < length) {
    char *buffer = (char *)malloc(CopyChunk);
    if (buffer == NULL) {
      *error = ENOMEM;
      return false;
    }
    while ((uint64_t)inAt < length) {
      ssize_t got = pread(source, buffer, CopyChunk, inAt);
      if (got < 0 && errno == EINTR) continue;
      bool failed = got <= 0;
      if (failed) {
        *error = got < 0 ? errno : EIO;
      } else if (IoWriteAll(target, buffer, (size_t)got, inAt) != 0) {
        *error = errno != 0 ? errno : EIO;
        failed = true;
      }
      if (failed) {
        free(buffer);
        return false;
      }
      inAt += got;
    }
    free(buffer);
  }
  struct stat copied;
  if (fstat(target, &copied) != 0 || (uint64_t)copied.st_size != length) {
    *error = EIO;
    return false;
  }
  return true;
}

}  // namespace

MincStatus MakeCopyBeside(const char *path, int sourceFd, ReplaceCopy *copy, int *error) {
  copy->path[0] = '\0';
  copy->fd = -1;
  copy->needed = copy->available = 0;
  copy->pending = -1;
  *error = 0;
  struct stat original;
  if (fstat(sourceFd, &original) != 0) {
    *error = errno;
    return MincCannotCopy;
  }
  char name[PATH_MAX];
  if (!CopyTemplate(path, name)) {
    *error = ENAMETOOLONG;
    return MincCannotCreate;
  }
  // Refused up front rather than after most of a large copy.
  char folder[PATH_MAX];
  const char *ignored = NULL;
  struct statvfs space;
  if (SplitPath(path, folder, &ignored) && statvfs(folder, &space) == 0) {
    uint64_t available = (uint64_t)space.f_bavail * (uint64_t)space.f_frsize;
    uint64_t needed = (uint64_t)original.st_size;
    if (available < needed) {
      copy->needed = needed;
      copy->available = available;
      return MincNoSpace;
    }
  }
  char pattern[PATH_MAX];
  strcpy(pattern, name);
  int fd = -1;
  for (int32_t attempt = 0; attempt < NameAttempts && fd < 0; attempt++) {
    strcpy(name, pattern);
    FillName(name);
    // On the list before it exists, so that no signal finds it unnamed.
    copy->pending = PendingFileAdd(name);
    fd = IoCreate(name, O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      *error = errno;
      PendingFileDrop(copy->pending);
      copy->pending = -1;
      if (*error != EEXIST) return MincCannotCreate;
    }
  }
  if (fd < 0) return MincCannotCreate;
  *error = 0;
  strcpy(copy->path, name);
  copy->fd = fd;
  if (!CopyBytes(sourceFd, fd, (uint64_t)original.st_size, error)) {
    DropCopy(copy);
    return MincCannotCopy;
  }
  return MincOk;
}

MincStatus PutCopyInPlace(ReplaceCopy *copy, const char *path, int sourceFd, int *error) {
  *error = 0;
  struct stat original, made;
  if (fstat(sourceFd, &original) != 0 || fstat(copy->fd, &made) != 0) {
    *error = errno;
    return MincCannotCopy;
  }
  // Owner first: chown clears the set-user-ID and set-group-ID bits.
  if ((made.st_uid != original.st_uid || made.st_gid != original.st_gid) &&
      fchown(copy->fd, original.st_uid, original.st_gid) != 0) {
    *error = errno;
    return MincCannotKeepOwner;
  }
  if (fchmod(copy->fd, original.st_mode & 07777) != 0) {
    *error = errno;
    return MincCannotKeepOwner;
  }
  // Nobody else knows the copy's name yet, so the lock is free; held from
  // before the rename, it makes a writer that opens the new name wait until
  // this exchange is over, as it would have waited on the original.
  while (flock(copy->fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  if (IoSync(copy->fd) != 0) {
    *error = errno;
    return MincCannotSync;
  }
  if (IoRename(copy->path, path) != 0) {
    *error = errno;
    return MincCannotRename;
  }
  copy->path[0] = '\0';
  PendingFileDrop(copy->pending);
  copy->pending = -1;
  char folder[PATH_MAX];
  const char *ignored = NULL;
  if (!SplitPath(path, folder, &ignored)) {
    *error = ENAMETOOLONG;
    return MincFolderNotSynced;
  }
  int folderFd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) {
    *error = errno;
    return MincFolderNotSynced;
  }
  int synced = IoSync(folderFd);
  if (synced != 0) *error = errno;
  close(folderFd);
  return synced == 0 ? MincOk : MincFolderNotSynced;
}

void DropCopy(ReplaceCopy *copy) {
  if (copy->path[0] != '\0') IoUnlink(copy->path);
  // Closing lets go of the copy's lock, after the unlink: a writer that
  // waited on it then finds the name gone or changed and looks again.
  if (copy->fd >= 0) {
    flock(copy->fd, LOCK_UN);
    close(copy->fd);
  }
  copy->fd = -1;
  if (copy->path[0] != '\0') PendingFileDrop(copy->pending);
  copy->pending = -1;
  copy->path[0] = '\0';
}

}  // namespace curvetools

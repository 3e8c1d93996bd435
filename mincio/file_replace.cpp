// MakeCopyBeside, PutCopyInPlace, DropCopy: copy, sync, rename, sync.
#include "file_replace.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const char CopySuffix[] = ".propstamp-XXXXXX";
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

bool WriteAll(int fd, const char *bytes, size_t count, off_t offset) {
  errno = 0;
  while (count > 0) {
    ssize_t done = pwrite(fd, bytes, count, offset);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    count -= (size_t)done;
    offset += done;
  }
  return true;
}

// length bytes of source to target, both from offset 0; copy_file_range
// lets the file system share or offload the work, plain reads and writes
// stand in where it cannot.
bool CopyBytes(int source, int target, uint64_t length, int *error) {
  off_t inAt = 0, outAt = 0;
  while ((uint64_t)inAt < length) {
    size_t want = length - (uint64_t)inAt < CopyChunk ? (size_t)(length - (uint64_t)inAt) : CopyChunk;
    ssize_t done = copy_file_range(source, &inAt, target, &outAt, want, 0);
    if (done > 0) continue;
    if (done == 0) break;  // the file got shorter: caught below
    if (errno == EINTR) continue;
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
      } else if (!WriteAll(target, buffer, (size_t)got, inAt)) {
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

ReplaceStatus MakeCopyBeside(const char *path, int sourceFd, ReplaceCopy *copy, int *error) {
  copy->path[0] = '\0';
  copy->fd = -1;
  copy->needed = copy->available = 0;
  *error = 0;
  struct stat original;
  if (fstat(sourceFd, &original) != 0) {
    *error = errno;
    return ReplaceCannotCopy;
  }
  char name[PATH_MAX];
  if (!CopyTemplate(path, name)) {
    *error = ENAMETOOLONG;
    return ReplaceCannotCreate;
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
      return ReplaceNoSpace;
    }
  }
  int fd = mkostemp(name, O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return ReplaceCannotCreate;
  }
  strcpy(copy->path, name);
  copy->fd = fd;
  if (!CopyBytes(sourceFd, fd, (uint64_t)original.st_size, error)) {
    DropCopy(copy);
    return ReplaceCannotCopy;
  }
  return ReplaceDone;
}

ReplaceStatus PutCopyInPlace(ReplaceCopy *copy, const char *path, int sourceFd, int *error) {
  *error = 0;
  struct stat original, made;
  if (fstat(sourceFd, &original) != 0 || fstat(copy->fd, &made) != 0) {
    *error = errno;
    return ReplaceCannotCopy;
  }
  // Owner first: chown clears the set-user-ID and set-group-ID bits.
  if ((made.st_uid != original.st_uid || made.st_gid != original.st_gid) &&
      fchown(copy->fd, original.st_uid, original.st_gid) != 0) {
    *error = errno;
    return ReplaceCannotKeepOwner;
  }
  if (fchmod(copy->fd, original.st_mode & 07777) != 0) {
    *error = errno;
    return ReplaceCannotKeepOwner;
  }
  if (fsync(copy->fd) != 0) {
    *error = errno;
    return ReplaceCannotSync;
  }
  if (rename(copy->path, path) != 0) {
    *error = errno;
    return ReplaceCannotRename;
  }
  close(copy->fd);
  copy->fd = -1;
  copy->path[0] = '\0';
  char folder[PATH_MAX];
  const char *ignored = NULL;
  if (!SplitPath(path, folder, &ignored)) {
    *error = ENAMETOOLONG;
    return ReplaceFolderNotSynced;
  }
  int folderFd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) {
    *error = errno;
    return ReplaceFolderNotSynced;
  }
  int synced = fsync(folderFd);
  if (synced != 0) *error = errno;
  close(folderFd);
  return synced == 0 ? ReplaceDone : ReplaceFolderNotSynced;
}

void DropCopy(ReplaceCopy *copy) {
  if (copy->fd >= 0) close(copy->fd);
  copy->fd = -1;
  if (copy->path[0] != '\0') unlink(copy->path);
  copy->path[0] = '\0';
}

#include "new_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "dir/name" -> "dir/" and "name"; a plain name has folder "".
void SplitPath(const char *path, char folder[], size_t folderSize, const char **name) {
  const char *slash = strrchr(path, '/');
  size_t length = slash == nullptr ? 0 : (size_t)(slash - path) + 1;
  if (length >= folderSize) length = folderSize - 1;
  memcpy(folder, path, length);
  folder[length] = '\0';
  *name = slash == nullptr ? path : slash + 1;
}

}  // namespace

MincStatus NewFileBegin(const char *target, bool clobber, char temp[], size_t size, MincMessage *message) {
  temp[0] = '\0';
  struct stat existing;
  if (lstat(target, &existing) == 0) {
    if (!clobber) {
      return MincFail(message, MincExists, "%s: exists; not overwritten (ask for clobbering)", target);
    }
    if (S_ISDIR(existing.st_mode)) return MincFail(message, MincBadRequest, "%s: is a folder", target);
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
    int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return MincOk;
    }
    if (errno != EEXIST) {
      int error = errno;
      temp[0] = '\0';
      return MincFail(message, MincFailed, "%s: cannot create a file in its folder: %s", target,
                      strerror(error));
    }
  }
  temp[0] = '\0';
  return MincFail(message, MincFailed, "%s: cannot find a free temporary name in its folder", target);
}

MincStatus NewFilePlace(const char *temp, const char *target, bool clobber, MincMessage *message) {
  // The data reach the disk before the name does.
  int fd = open(temp, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  if (clobber) {
    if (rename(temp, target) == 0) return MincOk;
  } else {
    // link() fails when the target exists: the check and the move are one step.
    if (link(temp, target) == 0) {
      unlink(temp);
      return MincOk;
    }
    if (errno == EEXIST) {
      unlink(temp);
      return MincFail(message, MincExists, "%s: exists; not overwritten (ask for clobbering)", target);
    }
    // A file system without hard links (FAT, some network shares): the
    // check and the move become two steps.
    if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EMLINK) {
      struct stat existing;
      if (lstat(target, &existing) == 0) {
        unlink(temp);
        return MincFail(message, MincExists, "%s: exists; not overwritten (ask for clobbering)", target);
      }
      if (rename(temp, target) == 0) return MincOk;
    }
  }
  int error = errno;
  unlink(temp);
  return MincFail(message, MincFailed, "%s: cannot put the new file in place: %s", target, strerror(error));
}

void NewFileDiscard(const char *temp) {
  if (temp[0] != '\0') unlink(temp);
}

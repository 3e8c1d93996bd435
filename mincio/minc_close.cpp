// MincCloseWritten and MincCloseAbandoned: for MINC 2, find the file's
// HDF5 identifier by its inode, make sure its last writes have room, flush,
// and close; or abandon it.
#include "mincio/minc_close.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <hdf5.h>
#include <minc.h>

namespace curvetools {

namespace {

// Files whose close failed all the same (an I/O error past the checks):
// HDF5 keeps their identifiers over freed state, so they are never looked
// at again.
const int32_t MaxPoisoned = 64;
hid_t Poisoned[MaxPoisoned];
int32_t PoisonedCount = 0;

bool IsPoisoned(hid_t id) {
  for (int32_t i = 0; i < PoisonedCount; i++) {
    if (Poisoned[i] == id) return true;
  }
  return false;
}

void Poison(hid_t id) {
  if (PoisonedCount < MaxPoisoned) Poisoned[PoisonedCount++] = id;
}

// What the last flush may still write beyond the blocks the file has: the
// metadata cache's dirty part (bounded by its size) and a margin for
// the chunk cache and the free-space records.
const uint64_t FlushMargin = 64u << 10;

// HDF5's error stacks are the caller's to print or not; these calls fail
// on purpose at times.
struct QuietErrors {
  H5E_auto2_t function = nullptr;
  void *data = nullptr;
  QuietErrors() {
    H5Eget_auto2(H5E_DEFAULT, &function, &data);
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  }
  ~QuietErrors() { H5Eset_auto2(H5E_DEFAULT, function, data); }
};

// The descriptor HDF5 writes the file through (its default driver keeps
// one), or -1.
int DriverDescriptor(hid_t id) {
  void *handle = nullptr;
  if (H5Fget_vfd_handle(id, H5P_DEFAULT, &handle) < 0 || handle == nullptr) return -1;
  return *(int *)handle;
}

// The HDF5 file open on path's inode, found among the open files (libminc
// keeps its own identifiers and does not give HDF5's); -1 when none.
hid_t FindOpenFile(const char *path, int *fd) {
  *fd = -1;
  struct stat named;
  if (stat(path, &named) != 0) return -1;
  ssize_t count = H5Fget_obj_count((hid_t)H5F_OBJ_ALL, H5F_OBJ_FILE);
  if (count <= 0) return -1;
  hid_t *ids = (hid_t *)malloc((size_t)count * sizeof(hid_t));
  if (ids == nullptr) return -1;
  ssize_t listed = H5Fget_obj_ids((hid_t)H5F_OBJ_ALL, H5F_OBJ_FILE, (size_t)count, ids);
  hid_t found = -1;
  for (ssize_t i = 0; i < listed && found < 0; i++) {
    if (IsPoisoned(ids[i])) continue;
    int descriptor = DriverDescriptor(ids[i]);
    struct stat opened;
    if (descriptor >= 0 && fstat(descriptor, &opened) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino) {
      found = ids[i];
      *fd = descriptor;
    }
  }
  free(ids);
  return found;
}

// Points HDF5's descriptor at a file in memory, so that whatever the close
// still writes goes there; false when no such file can be had.
bool Redirect(int fd) {
  int memory = memfd_create("abandoned", MFD_CLOEXEC);
  if (memory < 0) return false;
  bool done = dup2(memory, fd) == fd;
  close(memory);
  if (done) fcntl(fd, F_SETFD, FD_CLOEXEC);
  return done;
}

// Closes a MINC 2 file whose content is not wanted, or whose last writes
// would not fit.  Without a redirect its close could fail, so it stays
// open instead, whole, for HDF5 to end at exit.
void Abandon(int file, hid_t id, int fd) {
  if (id >= 0 && Redirect(fd)) miclose(file);
}

// Whether the flush's writes have room.  A flush that fails for want of
// space leaves HDF5 1.10's cache unable to close the file ever after, so
// the room is made sure of first: the blocks the file's address space
// already covers are allocated (a file with holes gets them), and the
// free space must hold what the caches may still add.
bool FlushHasRoom(hid_t id, int fd) {
  haddr_t eoa = 0;
  if (H5Fget_eoa(id, &eoa) >= 0 && eoa > 0 && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, (off_t)eoa) != 0 &&
      (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
    return false;
  }
  size_t maxSize = 0, minClean = 0, current = 0;
  int entries = 0;
  struct statvfs space;
  if (H5Fget_mdc_size(id, &maxSize, &minClean, &current, &entries) < 0 || fstatvfs(fd, &space) != 0) {
    return true;
  }
  uint64_t available = (uint64_t)space.f_bavail * (uint64_t)space.f_frsize;
  return available >= (uint64_t)current + FlushMargin;
}

}  // namespace

bool MincCloseWritten(int file, const char *path) {
  if (!MI2_ISH5OBJ(file)) return miclose(file) >= 0;
  QuietErrors quiet;
  int fd = -1;
  hid_t id = FindOpenFile(path, &fd);
  if (id < 0) return miclose(file) >= 0;
  if (!FlushHasRoom(id, fd)) {
    Abandon(file, id, fd);
    return false;
  }
  if (H5Fflush(id, H5F_SCOPE_LOCAL) < 0 || miclose(file) < 0) {
    Poison(id);
    return false;
  }
  return true;
}

void MincCloseAbandoned(int file, const char *path) {
  if (!MI2_ISH5OBJ(file)) {
    miclose(file);
    return;
  }
  QuietErrors quiet;
  int fd = -1;
  hid_t id = FindOpenFile(path, &fd);
  Abandon(file, id, fd);
}

}  // namespace curvetools

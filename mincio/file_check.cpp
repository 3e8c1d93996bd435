// CheckFileForWriting: lstat, then the file's own bytes through one
// descriptor opened without following links.
#include "mincio/file_check.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mincio/netcdf_extent.h"

namespace curvetools {

namespace {

const unsigned char Hdf5Signature[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
// The header is read in growing pieces; most MINC headers fit the first.
const size_t FirstRead = 64 * 1024;

// Reads wanted bytes of the file from offset on; false on a short read.
bool ReadAt(int fd, unsigned char *bytes, size_t wanted, off_t offset) {
  size_t done = 0;
  while (done < wanted) {
    ssize_t got = pread(fd, bytes + done, wanted - done, offset + (off_t)done);
    if (got <= 0) return false;
    done += (size_t)got;
  }
  return true;
}

// HDF5 puts its signature at 0, 512, 1024, 2048, ... (after a user block).
bool IsHdf5(int fd, uint64_t length) {
  unsigned char head[sizeof Hdf5Signature];
  for (uint64_t at = 0; at + sizeof head <= length; at = at == 0 ? 512 : 2 * at) {
    if (!ReadAt(fd, head, sizeof head, (off_t)at)) return false;
    if (memcmp(head, Hdf5Signature, sizeof head) == 0) return true;
  }
  return false;
}

MincStatus CheckNetcdf(int fd, uint64_t length, CutFile *cut) {
  size_t piece = length < FirstRead ? (size_t)length : FirstRead;
  for (;;) {
    unsigned char *bytes = (unsigned char *)malloc(piece);
    if (bytes == NULL) return MincUnreadable;
    uint64_t needed = 0;
    MincStatus status = ReadAt(fd, bytes, piece, 0) ? NetcdfExtent(bytes, piece, &needed)
                                                    : MincHeaderBroken;
    free(bytes);
    if (status == MincOk) {
      if (needed <= length) return MincOk;
      cut->length = length;
      cut->needed = needed;
      return MincCut;
    }
    if (status != MincHeaderShort) return status;
    if (piece == length) return MincHeaderBroken;
    piece = length - piece < piece ? (size_t)length : 2 * piece;
  }
}

// The signatures of the compressors users keep MINC files in.
bool IsCompressed(const unsigned char magic[6], size_t count) {
  if (count >= 2 && magic[0] == 0x1f && (magic[1] == 0x8b || magic[1] == 0x9d)) return true;  // gzip, compress
  if (count >= 3 && memcmp(magic, "BZh", 3) == 0) return true;
  if (count >= 6 && memcmp(magic, "\xfd" "7zXZ\0", 6) == 0) return true;
  return count >= 4 && memcmp(magic, "\x28\xb5\x2f\xfd", 4) == 0;  // zstd
}

}  // namespace

MincStatus CheckOpenFile(int fd, CutFile *cut, FileKind *kind) {
  cut->length = cut->needed = 0;
  *kind = KindUnknown;
  struct stat opened;
  if (fstat(fd, &opened) != 0) return MincUnreadable;
  if (!S_ISREG(opened.st_mode)) return MincNotRegular;
  uint64_t length = (uint64_t)opened.st_size;
  unsigned char magic[6];
  size_t count = length < sizeof magic ? (size_t)length : sizeof magic;
  if (count == 0 || !ReadAt(fd, magic, count, 0)) return MincNotMinc;
  if (count >= 4 && memcmp(magic, "CDF", 3) == 0) {
    // CDF1 and CDF2 are what libminc writes; CDF5 it cannot open for writing.
    if (magic[3] == 5) return MincNetcdf64Data;
    *kind = KindNetcdf;
    return CheckNetcdf(fd, length, cut);
  }
  if (IsHdf5(fd, length)) {
    *kind = KindHdf5;
    return MincOk;
  }
  return IsCompressed(magic, count) ? MincCompressed : MincNotMinc;
}

MincStatus CheckFileForWriting(const char *path, CutFile *cut) {
  cut->length = cut->needed = 0;
  struct stat named;
  if (lstat(path, &named) != 0) return MincUnreadable;
  if (S_ISLNK(named.st_mode)) return MincIsLink;
  if (!S_ISREG(named.st_mode)) return MincNotRegular;
  // No blocking on a file swapped for a pipe, no following a link put in
  // its place since the lstat.
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return MincUnreadable;
  FileKind kind = KindUnknown;
  MincStatus verdict = CheckOpenFile(fd, cut, &kind);
  close(fd);
  return verdict;
}

}  // namespace curvetools

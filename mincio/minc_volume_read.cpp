/*
 * Opens a MINC image, keeps it open with its header and reads blocks of it as doubles. Opening
 * settles how later reads go: integer images get a libminc conversion (icv) attached to the image
 * variable, float and double ones are read directly. The reader owns the file, the conversion and
 * the header, so the header pointer it gives out is valid only until the close.
 */
#include "mincio/minc_volume_read.h"

#include <stdlib.h>
#include <string.h>

#include <minc.h>

#include "mincio/minc_info.h"

namespace curvetools {

struct MincReader {
  int file;
  int image;
  int icv;  // the conversion to real values, for integer images; else -1
  MincHeader header;
  char path[4096];
};

MincStatus MincOpenReader(const char *path, MincReader **reader, MincMessage *message) {
  *reader = nullptr;
  MincReader *opened = (MincReader *)calloc(1, sizeof(MincReader));
  if (opened == nullptr) return MincFail(message, MincNoMemory, "%s: out of memory", path);
  // Set before any failure can reach MincCloseReader, which frees every icv from 0 up.
  opened->icv = -1;
  // The last byte stays zero from calloc, so a cut path still ends; it serves only the messages.
  strncpy(opened->path, path, sizeof opened->path - 1);
  int32_t format = 0;
  MincStatus status = MincOpenImageFile(path, &opened->file, &format, message);
  if (status != MincOk) {
    free(opened);
    return status;
  }
  status = MincFillHeader(opened->file, path, format, &opened->header, message);
  opened->image = ncvarid(opened->file, MIimage);
  if (status == MincOk && opened->header.storedType != NC_FLOAT &&
      opened->header.storedType != NC_DOUBLE) {
    // Real values = image-min + (voxel - valid min) * (image-max - image-min)
    // / (valid max - valid min), slice by slice, as libminc's conversion does.
    opened->icv = miicv_create();
    if (opened->icv < 0 || miicv_setint(opened->icv, MI_ICV_TYPE, NC_DOUBLE) < 0 ||
        miicv_setint(opened->icv, MI_ICV_DO_NORM, TRUE) < 0 ||
        miicv_attach(opened->icv, opened->file, opened->image) < 0) {
      status = MincFail(message, MincFailed, "%s: cannot set up the conversion to real values", path);
    }
  }
  // The file is open by now, so a failure goes through the full close, not a bare free.
  if (status != MincOk) {
    MincCloseReader(opened);
    return status;
  }
  *reader = opened;
  return MincOk;
}

const MincHeader *MincReaderHeader(const MincReader *reader) { return &reader->header; }

MincStatus MincReadBlock(MincReader *reader, const int64_t start[], const int64_t count[],
                         double values[], MincMessage *message) {
  const MincHeader &header = reader->header;
  int32_t n = header.dimensionCount;
  long fileStart[MincMaxDimensions], fileCount[MincMaxDimensions];
  for (int32_t d = 0; d < n; d++) {
    int64_t size = header.dimensions[d].size;
    // Comparing with size - start avoids overflow in start + count: of 10 values, start 8 leaves
    // 2, so a count of 3 is refused.
    if (start[d] < 0 || count[d] < 0 || start[d] > size || count[d] > size - start[d]) {
      return MincFail(message, MincBadRequest,
                      "%s: block %lld..%lld of dimension %s is outside its %lld values", reader->path,
                      (long long)start[d], (long long)(start[d] + count[d] - 1),
                      header.dimensions[d].name, (long long)size);
    }
    if (count[d] == 0) return MincOk;  // an empty block reads nothing
    // The file's order is slowest first: with three dimensions, dimension 0 goes to index 2.
    fileStart[n - 1 - d] = (long)start[d];
    fileCount[n - 1 - d] = (long)count[d];
  }
  int done = reader->icv >= 0
                 ? miicv_get(reader->icv, fileStart, fileCount, values)
                 : mivarget(reader->file, reader->image, fileStart, fileCount, NC_DOUBLE, MI_SIGNED, values);
  if (done < 0) return MincFail(message, MincFailed, "%s: cannot read the image values", reader->path);
  return MincOk;
}

void MincCloseReader(MincReader *reader) {
  if (reader == nullptr) return;
  // The conversion is attached to the file, so it goes first.
  if (reader->icv >= 0) miicv_free(reader->icv);
  if (reader->file >= 0) miclose(reader->file);
  MincFreeHeader(&reader->header);
  free(reader);
}

}  // namespace curvetools

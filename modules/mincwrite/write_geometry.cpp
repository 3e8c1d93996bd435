#include "modules/mincwrite/write_geometry.h"

#include <math.h>
#include <string.h>

#include "host/arguments.h"
#include "host/text_argument.h"
#include "modules/mincwrite/write_errors.h"

namespace curvetools {

namespace {

double *CopyDoubles(const double values[], int64_t count) {
  double *copy = (double *)mxCalloc(count > 0 ? (size_t)count : 1, sizeof(double));
  if (copy != nullptr && count > 0) memcpy(copy, values, (size_t)count * sizeof(double));
  return copy;
}

char *CopyString(const char *text) {
  size_t length = strlen(text);
  char *copy = (char *)mxCalloc(length + 1, 1);
  if (copy != nullptr) memcpy(copy, text, length + 1);
  return copy;
}

// A field of info, or null; present but not a real double array of count
// values (any shape) is refused.
bool NumberField(const mxArray *info, const char *name, size_t count, const double **values) {
  const mxArray *field = mxGetField(info, 0, name);
  *values = nullptr;
  if (field == nullptr) return true;
  if (!IsRealDoubleArray(field) || mxGetNumberOfElements(field) != count) return false;
  *values = mxGetPr(field);
  return true;
}

bool IsDimensionName(const char *name) { return strlen(name) > 0; }

}  // namespace

void GeometryFromHeader(const MincHeader *header, WriteGeometry *geometry) {
  memset(geometry, 0, sizeof *geometry);
  geometry->count = header->dimensionCount;
  memcpy(geometry->dimensions, header->dimensions, sizeof header->dimensions);
  geometry->sized = true;
  geometry->timeIndex = header->timeIndex;
  if (header->timeIndex >= 0) {
    int64_t frames = header->dimensions[header->timeIndex].size;
    // Only what the template holds: absent frame times stay absent.
    if (header->frameStarts != nullptr) {
      geometry->frameStarts = CopyDoubles(header->frameStarts, frames);
      geometry->frameStartCount = frames;
    }
    if (header->frameLengths != nullptr) {
      geometry->frameLengths = CopyDoubles(header->frameLengths, frames);
      geometry->frameLengthCount = frames;
    }
  }
  geometry->history = CopyString(header->history != nullptr ? header->history : "");
}

const ModuleError *GeometryFromInfo(const mxArray *info, WriteGeometry *geometry) {
  memset(geometry, 0, sizeof *geometry);
  geometry->timeIndex = -1;
  if (!mxIsStruct(info) || mxGetNumberOfElements(info) != 1) return &kWriteBadInfo;
  const mxArray *names = mxGetField(info, 0, "DimensionNames");
  if (names == nullptr || !mxIsCell(names)) return &kWriteBadInfo;
  size_t n = mxGetNumberOfElements(names);
  if (n < 1 || n > (size_t)MincMaxDimensions) return &kWriteBadInfo;
  const double *sizes, *starts, *steps, *cosines;
  if (!NumberField(info, "ImageSize", n, &sizes) || !NumberField(info, "Starts", n, &starts) ||
      !NumberField(info, "Steps", n, &steps) ||
      !NumberField(info, "DirectionCosines", 3 * n, &cosines) || starts == nullptr ||
      steps == nullptr) {
    return &kWriteBadInfo;
  }
  geometry->count = (int32_t)n;
  geometry->sized = sizes != nullptr;
  for (size_t d = 0; d < n; d++) {
    MincDimension *dimension = &geometry->dimensions[d];
    const mxArray *name = mxGetCell(names, (mwIndex)d);
    if (name == nullptr || !CopyText(name, dimension->name, sizeof dimension->name) ||
        !IsDimensionName(dimension->name)) {
      return &kWriteBadInfo;
    }
    for (size_t e = 0; e < d; e++) {
      if (strcmp(geometry->dimensions[e].name, dimension->name) == 0) return &kWriteBadInfo;
    }
    if (sizes != nullptr) {
      if (!(sizes[d] >= 1) || sizes[d] != floor(sizes[d]) || sizes[d] > 2147483647.0)
        return &kWriteBadInfo;
      dimension->size = (int64_t)sizes[d];
    }
    if (!isfinite(starts[d]) || !isfinite(steps[d])) return &kWriteBadInfo;
    dimension->start = starts[d];
    dimension->step = steps[d];
    // A column of NaN (as mincinfo gives for time) means no cosines.
    if (cosines != nullptr && !isnan(cosines[3 * d])) {
      dimension->hasCosines = true;
      for (int k = 0; k < 3; k++) {
        if (!isfinite(cosines[3 * d + k])) return &kWriteBadInfo;
        dimension->cosines[k] = cosines[3 * d + k];
      }
    }
    if (strcmp(dimension->name, "time") == 0) geometry->timeIndex = (int32_t)d;
  }
  const mxArray *history = mxGetField(info, 0, "History");
  if (history != nullptr) {
    if (!IsText(history)) return &kWriteBadInfo;
    // Not mxArrayToString: Octave 7 keeps that text after the call ends
    // (some 170 bytes a call in the memory check).
    size_t size = mxGetNumberOfElements(history) + 1;
    char *text = (char *)mxCalloc(size, 1);
    if (text == nullptr) return &kWriteOutOfMemory;
    if (size > 1 && mxGetString(history, text, (mwSize)size) != 0) return &kWriteBadInfo;
    geometry->history = text;
  } else {
    geometry->history = CopyString("");
  }
  // Frame times are checked against the size once it is known (the
  // volume's, for an info without ImageSize).
  if (geometry->timeIndex >= 0) {
    const mxArray *frameStarts = mxGetField(info, 0, "FrameStarts");
    const mxArray *frameLengths = mxGetField(info, 0, "FrameLengths");
    if ((frameStarts != nullptr && !IsRealDoubleArray(frameStarts)) ||
        (frameLengths != nullptr && !IsRealDoubleArray(frameLengths))) {
      return &kWriteBadInfo;
    }
    // Empty, as mincinfo gives for a file without them, means absent.
    if (frameStarts != nullptr && mxGetNumberOfElements(frameStarts) == 0) frameStarts = nullptr;
    if (frameLengths != nullptr && mxGetNumberOfElements(frameLengths) == 0) frameLengths = nullptr;
    if (frameStarts != nullptr) {
      geometry->frameStartCount = (int64_t)mxGetNumberOfElements(frameStarts);
      geometry->frameStarts = CopyDoubles(mxGetPr(frameStarts), geometry->frameStartCount);
    }
    if (frameLengths != nullptr) {
      geometry->frameLengthCount = (int64_t)mxGetNumberOfElements(frameLengths);
      geometry->frameLengths = CopyDoubles(mxGetPr(frameLengths), geometry->frameLengthCount);
    }
  }
  return nullptr;
}

namespace {

// Whether the volume's sizes are the geometry's (all of it, or all but the
// dimension skip); trailing sizes of 1 on either side count as absent, as
// the host drops them.  Without known sizes (an info without ImageSize)
// the volume's sizes are taken when it has no more dimensions than the
// geometry keeps.
bool SizesAgree(const mwSize volume[], int32_t volumeCount, const WriteGeometry *geometry,
                int32_t skip) {
  int32_t kept = 0;
  int64_t wanted[MincMaxDimensions];
  for (int32_t d = 0; d < geometry->count; d++) {
    if (d != skip) wanted[kept++] = geometry->dimensions[d].size;
  }
  int32_t longest = volumeCount > kept ? volumeCount : kept;
  for (int32_t d = 0; d < longest; d++) {
    int64_t have = d < volumeCount ? (int64_t)volume[d] : 1;
    if (d >= kept) {
      if (have != 1) return false;
    } else if (geometry->sized && have != wanted[d]) {
      return false;
    }
  }
  return true;
}

}  // namespace

const ModuleError *GeometryFitVolume(const mxArray *volume, WriteGeometry *geometry) {
  int32_t volumeCount = (int32_t)mxGetNumberOfDimensions(volume);
  const mwSize *sizes = mxGetDimensions(volume);
  if (mxGetNumberOfElements(volume) == 0) return &kWriteSizeMismatch;
  int32_t skip = -1;
  if (!SizesAgree(sizes, volumeCount, geometry, -1)) {
    if (geometry->timeIndex < 0 || !SizesAgree(sizes, volumeCount, geometry, geometry->timeIndex)) {
      return &kWriteSizeMismatch;
    }
    skip = geometry->timeIndex;
  }
  if (skip >= 0) {
    // A map of a dynamic image: the frames go, the rest stays.
    for (int32_t d = skip; d + 1 < geometry->count; d++)
      geometry->dimensions[d] = geometry->dimensions[d + 1];
    geometry->count--;
    geometry->timeIndex = -1;
    geometry->frameStarts = geometry->frameLengths = nullptr;
    geometry->frameStartCount = geometry->frameLengthCount = 0;
  }
  if (!geometry->sized) {
    for (int32_t d = 0; d < geometry->count; d++) {
      geometry->dimensions[d].size = d < volumeCount ? (int64_t)sizes[d] : 1;
    }
    geometry->sized = true;
  }
  if (geometry->timeIndex >= 0) {
    int64_t frames = geometry->dimensions[geometry->timeIndex].size;
    if ((geometry->frameStarts != nullptr && geometry->frameStartCount != frames) ||
        (geometry->frameLengths != nullptr && geometry->frameLengthCount != frames)) {
      return &kWriteBadInfo;
    }
  }
  return nullptr;
}

}  // namespace curvetools

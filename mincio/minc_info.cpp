// The header through libminc's netCDF-style interface, which reads MINC 1
// (netCDF) and MINC 2 (HDF5) files alike.
#include "mincio/minc_info.h"

#include <errno.h>
#include <fcntl.h>
#include <minc.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mincio/file_check.h"
#include "mincio/minc_library.h"

namespace curvetools {

namespace {

// strncpy writes no NUL when the name fills the limit, so the last byte is set by hand.
void CopyName(char target[], const char *name) {
  strncpy(target, name, MincNameSize - 1);
  target[MincNameSize - 1] = '\0';
}

// A whole text attribute, NUL-terminated; null when absent or not text.
char *TextAttribute(int file, int variable, const char *name) {
  // The stored length need not include a NUL, so one zeroed byte is added beyond it to end the
  // string.
  nc_type type = 0;
  int length = 0;
  if (ncattinq(file, variable, name, &type, &length) < 0 || type != NC_CHAR) return nullptr;
  char *text = (char *)calloc((size_t)length + 1, 1);
  if (text == nullptr) return nullptr;
  if (length > 0 && ncattget(file, variable, name, text) < 0) {
    free(text);
    return nullptr;
  }
  return text;
}

// The type and the exact length are checked before anything is read, so a missing or ill-shaped
// attribute leaves values as the caller set them. ReadDimension relies on this to keep its
// defaults.
bool DoubleAttribute(int file, int variable, const char *name, int count, double values[]) {
  int length = 0;
  nc_type type = 0;
  if (ncattinq(file, variable, name, &type, &length) < 0 || type == NC_CHAR || length != count) {
    return false;
  }
  return miattget(file, variable, name, NC_DOUBLE, count, values, &length) >= 0 && length == count;
}

// The variable name when it is numeric and one-dimensional over dimension
// dimensionId; else -1.
int AxisVariable(int file, const char *name, int dimensionId) {
  int variable = ncvarid(file, name);
  if (variable < 0) return -1;
  int dimensions = 0;
  int ids[MAX_VAR_DIMS];
  nc_type type = 0;
  if (ncvarinq(file, variable, nullptr, &type, &dimensions, ids, nullptr) < 0) return -1;
  // FrameValues reads one value per frame from index 0, which only makes sense for a variable
  // whose single dimension is the time dimension itself, so the dimension's id is compared, not
  // just the variable's name.
  if (dimensions != 1 || ids[0] != dimensionId || type == NC_CHAR) return -1;
  return variable;
}

// Sets every default first, then lets the file replace each one separately. A zspace variable with
// step 3 but neither start nor cosines ends with start 0, step 3 and cosines 0, 0, 1.
void ReadDimension(int file, const char *name, MincDimension *dimension) {
  dimension->start = 0;
  dimension->step = 1;
  dimension->hasCosines = false;
  dimension->cosines[0] = dimension->cosines[1] = dimension->cosines[2] = 0;
  int axis = -1;
  if (strcmp(name, MIxspace) == 0) axis = 0;
  if (strcmp(name, MIyspace) == 0) axis = 1;
  if (strcmp(name, MIzspace) == 0) axis = 2;
  if (axis >= 0) {
    dimension->hasCosines = true;
    dimension->cosines[axis] = 1;
  }
  int variable = ncvarid(file, name);
  if (variable < 0) return;
  DoubleAttribute(file, variable, MIstart, 1, &dimension->start);
  DoubleAttribute(file, variable, MIstep, 1, &dimension->step);
  // Read into a local array, so a read that fails part way cannot mix file values into the default
  // axis. A dimension other than the three spatial ones gets hasCosines only here.
  double cosines[3];
  if (DoubleAttribute(file, variable, MIdirection_cosines, 3, cosines)) {
    dimension->hasCosines = true;
    memcpy(dimension->cosines, cosines, sizeof cosines);
  }
}

// The values of a numeric variable over the time dimension, freshly
// allocated, or null when the file has none (none of that name, text,
// over another dimension, unreadable); *failed on running out of memory.
double *FrameValues(int file, const char *name, int dimensionId, int64_t size, bool *failed) {
  int variable = AxisVariable(file, name, dimensionId);
  if (variable < 0) return nullptr;
  // A frame count beyond this machine's memory takes the same path as a failed malloc, and is
  // refused before the byte count is formed.
  double *values = MincFitsInMemory(size, sizeof(double))
                       ? (double *)malloc((size_t)size * sizeof(double))
                       : nullptr;
  if (values == nullptr) {
    *failed = true;
    return nullptr;
  }
  long start = 0, count = (long)size;
  if (mivarget(file, variable, &start, &count, NC_DOUBLE, MI_SIGNED, values) < 0) {
    free(values);
    return nullptr;
  }
  return values;
}

// Frame starts and lengths from the file only (minc_header.h): nothing
// made up when the file does not say.
MincStatus ReadFrames(int file, const char *path, int dimensionId, MincHeader *header,
                      MincMessage *message) {
  // An image with no frames is not an error; both arrays stay null.
  int64_t size = header->dimensions[header->timeIndex].size;
  if (size <= 0) return MincOk;
  bool failed = false;
  header->frameStarts = FrameValues(file, MItime, dimensionId, size, &failed);
  header->frameLengths = FrameValues(file, MItime_width, dimensionId, size, &failed);
  int variable = ncvarid(file, MItime);
  double start = 0, step = 0;
  // The computed times are a fallback: they need both attributes, and are skipped when the
  // variable gave its own values or an allocation has failed. Start 5 and step 2 over 3 frames
  // give 5, 7, 9.
  if (!failed && header->frameStarts == nullptr && variable >= 0 &&
      DoubleAttribute(file, variable, MIstart, 1, &start) &&
      DoubleAttribute(file, variable, MIstep, 1, &step)) {
    if (MincFitsInMemory(size, sizeof(double)))
      header->frameStarts = (double *)malloc((size_t)size * sizeof(double));
    failed = header->frameStarts == nullptr;
    for (int64_t k = 0; !failed && k < size; k++)
      header->frameStarts[k] = start + (double)k * step;
  }
  // An array already filled stays in the header, which the caller releases.
  if (failed) {
    return MincFail(message, MincNoMemory, "%s: out of memory for the times of its %lld frames",
                    path, (long long)size);
  }
  return MincOk;
}

// Expects a zeroed set, since count is used as the next free slot without being set here. Only
// complete attributes are counted, so the array has no gaps, and on failure count still tells
// MincFreeHeader exactly which entries to release.
MincStatus ReadAttributeSet(int file, int variable, const char *name, int attributeCount,
                            MincAttributeSet *set) {
  CopyName(set->name, name);
  // At least one element is asked for, so a null result means out of memory and not an empty set.
  set->attributes = (MincAttribute *)calloc(attributeCount > 0 ? (size_t)attributeCount : 1,
                                            sizeof(MincAttribute));
  if (set->attributes == nullptr) return MincFailed;
  for (int a = 0; a < attributeCount; a++) {
    MincAttribute *attribute = &set->attributes[set->count];
    char attributeName[MAX_NC_NAME + 1] = "";
    nc_type type = 0;
    int length = 0;
    if (ncattname(file, variable, a, attributeName) < 0 ||
        ncattinq(file, variable, attributeName, &type, &length) < 0) {
      continue;  // unreadable attributes are left out, not fatal
    }
    CopyName(attribute->name, attributeName);
    attribute->type = type;
    if (type == NC_CHAR) {
      attribute->text = TextAttribute(file, variable, attributeName);
      if (attribute->text == nullptr) return MincFailed;
      // Measured up to the first NUL, so it can be shorter than the stored length: six stored
      // bytes with a NUL as the third give 2.
      attribute->length = (int32_t)strlen(attribute->text);
    } else {
      attribute->numbers = (double *)calloc(length > 0 ? (size_t)length : 1, sizeof(double));
      if (attribute->numbers == nullptr) return MincFailed;
      int got = 0;
      if (length > 0 && miattget(file, variable, attributeName, NC_DOUBLE, length,
                                 attribute->numbers, &got) < 0) {
        // The slot is not counted, so the next attribute reuses it; the pointer has to be null
        // again, or a text attribute landing here would carry a freed numbers pointer.
        free(attribute->numbers);
        attribute->numbers = nullptr;
        continue;
      }
      attribute->length = length;
    }
    set->count++;
  }
  return MincOk;
}

MincStatus ReadAllAttributes(int file, const char *path, MincHeader *header, MincMessage *message) {
  int variableCount = 0, globalCount = 0;
  if (ncinquire(file, nullptr, &variableCount, &globalCount, nullptr) < 0) {
    return MincFail(message, MincFailed, "%s: cannot read the list of variables", path);
  }
  // One more than the variables, for the file's own attributes at index 0.
  header->variables =
      (MincAttributeSet *)calloc((size_t)variableCount + 1, sizeof(MincAttributeSet));
  if (header->variables == nullptr) return MincFail(message, MincNoMemory, "%s: out of memory", path);
  header->variableCount = 1;
  if (ReadAttributeSet(file, NC_GLOBAL, "", globalCount, &header->variables[0]) != MincOk) {
    return MincFail(message, MincNoMemory, "%s: out of memory reading attributes", path);
  }
  for (int v = 0; v < variableCount; v++) {
    char name[MAX_NC_NAME + 1] = "";
    int attributeCount = 0;
    // A skipped variable takes no slot, so a set's index is not the variable's id plus one: if
    // variable 0 cannot be read, variable 1 lands at index 1. Look sets up by name.
    if (ncvarinq(file, v, name, nullptr, nullptr, nullptr, &attributeCount) < 0) continue;
    // Counted before it is filled, so that a failure half way through still has MincFreeHeader
    // release what the set holds.
    MincAttributeSet *set = &header->variables[header->variableCount++];
    if (ReadAttributeSet(file, v, name, attributeCount, set) != MincOk) {
      return MincFail(message, MincNoMemory, "%s: out of memory reading attributes", path);
    }
  }
  return MincOk;
}

}  // namespace

// Narrows down the failure in stages, so that the message can say what is wrong: the raw bytes,
// then a trial open by HDF5 for MINC 2, and last libminc. *file is a valid id only on MincOk, and
// the caller then closes it with miclose.
MincStatus MincOpenImageFile(const char *path, int *file, int32_t *format, MincMessage *message) {
  *file = -1;
  *format = 0;
  // O_NONBLOCK keeps the open from waiting for a writer when path names a FIFO.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      return MincFail(message, MincMissing, "%s: no such file", path);
    return MincFail(message, MincFailed, "%s: cannot open: %s", path, strerror(errno));
  }
  // The bytes first: libminc would expand a compressed file through the
  // shell, and netCDF reads a cut file as a whole one with zeros for data.
  CutFile cut;
  FileKind kind = KindUnknown;
  MincStatus verdict = CheckOpenFile(fd, &cut, &kind);
  // Closed ahead of the switch, so none of its returns has to do it.
  close(fd);
  switch (verdict) {
    case MincOk:
      break;
    case MincCompressed:
      return MincFail(message, MincNotMinc, "%s: not a MINC file (compressed: uncompress it first)",
                      path);
    case MincHeaderBroken:
      return MincFail(message, MincNotMinc, "%s: not a MINC file (its netCDF header is damaged)",
                      path);
    case MincCut:
      return MincFail(message, MincNotMinc,
                      "%s: not a whole MINC file (%llu bytes, its header needs %llu)", path,
                      (unsigned long long)cut.length, (unsigned long long)cut.needed);
    default:
      return MincFail(message, MincNotMinc, "%s: not a MINC file", path);
  }
  int32_t found = kind == KindNetcdf ? MincFormat1 : MincFormat2;
  MincQuietLibraries();
  if (found == MincFormat2) {
    // HDF5 first: a file it cannot open would have libminc say so too.
    hid_t hdf = H5Fopen(path, H5F_ACC_RDONLY, H5P_DEFAULT);
    if (hdf < 0) {
      return MincFail(message, MincNotMinc,
                      "%s: not a MINC file (its HDF5 structure is damaged or cut short)", path);
    }
    // The trial open only tests the structure; miopen below opens the file for itself.
    H5Fclose(hdf);
  }
  // libminc's MINC 2 log ("Unable to open file") ignores its verbosity.
  MincQuiet quiet;
  MincQuietBegin(&quiet);
  int id = miopen(path, NC_NOWRITE);
  // Ended before id is looked at, so output is restored on failure as well.
  MincQuietEnd(&quiet);
  if (id < 0)
    return MincFail(message, MincNotMinc, "%s: not a MINC file (libminc cannot open it)", path);
  *file = id;
  *format = found;
  return MincOk;
}

// Overwrites the header without freeing it, so it must not own anything on entry. On failure it
// may be partly filled, and the caller releases it with MincFreeHeader.
MincStatus MincFillHeader(int file, const char *path, int32_t format, MincHeader *header,
                          MincMessage *message) {
  memset(header, 0, sizeof *header);
  header->format = format;
  header->timeIndex = -1;
  int image = ncvarid(file, MIimage);
  if (image < 0)
    return MincFail(message, MincNotMinc, "%s: not a MINC image (no image variable)", path);
  nc_type type = 0;
  int dimensionCount = 0;
  int ids[MAX_VAR_DIMS];
  if (ncvarinq(file, image, nullptr, &type, &dimensionCount, ids, nullptr) < 0) {
    return MincFail(message, MincFailed, "%s: cannot read the image variable", path);
  }
  // Must come before the loop, which writes one entry of the fixed dimensions array for each
  // dimension.
  if (dimensionCount < 1 || dimensionCount > MincMaxDimensions) {
    return MincFail(message, MincBadRequest,
                    "%s: the image has %d dimensions (1 to %d can be read)", path, dimensionCount,
                    (int)MincMaxDimensions);
  }
  header->dimensionCount = dimensionCount;
  // The file's own id of the time dimension, needed to match variables against it; timeIndex is
  // the position in the reversed order and cannot serve for that.
  int timeId = -1;
  // For a file ordered time, zspace, yspace, xspace, i = 0 puts time at index 3 and i = 3 puts
  // xspace at index 0.
  for (int i = 0; i < dimensionCount; i++) {
    // The file lists the slowest-varying dimension first.
    MincDimension *dimension = &header->dimensions[dimensionCount - 1 - i];
    char name[MAX_NC_NAME + 1] = "";
    long size = 0;
    if (ncdiminq(file, ids[i], name, &size) < 0) {
      return MincFail(message, MincFailed, "%s: cannot read dimension %d of the image", path, i);
    }
    CopyName(dimension->name, name);
    dimension->size = size;
    ReadDimension(file, name, dimension);
    if (strcmp(name, MItime) == 0) {
      header->timeIndex = dimensionCount - 1 - i;
      timeId = ids[i];
    }
  }
  // Waits until the loop is done, because ReadFrames takes the frame count from the filled
  // dimension entry.
  if (header->timeIndex >= 0) {
    MincStatus status = ReadFrames(file, path, timeId, header, message);
    if (status != MincOk) return status;
  }
  int isSigned = 0;
  if (miget_datatype(file, image, &type, &isSigned) < 0 ||
      miget_valid_range(file, image, header->validRange) < 0) {
    return MincFail(message, MincFailed, "%s: cannot read the image's type and range", path);
  }
  header->storedType = type;
  header->storedSigned = isSigned != 0;
  int scale = ncvarid(file, MIimagemax);
  int scaleDimensions = 0;
  // An image-max without dimensions is one maximum for the whole image, so only one that has
  // dimensions counts as slice scaling.
  header->sliceScaled =
      scale >= 0 &&
      ncvarinq(file, scale, nullptr, nullptr, &scaleDimensions, nullptr, nullptr) >= 0 &&
      scaleDimensions > 0;
  header->history = TextAttribute(file, NC_GLOBAL, MIhistory);
  // A file without a history gets an allocated empty string, so history is never null on success
  // and can be freed like any other.
  if (header->history == nullptr) header->history = (char *)calloc(1, 1);
  if (header->history == nullptr) return MincFail(message, MincNoMemory, "%s: out of memory", path);
  return ReadAllAttributes(file, path, header, message);
}

MincStatus MincReadHeader(const char *path, MincHeader *header, MincMessage *message) {
  // Zeroed before the open, so a caller that gets an open failure still holds a header that
  // MincFreeHeader accepts.
  memset(header, 0, sizeof *header);
  int file = -1;
  int32_t format = 0;
  MincStatus status = MincOpenImageFile(path, &file, &format, message);
  if (status != MincOk) return status;
  status = MincFillHeader(file, path, format, header, message);
  // The header holds its own copies of everything read, so the file is closed on success and
  // failure alike.
  miclose(file);
  if (status != MincOk) MincFreeHeader(header);
  return status;
}

}  // namespace curvetools

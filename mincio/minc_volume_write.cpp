#include "mincio/minc_volume_write.h"

#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <minc.h>

#include "mincio/io_steps.h"
#include "mincio/minc_close.h"
#include "mincio/minc_library.h"
#include "mincio/new_file.h"

namespace curvetools {

struct MincWriter {
  int file;
  int image;
  int imageMax;
  int imageMin;
  int32_t storedType;
  bool clobber;
  int32_t dimensionCount;
  int64_t sizes[MincMaxDimensions];  // fastest first
  int32_t sliceDimensions;           // the fastest ones that each slice spans
  char path[4096];
  char temp[4200];
};

namespace {

const double ShortRange[2] = {-32768.0, 32767.0};

nc_type NetcdfType(int32_t stored) {
  if (stored == MincStoreFloat) return NC_FLOAT;
  if (stored == MincStoreShort) return NC_SHORT;
  return NC_DOUBLE;
}

// A dimension's variable: a standard one when MINC knows the name, else a
// plain scalar that carries the attributes.
int DefineDimensionVariable(int file, const char *name, int dimensions, int ids[]) {
  int variable = micreate_std_variable(file, name, NC_DOUBLE, dimensions, ids);
  if (variable < 0) variable = ncvardef(file, name, NC_DOUBLE, dimensions, ids);
  return variable;
}

bool PutAttributes(int file, const MincAttributeSet *set) {
  int variable = NC_GLOBAL;
  if (set->name[0] != '\0') {
    variable = ncvarid(file, set->name);
    // A group variable of our own: libminc's micreate_group_variable knows
    // only the standard names and complains on standard error about others.
    if (variable < 0) {
      variable = ncvardef(file, set->name, NC_INT, 0, nullptr);
      if (variable < 0 || miattputstr(file, variable, MIvartype, MI_GROUP) < 0) return false;
    }
  }
  for (int32_t a = 0; a < set->count; a++) {
    const MincAttribute &attribute = set->attributes[a];
    int done = attribute.text != nullptr
                   ? miattputstr(file, variable, attribute.name, attribute.text)
                   : ncattput(file, variable, attribute.name, NC_DOUBLE, attribute.length, attribute.numbers);
    if (done < 0) return false;
  }
  return true;
}

// Defines everything of the file; on failure the name of what failed.
const char *DefineFile(MincWriter *writer, const MincWriteLayout *layout) {
  int file = writer->file;
  int32_t n = layout->dimensionCount;
  int ids[MincMaxDimensions];  // file order: slowest first
  for (int32_t d = 0; d < n; d++) {
    const MincDimension &dimension = layout->dimensions[d];
    ids[n - 1 - d] = ncdimdef(file, dimension.name, (long)dimension.size);
    if (ids[n - 1 - d] < 0) return "a dimension";
  }
  for (int32_t d = 0; d < n; d++) {
    const MincDimension &dimension = layout->dimensions[d];
    if (strcmp(dimension.name, MIvector_dimension) == 0) continue;
    bool isTime = strcmp(dimension.name, MItime) == 0;
    int id = ids[n - 1 - d];
    // Given frame starts are stored frame by frame (frames may be of any
    // length); without them time keeps start and step alone, and not even
    // those when they are the defaults a MincDimension holds for "none".
    bool timeValues = isTime && layout->frameStarts != nullptr;
    bool startStep = !isTime || timeValues || dimension.start != 0 || dimension.step != 1;
    int variable = DefineDimensionVariable(file, dimension.name, timeValues ? 1 : 0, &id);
    if (variable < 0 || (startStep && (miattputdbl(file, variable, MIstart, dimension.start) < 0 ||
                                       miattputdbl(file, variable, MIstep, dimension.step) < 0))) {
      return "a dimension variable";
    }
    if (dimension.hasCosines &&
        ncattput(file, variable, MIdirection_cosines, NC_DOUBLE, 3, dimension.cosines) < 0) {
      return "direction cosines";
    }
    if (isTime) {
      if (miattputstr(file, variable, MIspacing, timeValues ? MI_IRREGULAR : MI_REGULAR) < 0)
        return "the time spacing";
      // No widths given, no time-width variable: one defined but never
      // written would read back as fill values.
      if (layout->frameLengths != nullptr && DefineDimensionVariable(file, MItime_width, 1, &id) < 0)
        return "the time-width variable";
    }
  }
  nc_type type = NetcdfType(layout->storedType);
  writer->image = micreate_std_variable(file, MIimage, type, n, ids);
  if (writer->image < 0) return "the image variable";
  if (miattputstr(file, writer->image, MIsigntype, MI_SIGNED) < 0 ||
      miattputstr(file, writer->image, MIcomplete, MI_TRUE) < 0) {
    return "the image attributes";
  }
  if (layout->storedType == MincStoreShort && miset_valid_range(file, writer->image, ShortRange) < 0) {
    return "the valid range";
  }
  int scaled = n - writer->sliceDimensions;
  writer->imageMax = micreate_std_variable(file, MIimagemax, NC_DOUBLE, scaled, ids);
  writer->imageMin = micreate_std_variable(file, MIimagemin, NC_DOUBLE, scaled, ids);
  if (writer->imageMax < 0 || writer->imageMin < 0) return "image-max and image-min";
  if (layout->history != nullptr && miattputstr(file, NC_GLOBAL, MIhistory, layout->history) < 0) {
    return "the history";
  }
  for (int32_t e = 0; e < layout->extraCount; e++) {
    if (!PutAttributes(file, &layout->extra[e])) return "an extra attribute";
  }
  if (ncendef(file) < 0) return "the header";
  return nullptr;
}

// The time and time-width values the layout gives, once the header is
// written; none are made up for those it leaves null.
const char *WriteFrames(MincWriter *writer, const MincWriteLayout *layout) {
  for (int32_t d = 0; d < layout->dimensionCount; d++) {
    const MincDimension &dimension = layout->dimensions[d];
    if (strcmp(dimension.name, MItime) != 0) continue;
    long start = 0, count = (long)dimension.size;
    if (layout->frameStarts != nullptr &&
        mivarput(writer->file, ncvarid(writer->file, MItime), &start, &count, NC_DOUBLE, MI_SIGNED,
                 (void *)layout->frameStarts) < 0) {
      return "the frame starts";
    }
    if (layout->frameLengths != nullptr &&
        mivarput(writer->file, ncvarid(writer->file, MItime_width), &start, &count, NC_DOUBLE,
                 MI_SIGNED, (void *)layout->frameLengths) < 0) {
      return "the frame lengths";
    }
  }
  return nullptr;
}

// The least and the greatest of the values that are not NaN; 0 and 0 when
// every value is NaN.
void SliceRange(const double values[], int64_t count, double *least, double *greatest) {
  bool any = false;
  *least = *greatest = 0;
  for (int64_t i = 0; i < count; i++) {
    double v = values[i];
    if (isnan(v)) continue;
    if (!any || v < *least) *least = v;
    if (!any || v > *greatest) *greatest = v;
    any = true;
  }
}

// voxel = valid min + (v - image-min) * (valid max - valid min) / (image-max - image-min)
short ShortVoxel(double v, double least, double greatest) {
  if (greatest == least) return 0;
  double voxel = ShortRange[0] + (v - least) * ((ShortRange[1] - ShortRange[0]) / (greatest - least));
  voxel = nearbyint(voxel);
  if (voxel < ShortRange[0]) voxel = ShortRange[0];
  if (voxel > ShortRange[1]) voxel = ShortRange[1];
  return (short)voxel;
}

}  // namespace

MincStatus MincCreateWriter(const char *path, const MincWriteLayout *layout, MincWriter **writer,
                            MincMessage *message) {
  *writer = nullptr;
  int32_t n = layout->dimensionCount;
  if (n < 1 || n > MincMaxDimensions) {
    return MincFail(message, MincBadRequest, "%s: an image of %d dimensions (1 to %d can be written)",
                    path, (int)n, (int)MincMaxDimensions);
  }
  if (layout->format != MincFormat1 && layout->format != MincFormat2) {
    return MincFail(message, MincBadRequest, "%s: unknown MINC format %d", path, (int)layout->format);
  }
  if (layout->storedType < MincStoreDouble || layout->storedType > MincStoreShort) {
    return MincFail(message, MincBadRequest, "%s: unknown stored type %d", path, (int)layout->storedType);
  }
  for (int32_t d = 0; d < n; d++) {
    if (layout->dimensions[d].size < 1) {
      return MincFail(message, MincBadRequest, "%s: dimension %s has no values", path,
                      layout->dimensions[d].name);
    }
  }
  MincWriter *made = (MincWriter *)calloc(1, sizeof(MincWriter));
  if (made == nullptr) return MincFail(message, MincFailed, "%s: out of memory", path);
  made->file = -1;
  made->storedType = layout->storedType;
  made->clobber = layout->clobber;
  made->dimensionCount = n;
  made->sliceDimensions = n < 2 ? n : 2;
  for (int32_t d = 0; d < n; d++) made->sizes[d] = layout->dimensions[d].size;
  strncpy(made->path, path, sizeof made->path - 1);
  MincStatus status = NewFileBegin(path, layout->clobber, made->temp, sizeof made->temp, message);
  if (status != MincOk) {
    free(made);
    return status;
  }
  MincQuietLibraries();
  made->file = micreate(made->temp, NC_CLOBBER | (layout->format == MincFormat1 ? MI2_CREATE_V1 : MI2_CREATE_V2));
  if (made->file < 0) {
    MincAbandonWriter(made);
    return MincFail(message, MincFailed, "%s: libminc cannot create the file", path);
  }
  const char *failed = DefineFile(made, layout);
  if (failed == nullptr) failed = WriteFrames(made, layout);
  if (failed != nullptr) {
    MincAbandonWriter(made);
    return MincFail(message, MincFailed, "%s: cannot write %s", path, failed);
  }
  *writer = made;
  return MincOk;
}

MincStatus MincWriteBlock(MincWriter *writer, const int64_t start[], const int64_t count[],
                          const double values[], MincMessage *message) {
  int32_t n = writer->dimensionCount;
  long fileStart[MincMaxDimensions], fileCount[MincMaxDimensions];
  int64_t sliceVoxels = 1, slices = 1;
  for (int32_t d = 0; d < n; d++) {
    int64_t size = writer->sizes[d];
    if (start[d] < 0 || count[d] < 1 || start[d] >= size || count[d] > size - start[d]) {
      return MincFail(message, MincBadRequest, "%s: block outside dimension %d's %lld values",
                      writer->path, (int)d, (long long)size);
    }
    if (d < writer->sliceDimensions) {
      if (start[d] != 0 || count[d] != size) {
        return MincFail(message, MincBadRequest, "%s: a block must span whole slices (dimension %d)",
                        writer->path, (int)d);
      }
      sliceVoxels *= count[d];
    } else {
      slices *= count[d];
    }
    fileStart[n - 1 - d] = (long)start[d];
    fileCount[n - 1 - d] = (long)count[d];
  }
  int64_t voxels = sliceVoxels * slices;
  if (writer->storedType == MincStoreShort) {
    for (int64_t i = 0; i < voxels; i++) {
      if (!isfinite(values[i])) {
        return MincFail(message, MincBadRequest, "%s: NaN or infinite values cannot be stored as short",
                        writer->path);
      }
    }
  }
  double *ranges = (double *)malloc((size_t)slices * 2 * sizeof(double));
  if (ranges == nullptr) return MincFail(message, MincFailed, "%s: out of memory", writer->path);
  double *least = ranges, *greatest = ranges + slices;
  for (int64_t s = 0; s < slices; s++) SliceRange(values + s * sliceVoxels, sliceVoxels, &least[s], &greatest[s]);

  int done = 0;
  if (writer->storedType == MincStoreDouble) {
    done = ncvarput(writer->file, writer->image, fileStart, fileCount, values);
  } else {
    size_t width = writer->storedType == MincStoreFloat ? sizeof(float) : sizeof(short);
    void *stored = malloc((size_t)voxels * width);
    if (stored == nullptr) {
      free(ranges);
      return MincFail(message, MincFailed, "%s: out of memory", writer->path);
    }
    for (int64_t s = 0; s < slices; s++) {
      for (int64_t i = s * sliceVoxels; i < (s + 1) * sliceVoxels; i++) {
        if (writer->storedType == MincStoreFloat) {
          ((float *)stored)[i] = (float)values[i];
        } else {
          ((short *)stored)[i] = ShortVoxel(values[i], least[s], greatest[s]);
        }
      }
    }
    done = ncvarput(writer->file, writer->image, fileStart, fileCount, stored);
    free(stored);
  }
  // image-max and image-min run over the slowest dimensions, those that are
  // not the slice's: the block's first entries in file order.
  if (done >= 0) done = mivarput(writer->file, writer->imageMax, fileStart, fileCount, NC_DOUBLE, MI_SIGNED, greatest);
  if (done >= 0) done = mivarput(writer->file, writer->imageMin, fileStart, fileCount, NC_DOUBLE, MI_SIGNED, least);
  free(ranges);
  if (done < 0) return MincFail(message, MincFailed, "%s: cannot write the image values", writer->path);
  return MincOk;
}

namespace {

// The close of a finished file: a failed close abandons the file cleanly
// (minc_close.h), and a MINC 2 close that HDF5 calls a success while its
// error stack saw a failed write counts as failed.
bool CloseWritten(MincWriter *writer) {
  MincHdf5Errors errors;
  MincHdf5ErrorsBegin(&errors);
  bool closed = MincCloseWritten(writer->file, writer->temp);
  int32_t failed = MincHdf5ErrorsEnd(&errors);
  writer->file = -1;
  return closed && failed == 0;
}

}  // namespace

MincStatus MincFinishWriter(MincWriter *writer, MincMessage *message) {
  // A close that fails (a full disk) abandons the file cleanly, so that
  // the process that called stays sound (minc_close.h).
  bool closed = CloseWritten(writer);
  MincStatus status = MincOk;
  if (!closed) {
    NewFileDiscard(writer->temp);
    status = MincFail(message, MincFailed, "%s: cannot finish the file", writer->path);
  } else {
    status = NewFilePlace(writer->temp, writer->path, writer->clobber, message);
  }
  free(writer);
  return status;
}

void MincAbandonWriter(MincWriter *writer) {
  if (writer == nullptr) return;
  // Closed before the name goes: the abandon finds the file by its name.
  if (writer->file >= 0) MincCloseAbandoned(writer->file, writer->temp);
  NewFileDiscard(writer->temp);
  free(writer);
}

MincStatus MincCloseWriterAside(MincWriter *writer, char temp[], size_t size, MincMessage *message) {
  temp[0] = '\0';
  bool closed = CloseWritten(writer);
  MincStatus status = MincOk;
  if (!closed) {
    status = MincFail(message, MincFailed, "%s: cannot finish the file: a write failed (is the disk full?)",
                      writer->path);
  } else if (strlen(writer->temp) >= size) {
    status = MincFail(message, MincBadRequest, "%s: the temporary name is too long", writer->path);
  } else {
    // The data reach the disk before any name leads to them.
    int fd = open(writer->temp, O_RDONLY | O_CLOEXEC);
    if (fd < 0 || IoSync(fd) != 0) {
      status = MincFail(message, MincFailed, "%s: cannot sync the new file: %s", writer->path, strerror(errno));
    }
    if (fd >= 0) close(fd);
  }
  if (status == MincOk) {
    memcpy(temp, writer->temp, strlen(writer->temp) + 1);
  } else {
    NewFileDiscard(writer->temp);
  }
  free(writer);
  return status;
}

}  // namespace curvetools

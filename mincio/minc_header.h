// What a MINC image's header says, in the order a column-major array sees
// the image: dimension 0 is the fastest-varying one (for a usual file
// xspace, yspace, zspace, time), which is the file's own order reversed.
//
// A MincHeader is filled by MincReadHeader (minc_info.h) or MincOpenReader
// (minc_volume_read.h) and owns everything its pointers point to; release it
// with MincFreeHeader.  A caller that builds one to describe a file to write
// (minc_volume_write.h) owns its memory itself and never passes it to
// MincFreeHeader.  Plain data: any thread may read it.
#ifndef CURVETOOLS_MINCIO_MINC_HEADER_H
#define CURVETOOLS_MINCIO_MINC_HEADER_H

#include <stdint.h>

namespace curvetools {

// Images have at most this many dimensions here (MINC itself allows more).
const int32_t MincMaxDimensions = 8;
const int32_t MincNameSize = 264;  // room for any netCDF name (256) and its NUL

enum MincFormat { MincFormat1 = 1, MincFormat2 = 2 };

struct MincDimension {
  char name[MincNameSize];  // "xspace", "time", "vector_dimension", ...
  int64_t size;
  double start;             // 0 when the file has none
  double step;              // 1 when the file has none
  bool hasCosines;          // false for time and other non-spatial dimensions
  double cosines[3];
};

// One attribute: text (type 2, NC_CHAR) or numbers converted to double.
struct MincAttribute {
  char name[MincNameSize];
  int32_t type;      // the netCDF type as stored (NC_CHAR, NC_DOUBLE, ...)
  int32_t length;    // characters of text (no final NUL) or count of numbers
  char *text;        // NUL-terminated, for NC_CHAR; else null
  double *numbers;   // for every other type; else null
};

// The attributes of one variable, or of the file as a whole (name "").
struct MincAttributeSet {
  char name[MincNameSize];
  int32_t count;
  MincAttribute *attributes;
};

struct MincHeader {
  int32_t format;           // MincFormat1 or MincFormat2
  int32_t dimensionCount;   // 1 .. MincMaxDimensions
  MincDimension dimensions[MincMaxDimensions];
  int32_t timeIndex;        // the dimension named "time", or -1
  // The frames of the time dimension, its size values each, or null when
  // the file does not give them (never made up):
  //  - starts: a numeric time variable over the time dimension; failing
  //    that, start + k * step when the time variable has both a start and a
  //    step attribute (regular sampling); else null;
  //  - lengths: a numeric time-width variable over the time dimension;
  //    else null.
  // Both null when timeIndex < 0.
  double *frameStarts;
  double *frameLengths;
  int32_t storedType;       // netCDF type of the image values
  bool storedSigned;
  double validRange[2];     // voxel values that map to real values
  bool sliceScaled;         // image-max and image-min vary along a dimension
  char *history;            // the file's history, "" when it has none
  int32_t variableCount;    // attribute sets: [0] the file, then each variable
  MincAttributeSet *variables;
};

// Releases what the header owns and zeroes its pointers and counts; a zeroed
// header is released without harm.
void MincFreeHeader(MincHeader *header);

// The voxel count of the whole image (product of the sizes).
int64_t MincVoxelCount(const MincHeader *header);

// Whether count values of size bytes each can be held at all: their bytes
// neither overflow nor exceed this machine's memory.  A header can claim
// any size; this is the check before allocating for it.
bool MincFitsInMemory(int64_t count, int64_t size);

}  // namespace curvetools

#endif

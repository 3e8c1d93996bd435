// NetcdfExtent: a bounds-checked walk over a netCDF classic header.
#include "mincio/netcdf_extent.h"

#include <stdlib.h>

namespace curvetools {

namespace {

const uint32_t TagDimension = 0x0A;
const uint32_t TagVariable = 0x0B;
const uint32_t TagAttribute = 0x0C;
const uint64_t Streaming = 0xFFFFFFFFu;  // numrecs of a file still being written

// Dimensions a variable may have (the netCDF library's own limit).
const uint64_t MaxVariableDimensions = 1024;

struct Reader {
  const unsigned char *bytes;
  size_t size;
  size_t at;
  int countWidth;   // bytes of a count or length: 4, or 8 in CDF5
  int offsetWidth;  // bytes of a data offset: 4 in CDF1, else 8
  bool failed;  // ran out of bytes or read something impossible
  bool ranOut;  // of these, ran out of bytes
};

// A big-endian unsigned integer of width bytes; 0 and failed past the end.
uint64_t ReadUnsigned(Reader *r, int width) {
  if (r->failed) return 0;
  if (r->size - r->at < (size_t)width) {
    r->failed = r->ranOut = true;
    return 0;
  }
  uint64_t value = 0;
  for (int i = 0; i < width; i++) value = (value << 8) | r->bytes[r->at + i];
  r->at += width;
  return value;
}

uint64_t ReadCount(Reader *r) { return ReadUnsigned(r, r->countWidth); }

// Moves past count bytes rounded up to a multiple of 4.
void Skip(Reader *r, uint64_t count) {
  if (r->failed) return;
  uint64_t padded = count + (4 - count % 4) % 4;
  if (padded < count) {
    r->failed = true;
  } else if (padded > r->size - r->at) {
    r->failed = r->ranOut = true;
  } else {
    r->at += (size_t)padded;
  }
}

void SkipName(Reader *r) { Skip(r, ReadCount(r)); }

// Bytes of one value of a type; 0 for a type the layout does not have.
uint64_t TypeSize(uint32_t type, bool cdf5) {
  switch (type) {
    case 1: case 2: return 1;  // byte, char
    case 3: return 2;          // short
    case 4: case 5: return 4;  // int, float
    case 6: return 8;          // double
    default: break;
  }
  if (!cdf5) return 0;
  switch (type) {
    case 7: return 1;            // unsigned byte
    case 8: return 2;            // unsigned short
    case 9: return 4;            // unsigned int
    case 10: case 11: return 8;  // 64-bit integers
    default: return 0;
  }
}

// a * b, or failed when it does not fit in 64 bits.
uint64_t Times(Reader *r, uint64_t a, uint64_t b) {
  if (a != 0 && b > UINT64_MAX / a) {
    r->failed = true;
    return 0;
  }
  return a * b;
}

uint64_t Plus(Reader *r, uint64_t a, uint64_t b) {
  if (b > UINT64_MAX - a) {
    r->failed = true;
    return 0;
  }
  return a + b;
}

// The list's element count after its tag; an absent list is tag 0, count 0.
uint64_t ReadListHeader(Reader *r, uint32_t tag) {
  uint64_t found = ReadUnsigned(r, 4);
  uint64_t count = ReadCount(r);
  if (found != tag && !(found == 0 && count == 0)) r->failed = true;
  return count;
}

void SkipAttributes(Reader *r, bool cdf5) {
  uint64_t count = ReadListHeader(r, TagAttribute);
  for (uint64_t i = 0; i < count && !r->failed; i++) {
    SkipName(r);
    uint64_t size = TypeSize((uint32_t)ReadUnsigned(r, 4), cdf5);
    if (size == 0) r->failed = true;
    Skip(r, Times(r, size, ReadCount(r)));
  }
}

}  // namespace

MincStatus NetcdfExtent(const unsigned char *bytes, size_t size, uint64_t *extent) {
  *extent = 0;
  if (size < 4 || bytes[0] != 'C' || bytes[1] != 'D' || bytes[2] != 'F') return MincNotMinc;
  int version = bytes[3];
  if (version != 1 && version != 2 && version != 5) return MincNotMinc;
  bool cdf5 = version == 5;
  Reader r = {bytes, size, 4, cdf5 ? 8 : 4, version == 1 ? 4 : 8, false, false};

  uint64_t records = ReadCount(&r);
  if (records == Streaming || records == UINT64_MAX) records = 0;

  // Dimension lengths are kept to size each variable; the header is at
  // most the file's size, which bounds how many there can be.
  uint64_t dimensionCount = ReadListHeader(&r, TagDimension);
  if (r.failed) return r.ranOut ? MincHeaderShort : MincHeaderBroken;
  if (dimensionCount > size / 8) return MincHeaderShort;
  uint64_t *lengths = (uint64_t *)calloc(dimensionCount + 1, sizeof(uint64_t));
  if (lengths == NULL) return MincHeaderBroken;
  for (uint64_t i = 0; i < dimensionCount && !r.failed; i++) {
    SkipName(&r);
    lengths[i] = ReadCount(&r);
  }
  SkipAttributes(&r, cdf5);

  // One record holds every record variable's slab, each padded to 4 bytes,
  // unless there is only one (then it is not padded).
  uint64_t variableCount = ReadListHeader(&r, TagVariable);
  uint64_t end = r.at;  // the data cannot start inside the header
  // The record variable that begins last ends each record's data.
  uint64_t recordSize = 0, recordVariables = 0, lastRecordSlab = 0, lastRecordBegin = 0;
  for (uint64_t v = 0; v < variableCount && !r.failed; v++) {
    SkipName(&r);
    uint64_t rank = ReadCount(&r);
    if (rank > MaxVariableDimensions) r.failed = true;
    uint64_t slab = 1;
    bool isRecord = false;
    for (uint64_t d = 0; d < rank && !r.failed; d++) {
      uint64_t id = ReadCount(&r);
      if (id >= dimensionCount) {
        r.failed = true;
      } else if (lengths[id] == 0 && d == 0) {
        isRecord = true;
      } else {
        slab = Times(&r, slab, lengths[id]);
      }
    }
    SkipAttributes(&r, cdf5);
    uint64_t typeSize = TypeSize((uint32_t)ReadUnsigned(&r, 4), cdf5);
    if (typeSize == 0) r.failed = true;
    ReadCount(&r);  // the stored size is rounded and capped; the shape is not
    uint64_t begin = ReadUnsigned(&r, r.offsetWidth);
    slab = Times(&r, slab, typeSize);
    if (r.failed) break;
    if (isRecord) {
      recordVariables++;
      recordSize = Plus(&r, recordSize, Plus(&r, slab, (4 - slab % 4) % 4));
      if (begin >= lastRecordBegin) {
        lastRecordBegin = begin;
        lastRecordSlab = slab;
      }
    } else {
      uint64_t variableEnd = Plus(&r, begin, slab);
      if (variableEnd > end) end = variableEnd;
    }
  }
  if (!r.failed && recordVariables > 0 && records > 0) {
    if (recordVariables == 1) recordSize = lastRecordSlab;
    uint64_t recordsEnd =
        Plus(&r, lastRecordBegin, Plus(&r, Times(&r, records - 1, recordSize), lastRecordSlab));
    if (recordsEnd > end) end = recordsEnd;
  }
  free(lengths);
  if (r.failed) return r.ranOut ? MincHeaderShort : MincHeaderBroken;
  *extent = end;
  return MincOk;
}

}  // namespace curvetools

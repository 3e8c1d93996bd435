// NetcdfExtent on arbitrary bytes, which is what a damaged file gives it.
// Each input is copied to a block of exactly its size, so any read past the
// end is caught.  Whatever the bytes, the verdict must not depend on bytes
// past the header: once the 4-byte signature is whole, cutting the last byte
// keeps the verdict and the extent or turns it into MincHeaderShort, and an
// MincHeaderShort input stays short.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "mincio/netcdf_extent.h"

using namespace curvetools;

namespace {

MincStatus Measure(const uint8_t *data, size_t size, uint64_t *extent) {
  unsigned char *copy = (unsigned char *)malloc(size == 0 ? 1 : size);
  if (copy == NULL) abort();
  if (size > 0) memcpy(copy, data, size);
  MincStatus status = NetcdfExtent(copy, size, extent);
  free(copy);
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  uint64_t extent = 0;
  MincStatus whole = Measure(data, size, &extent);
  if (whole != MincOk && extent != 0) abort();
  if (size <= 4) return 0;
  uint64_t cutExtent = 0;
  MincStatus cut = Measure(data, size - 1, &cutExtent);
  if (cut != MincHeaderShort && cut != whole) abort();
  if (cut == MincOk && cutExtent != extent) abort();
  if (whole == MincHeaderShort && cut != MincHeaderShort) abort();
  return 0;
}

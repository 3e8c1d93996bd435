// The length a netCDF classic file must have to hold the data its header
// describes.  The netCDF library opens a file shorter than that, and a
// write pads it with zeros, so a cut file would come back as a whole one
// with silently wrong data; the program measures first and refuses.
//
// NetcdfExtent reads the header at the start of bytes[0 .. size-1] (any
// buffer; nothing past size is read) in the classic (CDF1), 64-bit offset
// (CDF2) or 64-bit data (CDF5) layout.  On MincOk, *extent is the lowest
// file length that holds every variable's data.  MincNotMinc: the bytes do
// not start with a netCDF classic signature.  MincHeaderShort: the header
// goes on past size (read more of the file, or the file was cut inside its
// header).  MincHeaderBroken: the header says something impossible (an
// unknown type or tag, a dimension id that does not exist, a size beyond 64
// bits).  No state; any thread.
#ifndef CURVETOOLS_MINCIO_NETCDF_EXTENT_H
#define CURVETOOLS_MINCIO_NETCDF_EXTENT_H

#include <stddef.h>
#include <stdint.h>

#include "mincio/minc_status.h"

namespace curvetools {

MincStatus NetcdfExtent(const unsigned char *bytes, size_t size, uint64_t *extent);

}  // namespace curvetools

#endif

// The options of a mincwrite call, from its arguments after the volume:
// an info struct first or 'Like', template among the name, value pairs;
// 'Format' ('MINC1' or 'MINC2', the default), 'DataType' ('double', the
// default, 'float' or 'single', 'short' or 'int16') and 'Clobber' (a
// logical or numeric scalar).  Names and keywords match whatever their
// case.  Raises the host error (write_errors.h) after the usage text on
// the first fault.  Calling thread only.
#ifndef CURVETOOLS_MODULES_MINCWRITE_WRITE_OPTIONS_H
#define CURVETOOLS_MODULES_MINCWRITE_WRITE_OPTIONS_H

#include <stdint.h>

#include "host/host.h"

namespace curvetools {

struct WriteOptions {
  const mxArray *info;  // an info struct given third, or null
  const mxArray *like;  // the value of 'Like' (a file name or an info struct), or null
  int32_t format;       // MincFormat1 or MincFormat2
  int32_t storedType;   // a MincStoredType
  bool clobber;
};

void ReadWriteOptions(int argumentCount, const mxArray *arguments[], WriteOptions *options);

}  // namespace curvetools

#endif

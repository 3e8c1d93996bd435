// The host struct that mincinfo returns for a MINC header (minc_header.h):
// fields in the order the help file lists them, dimensions fastest-varying
// first.  Attribute and variable names that are not valid field names are
// made valid: every character other than a letter, digit or underscore
// becomes an underscore, a name that does not start with a letter gets an
// "x" in front, names are cut to 63 characters, and a name that is then
// taken gets "_2", "_3", ... after it.  Calling thread only.
#ifndef CURVETOOLS_MODULES_MINCINFO_INFO_STRUCT_H
#define CURVETOOLS_MODULES_MINCINFO_INFO_STRUCT_H

#include "host/host.h"
#include "mincio/minc_header.h"

namespace curvetools {

mxArray *InfoStruct(const char *path, const MincHeader *header);

}  // namespace curvetools

#endif

// Names that libminc's MINC 2 layer does not store as plain attributes and
// variables: writing them there changes the file's structure (the image's
// voxel type, a dimension's length, a new dimension) or does nothing at
// all, so a program that writes attributes refuses them on MINC 2 files.
// MINC 1 stores every one of them as an ordinary netCDF attribute.
//
// IsMinc2StructureAttribute: var is a variable name ("-" for the file as a
// whole), att an attribute name; true when the pair is one of these.
// IsMincDimensionName: true for the standard dimension names (xspace,
// time, vector_dimension, ...), which on MINC 2 name dimensions: a
// variable of such a name that is not there yet would be made a new
// dimension.  Pure functions of their text; any thread.
#ifndef CURVETOOLS_MINCIO_STRUCTURE_NAMES_H
#define CURVETOOLS_MINCIO_STRUCTURE_NAMES_H

namespace curvetools {

bool IsMinc2StructureAttribute(const char *var, const char *att);
bool IsMincDimensionName(const char *name);

}  // namespace curvetools

#endif

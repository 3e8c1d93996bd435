// The names libminc's MINC 2 layer maps onto the file's structure; the
// lists were found by writing each name and reading the file back.
#include "mincio/structure_names.h"

#include <string.h>

#include <minc.h>

namespace curvetools {

namespace {

// On any variable: signtype sets the voxel type (on the image it retypes
// the data, which then reads as zeros); the rest are dropped without an
// error, since MINC 2 keeps the hierarchy, fill and scale in its layout.
const char *const AnyVariable[] = {MIsigntype, "_FillValue", MIparent, MIchildren, MIimagemin, MIimagemax};

const char *const Dimensions[] = {MIxspace, MIyspace, MIzspace, MItime, MItfrequency,
                                  MIxfrequency, MIyfrequency, MIzfrequency, MIvector_dimension};

bool IsOneOf(const char *name, const char *const list[], size_t count) {
  for (size_t i = 0; i < count; i++) {
    if (strcmp(name, list[i]) == 0) return true;
  }
  return false;
}

}  // namespace

bool IsMincDimensionName(const char *name) {
  return IsOneOf(name, Dimensions, sizeof Dimensions / sizeof Dimensions[0]);
}

bool IsMinc2StructureAttribute(const char *var, const char *att) {
  if (IsOneOf(att, AnyVariable, sizeof AnyVariable / sizeof AnyVariable[0])) return true;
  // The root variable is implied by the layout: nothing written to it stays.
  if (strcmp(var, MIrootvariable) == 0) return true;
  // A dimension's length attribute is its length.
  if (IsMincDimensionName(var) && strcmp(att, "length") == 0) return true;
  // The image's dimorder is how libminc finds its dimensions.
  return strcmp(var, MIimage) == 0 && strcmp(att, "dimorder") == 0;
}

}  // namespace curvetools

// Array classes of the embedded host: class names and identifiers, numeric
// and logical arrays, text, shapes of N-d arrays.
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "host/embedded/embedded_host.h"
#include "host/embedded/embedded_state.h"

namespace {

// Ties a class identifier to its name. numeric tells which classes Numeric may create and for
// which mxIsNumeric answers true.
struct ClassEntry {
  mxClassID id;
  const char *name;
  bool numeric;
};

// Serves lookups by name and by identifier. Logical and char are stored as integers, yet they do
// not count as numeric. A class missing here is reported as mxUNKNOWN_CLASS.
const ClassEntry kClasses[] = {
    {mxCELL_CLASS, "cell", false},        {mxSTRUCT_CLASS, "struct", false},
    {mxLOGICAL_CLASS, "logical", false},  {mxCHAR_CLASS, "char", false},
    {mxDOUBLE_CLASS, "double", true},     {mxSINGLE_CLASS, "single", true},
    {mxINT8_CLASS, "int8", true},         {mxUINT8_CLASS, "uint8", true},
    {mxINT16_CLASS, "int16", true},       {mxUINT16_CLASS, "uint16", true},
    {mxINT32_CLASS, "int32", true},       {mxUINT32_CLASS, "uint32", true},
    {mxINT64_CLASS, "int64", true},       {mxUINT64_CLASS, "uint64", true},
    {mxFUNCTION_CLASS, "function_handle", false},
};

// Null for a name not in the table; callers must test for it.
const ClassEntry *ByName(const std::string &name) {
  for (const ClassEntry &entry : kClasses)
    if (name == entry.name) return &entry;
  return nullptr;
}

// Shared by both numeric factories. The result is zeroed and belongs to the current call.
mxArray *Numeric(const std::vector<size_t> &dimensions, mxClassID classId, mxComplexity flag) {
  const ClassEntry *entry = nullptr;
  for (const ClassEntry &candidate : kClasses)
    if (candidate.id == classId && candidate.numeric) entry = &candidate;
  // Asking for a cell, struct, char, logical or function handle class ends the process, because
  // those arrays need their own factories.
  if (entry == nullptr) ehost::Fault("mxCreateNumericArray: not a numeric class");
  size_t size = ehost::ElementSize(entry->name);
  mxArray *array = ehost::NewShapedArray(entry->name, dimensions, size);
  if (flag == mxCOMPLEX) {
    array->complex = true;
    size_t count = ehost::ElementCount(array);
    // Imaginary elements have the width of the class, so a complex single uses 4 bytes for each
    // part. A count of 0 still asks for one element.
    array->imaginary = std::calloc(count != 0 ? count : 1, size);
  }
  return ehost::Track(array);
}

}  // namespace

namespace ehost {

// Values fill the array with the first dimension running fastest. An empty list leaves zeros; any
// other count that differs from the shape's aborts.
Array DoubleArray(const std::vector<size_t> &dimensions, const std::vector<double> &values) {
  Array array(NewShapedArray("double", dimensions, 8));
  if (!values.empty()) {
    if (values.size() != ElementCount(array.get())) std::abort();
    std::memcpy(array->pr, values.data(), values.size() * sizeof(double));
  }
  return array;
}

// Zero-filled, with the element width taken from the class name, and owned by the caller instead
// of a call.
Array OfClass(const std::string &className, const std::vector<size_t> &dimensions) {
  return Array(NewShapedArray(className, dimensions, ElementSize(className)));
}

Array Logical(bool value) {
  Array array(NewArray("logical", 1, 1, 1));
  *static_cast<mxLogical *>(array->own) = value ? 1 : 0;
  return array;
}

// Has at least two entries, rows and columns, followed by any further extents; a scalar gives {1,
// 1}.
std::vector<size_t> Dims(const mxArray *array) {
  std::vector<size_t> dimensions{array->rows, array->columns};
  dimensions.insert(dimensions.end(), array->more.begin(), array->more.end());
  return dimensions;
}

// The reverse of Text for characters up to 255. Each 16-bit character is narrowed to one byte, so
// higher codes do not survive.
std::string TextOf(const mxArray *array) {
  if (array == nullptr || array->className != "char") throw std::runtime_error("not text");
  const auto *chars = static_cast<const uint16_t *>(static_cast<const void *>(array->pr));
  return std::string(chars, chars + ElementCount(array));
}

}  // namespace ehost

extern "C" {

// Trailing 1s were dropped on creation, so an array made as 4 by 3 by 1 has two dimensions, while
// 4 by 3 by 2 has three.
mwSize mxGetNumberOfDimensions(const mxArray *array) { return 2 + array->more.size(); }

// Valid until the array's shape changes or this is asked again.
const mwSize *mxGetDimensions(const mxArray *array) {
  // The list is stored in the array itself, so the returned pointer needs no release and ends with
  // the array.
  array->dimensions = ehost::Dims(array);
  return array->dimensions.data();
}

size_t mxGetNumberOfElements(const mxArray *array) { return ehost::ElementCount(array); }
bool mxIsEmpty(const mxArray *array) { return ehost::ElementCount(array) == 0; }

// A class name absent from the table counts as not numeric.
bool mxIsNumeric(const mxArray *array) {
  const ClassEntry *entry = ByName(array->className);
  return entry != nullptr && entry->numeric;
}

bool mxIsLogical(const mxArray *array) { return array->className == "logical"; }
bool mxIsCell(const mxArray *array) { return array->className == "cell"; }
bool mxIsStruct(const mxArray *array) { return array->className == "struct"; }

mxClassID mxGetClassID(const mxArray *array) {
  const ClassEntry *entry = ByName(array->className);
  return entry != nullptr ? entry->id : mxUNKNOWN_CLASS;
}

// Points into the array's own string, so it must not be freed or used after the array is
// destroyed.
const char *mxGetClassName(const mxArray *array) { return array->className.c_str(); }
void *mxGetData(const mxArray *array) { return array->pr; }

// Belongs to the current call through mxCreateDoubleMatrix, which tracks it.
mxArray *mxCreateDoubleScalar(double value) {
  mxArray *array = mxCreateDoubleMatrix(1, 1, mxREAL);
  array->pr[0] = value;
  return array;
}

mxArray *mxCreateNumericMatrix(mwSize rows, mwSize columns, mxClassID classId,
                               mxComplexity flag) {
  return Numeric({rows, columns}, classId, flag);
}

// Fewer than two dimensions make a two-dimensional array, as the hosts do.
mxArray *mxCreateNumericArray(mwSize dimensionCount, const mwSize *dimensions,
                              mxClassID classId, mxComplexity flag) {
  std::vector<size_t> shape(dimensions, dimensions + dimensionCount);
  // Without this, an empty list would reach NewShapedArray and come out as 0 by 1. A single extent
  // needs no such step: {5} becomes 5 by 1 there.
  if (shape.empty()) shape = {0, 0};
  return Numeric(shape, classId, flag);
}

mxArray *mxCreateLogicalMatrix(mwSize rows, mwSize columns) {
  return ehost::Track(ehost::NewArray("logical", rows, columns, 1));
}

mxArray *mxCreateLogicalScalar(mxLogical value) {
  mxArray *array = mxCreateLogicalMatrix(1, 1);
  *static_cast<mxLogical *>(array->own) = value ? 1 : 0;
  return array;
}

bool mxIsLogicalScalar(const mxArray *array) {
  return mxIsLogical(array) && ehost::ElementCount(array) == 1;
}

// The shape and class are checked first, so the data is read only when there is exactly one
// logical element. A logical array of several true values gives false.
bool mxIsLogicalScalarTrue(const mxArray *array) {
  return mxIsLogicalScalar(array) && *static_cast<const mxLogical *>(mxGetData(array)) != 0;
}

// Null for another class, so that its data is not read as logical bytes.
mxLogical *mxGetLogicals(const mxArray *array) {
  return mxIsLogical(array) ? static_cast<mxLogical *>(mxGetData(array)) : nullptr;
}

// A null text gives a 1-by-0 char array, the same as an empty one. The terminator is not stored,
// since the length lies in the shape.
mxArray *mxCreateString(const char *text) {
  size_t length = text != nullptr ? std::strlen(text) : 0;
  mxArray *array = ehost::NewArray("char", 1, length, 2);
  auto *chars = static_cast<uint16_t *>(array->own);
  for (size_t i = 0; i < length; ++i) chars[i] = static_cast<unsigned char>(text[i]);
  return ehost::Track(array);
}

// A call block, like mxCalloc's: released at the end of the call at the
// latest.  Characters beyond one byte come out as '?'.
char *mxArrayToString(const mxArray *array) {
  // Null here means the array is not text; null further down means the block could not be had.
  if (!mxIsChar(array)) return nullptr;
  size_t count = ehost::ElementCount(array);
  // The zeroed extra byte is already the terminator, so the loop need not write one. Since the
  // block comes from mxCalloc, a call must be open.
  auto *text = static_cast<char *>(mxCalloc(count + 1, 1));
  if (text == nullptr) return nullptr;
  const auto *chars = static_cast<const uint16_t *>(mxGetData(array));
  // Code 233 is kept as one byte, while 8364 becomes '?'.
  for (size_t i = 0; i < count; ++i) text[i] = chars[i] < 256 ? static_cast<char>(chars[i]) : '?';
  return text;
}

}  // extern "C"

// Arrays of the embedded host: the mx* operations and the factories that
// tests use to build inputs.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "host/embedded/embedded_host.h"
#include "host/embedded/embedded_state.h"

namespace ehost {

namespace {
// Every live array, caller-owned ones included, so that a pointer can be
// checked before it is read.
std::unordered_set<const mxArray *> live;

// Callers get a zeroed block or the process aborts, so no null check is needed after it.
// elementSize must not be 0, since the overflow test divides by it.
void *ZeroBlock(size_t count, size_t elementSize) {
  if (count == 0) count = 1;  // a valid pointer even for an empty array
  if (count > SIZE_MAX / elementSize) std::abort();
  void *block = std::calloc(count, elementSize);
  if (block == nullptr) std::abort();
  return block;
}
}  // namespace

// Bytes per element, used for allocation and for copying. A struct or cell counts 8 per element
// for its data block, while the values it holds are kept apart in children. A name not listed
// falls through to 1, so a new wider class needs a line of its own here.
size_t ElementSize(const std::string &className) {
  if (className == "double" || className == "function_handle" || className == "int64" ||
      className == "uint64" || className == "struct" || className == "cell")
    return 8;
  if (className == "single" || className == "int32" || className == "uint32") return 4;
  if (className == "char" || className == "int16" || className == "uint16")
    return 2;  // host characters are 16-bit
  return 1;    // int8, uint8, logical
}

// Held children count too, because every array enters the set on creation in NewShapedArray and
// leaves it in DestroyArray.
long LiveArrays() { return static_cast<long>(live.size()); }
bool IsLive(const mxArray *array) { return live.count(array) != 0; }

// Computed from the present shape and not from the block's size, so mxSetM and mxSetN change the
// answer without touching the data. A zero extent makes it 0.
size_t ElementCount(const mxArray *array) {
  size_t count = array->rows * array->columns;
  for (size_t extent : array->more) count *= extent;
  return count;
}

mxArray *NewArray(const std::string &className, size_t rows, size_t columns,
                  size_t elementSize) {
  return NewShapedArray(className, {rows, columns}, elementSize);
}

// Gives an array that is live but belongs to no call. The caller must either pass it to Track or
// hold it in an Array, or it is leaked.
mxArray *NewShapedArray(const std::string &className, const std::vector<size_t> &dimensions,
                        size_t elementSize) {
  mxArray *array = new mxArray_tag;
  array->className = className;
  array->rows = dimensions.size() > 0 ? dimensions[0] : 0;
  array->columns = dimensions.size() > 1 ? dimensions[1] : 1;
  // For {4, 3, 2, 1} kept drops to 3 and more becomes {2}; for {4, 3, 1} more stays empty and the
  // array is two-dimensional.
  size_t kept = dimensions.size();
  while (kept > 2 && dimensions[kept - 1] == 1) --kept;  // trailing 1s are no dimension
  for (size_t d = 2; d < kept; ++d) array->more.push_back(dimensions[d]);
  size_t count = 1;
  for (size_t d = 0; d < dimensions.size(); ++d) {
    // Tested before the product is taken, since a wrapped product would pass for a small block. A
    // zero extent is skipped because it cannot be a divisor.
    if (dimensions[d] != 0 && count > SIZE_MAX / dimensions[d]) std::abort();
    count *= dimensions[d];
  }
  // own remains the block to free, whatever pr is pointed at later by mxSetPr.
  array->own = ZeroBlock(count, elementSize);
  array->pr = static_cast<double *>(array->own);
  live.insert(array);
  return array;
}

// Releases the array with everything it holds, depth first. pr is not freed here: it is either own
// itself or a call block, which is released through adopted or by its scope. The pointer leaves
// the live set so that a later use of it can be detected.
void DestroyArray(mxArray *array) {
  for (mxArray *child : array->children)
    if (child != nullptr) DestroyArray(child);
  std::free(array->own);
  std::free(array->imaginary);
  for (void *block : array->adopted) std::free(block);
  live.erase(array);
  delete array;
}

// Moves call blocks that serve as data, set with mxSetPr, from the scope to the array, so that
// closing the scope does not free data the array still points to. The erase yields 1 just when the
// scope still lists the block, which keeps one block from being adopted, and so freed, twice. Held
// children are searched as well.
void AdoptBlocks(CallScope *scope, mxArray *array) {
  if (array->pr != array->own && scope->blocks.erase(array->pr) != 0) {
    array->adopted.push_back(array->pr);
    ForgetBlock();  // now part of the array, released with it
  }
  for (mxArray *child : array->children)
    if (child != nullptr) AdoptBlocks(scope, child);
}

// Enters the array in the innermost open call, which destroys it on closing unless it is kept or
// handed on. With no call open the array comes back untracked and the caller owns it.
mxArray *Track(mxArray *array) {
  if (CallScope *scope = CurrentScope()) scope->arrays.insert(array);
  return array;
}

void ArrayDeleter::operator()(mxArray *array) const { DestroyArray(array); }

// Values are in column order: {1, 2, 3, 4} as 2 by 2 has 1 and 2 in its first column. An empty
// list leaves the matrix zeroed, and a list of any other wrong length aborts.
Array Matrix(size_t rows, size_t columns, const std::vector<double> &values) {
  Array array(NewArray("double", rows, columns, 8));
  if (!values.empty()) {
    if (values.size() != rows * columns) std::abort();
    std::memcpy(array->pr, values.data(), values.size() * sizeof(double));
  }
  return array;
}

Array Scalar(double value) { return Matrix(1, 1, {value}); }
Array Row(const std::vector<double> &values) { return Matrix(1, values.size(), values); }
Array Column(const std::vector<double> &values) { return Matrix(values.size(), 1, values); }

Array Text(const std::string &text) {
  Array array(NewArray("char", 1, text.size(), 2));
  auto *chars = static_cast<uint16_t *>(array->own);
  // Going through unsigned char avoids sign extension: byte 0xE9 is stored as 233, not as 65513.
  for (size_t i = 0; i < text.size(); ++i) chars[i] = static_cast<unsigned char>(text[i]);
  return array;
}

Array OfClass(const std::string &className, size_t rows, size_t columns) {
  return Array(NewArray(className, rows, columns, ElementSize(className)));
}

// Both parts start as zeros; the imaginary part has a block of its own, released by DestroyArray.
Array ComplexMatrix(size_t rows, size_t columns) {
  Array array = Matrix(rows, columns);
  array->complex = true;
  array->imaginary = ZeroBlock(rows * columns, 8);
  return array;
}

Array SparseMatrix(size_t rows, size_t columns) {
  // No stored elements: a sparse array's data holds only its nonzeros.
  Array array(NewArray("double", rows, columns, 8));
  array->sparse = true;
  return array;
}

Array FunctionHandle(const std::string &name) {
  Array array(NewArray("function_handle", 1, 1, 8));
  array->handleName = name;
  return array;
}

size_t Rows(const mxArray *array) { return array->rows; }
size_t Columns(const mxArray *array) { return array->columns; }

// Reads the data as doubles, so the array must be of class double. Going by pr, it also sees data
// a module attached with mxSetPr.
std::vector<double> Values(const mxArray *array) {
  const double *data = array->pr;
  return std::vector<double>(data, data + ElementCount(array));
}

}  // namespace ehost

using ehost::CurrentScope;

extern "C" {

size_t mxGetM(const mxArray *array) { return array->rows; }
// Under N-d arrays, every dimension after the first.
size_t mxGetN(const mxArray *array) {
  // A 4-by-3-by-2 array reports 6, so rows times columns is still the element count.
  size_t columns = array->columns;
  for (size_t extent : array->more) columns *= extent;
  return columns;
}
double *mxGetPr(const mxArray *array) { return array->pr; }

mxArray *mxCreateDoubleMatrix(mwSize rows, mwSize columns, mxComplexity flag) {
  mxArray *array = ehost::NewArray("double", rows, columns, 8);
  if (flag == mxCOMPLEX) {
    array->complex = true;
    size_t count = rows * columns;
    array->imaginary = std::calloc(count != 0 ? count : 1, 8);
  }
  return ehost::Track(array);
}

// Only the shape changes. The data block keeps its size, so the new shape must fit the block or be
// followed by mxSetPr with a larger one.
void mxSetM(mxArray *array, mwSize rows) { array->rows = rows; }
// Makes the array two-dimensional again, as the hosts do.
void mxSetN(mxArray *array, mwSize columns) {
  array->columns = columns;
  array->more.clear();
}
// The former block stays in own and is freed with the array. A block from mxCalloc passes to the
// array in AdoptBlocks when the call closes.
void mxSetPr(mxArray *array, double *data) { array->pr = data; }

// The first element converted to double, read according to the class; a char gives its code, so
// 'A' gives 65. An empty array gives 0 without its data being read.
double mxGetScalar(const mxArray *array) {
  if (ehost::ElementCount(array) == 0) return 0.0;
  const std::string &c = array->className;
  const void *data = array->pr;
  if (c == "double") return array->pr[0];
  if (c == "single") return *static_cast<const float *>(data);
  if (c == "int8") return *static_cast<const int8_t *>(data);
  if (c == "int16") return *static_cast<const int16_t *>(data);
  if (c == "uint16" || c == "char") return *static_cast<const uint16_t *>(data);
  if (c == "int32") return *static_cast<const int32_t *>(data);
  if (c == "uint32") return *static_cast<const uint32_t *>(data);
  // 64-bit integers beyond 2^53 may be rounded: 9007199254740993 comes out as 9007199254740992.
  if (c == "int64") return static_cast<double>(*static_cast<const int64_t *>(data));
  if (c == "uint64") return static_cast<double>(*static_cast<const uint64_t *>(data));
  if (c == "uint8" || c == "logical") return *static_cast<const uint8_t *>(data);
  return 0.0;  // function_handle, struct, cell
}

int mxGetString(const mxArray *array, char *buffer, mwSize length) {
  if (length == 0) return 1;
  buffer[0] = '\0';
  if (array->className != "char") return 1;
  const auto *chars = static_cast<const uint16_t *>(array->own);
  size_t count = ehost::ElementCount(array);
  // length includes the terminator, so "hello" with length 4 gives "hel" and the result 1, which
  // reports the cut.
  size_t copied = count < length - 1 ? count : length - 1;
  for (size_t i = 0; i < copied; ++i) buffer[i] = static_cast<char>(chars[i]);
  buffer[copied] = '\0';
  return copied < count ? 1 : 0;
}

bool mxIsDouble(const mxArray *array) { return array->className == "double"; }
bool mxIsComplex(const mxArray *array) { return array->complex; }
bool mxIsSparse(const mxArray *array) { return array->sparse; }
bool mxIsChar(const mxArray *array) { return array->className == "char"; }
bool mxIsClass(const mxArray *array, const char *className) {
  return array->className == className;
}

}  // extern "C"

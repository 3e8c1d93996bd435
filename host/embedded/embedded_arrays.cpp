// Arrays of the embedded host: the mx* operations and the factories that
// tests use to build inputs.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "embedded_host.h"
#include "embedded_state.h"

namespace ehost {

namespace {
long liveArrays = 0;

void *ZeroBlock(size_t count, size_t elementSize) {
  if (count == 0) count = 1;  // a valid pointer even for an empty array
  if (count > SIZE_MAX / elementSize) std::abort();
  void *block = std::calloc(count, elementSize);
  if (block == nullptr) std::abort();
  return block;
}

size_t ElementSize(const std::string &className) {
  if (className == "double" || className == "function_handle") return 8;
  if (className == "single" || className == "int32") return 4;
  if (className == "char") return 2;  // host characters are 16-bit
  return 1;                           // uint8, logical
}
}  // namespace

void CountArray(long change) { liveArrays += change; }
long LiveArrays() { return liveArrays; }

mxArray *NewArray(const std::string &className, size_t rows, size_t columns,
                  size_t elementSize) {
  mxArray *array = new mxArray_tag;
  array->className = className;
  array->rows = rows;
  array->columns = columns;
  array->own = ZeroBlock(rows * columns, elementSize);
  array->pr = static_cast<double *>(array->own);
  CountArray(1);
  return array;
}

void DestroyArray(mxArray *array) {
  std::free(array->own);
  std::free(array->imaginary);
  for (void *block : array->adopted) std::free(block);
  delete array;
  CountArray(-1);
}

void ArrayDeleter::operator()(mxArray *array) const { DestroyArray(array); }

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
  for (size_t i = 0; i < text.size(); ++i) chars[i] = static_cast<unsigned char>(text[i]);
  return array;
}

Array OfClass(const std::string &className, size_t rows, size_t columns) {
  return Array(NewArray(className, rows, columns, ElementSize(className)));
}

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

std::vector<double> Values(const mxArray *array) {
  const double *data = array->pr;
  return std::vector<double>(data, data + array->rows * array->columns);
}

}  // namespace ehost

using ehost::CurrentScope;

extern "C" {

size_t mxGetM(const mxArray *array) { return array->rows; }
size_t mxGetN(const mxArray *array) { return array->columns; }
double *mxGetPr(const mxArray *array) { return array->pr; }

mxArray *mxCreateDoubleMatrix(mwSize rows, mwSize columns, mxComplexity flag) {
  mxArray *array = ehost::NewArray("double", rows, columns, 8);
  if (flag == mxCOMPLEX) {
    array->complex = true;
    size_t count = rows * columns;
    array->imaginary = std::calloc(count != 0 ? count : 1, 8);
  }
  if (ehost::CallScope *scope = CurrentScope()) scope->arrays.insert(array);
  return array;
}

// A 1-by-length char array, one 16-bit host character per byte of text.
mxArray *mxCreateString(const char *text) {
  size_t length = std::strlen(text);
  mxArray *array = ehost::NewArray("char", 1, length, 2);
  auto *chars = static_cast<uint16_t *>(array->own);
  for (size_t i = 0; i < length; ++i) chars[i] = static_cast<unsigned char>(text[i]);
  if (ehost::CallScope *scope = CurrentScope()) scope->arrays.insert(array);
  return array;
}

void mxSetM(mxArray *array, mwSize rows) { array->rows = rows; }
void mxSetN(mxArray *array, mwSize columns) { array->columns = columns; }
void mxSetPr(mxArray *array, double *data) { array->pr = data; }

double mxGetScalar(const mxArray *array) {
  if (array->rows * array->columns == 0) return 0.0;
  const std::string &c = array->className;
  if (c == "double") return array->pr[0];
  if (c == "single") return *reinterpret_cast<const float *>(array->own);
  if (c == "int32") return *reinterpret_cast<const int32_t *>(array->own);
  if (c == "char") return *reinterpret_cast<const uint16_t *>(array->own);
  if (c == "function_handle") return 0.0;
  return *reinterpret_cast<const uint8_t *>(array->own);
}

int mxGetString(const mxArray *array, char *buffer, mwSize length) {
  if (length == 0) return 1;
  buffer[0] = '\0';
  if (array->className != "char") return 1;
  const auto *chars = static_cast<const uint16_t *>(array->own);
  size_t count = array->rows * array->columns;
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

// Internals shared by the embedded host's source files: the array record,
// the call scopes and the error that ends a call.  Not for modules or tests.
#ifndef CURVETOOLS_HOST_EMBEDDED_EMBEDDED_STATE_H
#define CURVETOOLS_HOST_EMBEDDED_EMBEDDED_STATE_H

#include <string>
#include <unordered_set>
#include <vector>

#include "host/host.h"

struct mxArray_tag {
  std::string className = "double";
  bool complex = false;
  bool sparse = false;
  size_t rows = 0;
  size_t columns = 0;
  void *own = nullptr;          // data block made with the array
  void *imaginary = nullptr;    // second block of a complex array
  double *pr = nullptr;         // the data now in use (own, or a block set by mxSetPr)
  std::vector<void *> adopted;  // call blocks that left their call as this array's data
  std::string handleName;       // function_handle: the function it calls
  std::vector<size_t> more;     // dimensions after the second (N-d arrays)
  mutable std::vector<mwSize> dimensions;  // what mxGetDimensions last handed out
  std::vector<std::string> fieldNames;     // struct
  // struct: element i's field f at i * fieldNames.size() + f; cell: element i.
  // Null for an unset field or cell.  Owned by this array.
  std::vector<mxArray *> children;
  mxArray *parent = nullptr;  // the struct or cell that holds this array
};

namespace ehost {

// What mexErrMsgTxt throws; deliberately not a std::exception, so that the
// modules' guard (which converts standard-library exceptions) lets it pass.
struct HostError {
  std::string message;
  std::string identifier;  // empty for mexErrMsgTxt
};

struct CallScope {
  std::unordered_set<void *> blocks;
  std::unordered_set<mxArray *> arrays;
};

// The innermost open scope, or null outside every call.
CallScope *CurrentScope();
void OpenScope();
// Releases every block and array of the innermost scope except those in
// `keep`, which move to the enclosing scope (or to the caller outside every
// call) together with the call block each uses as data, if any.
void CloseScope(const std::vector<mxArray *> &keep);

mxArray *NewArray(const std::string &className, size_t rows, size_t columns,
                  size_t elementSize);
// dimensions: at least one; a missing second is 1, trailing 1s after the
// second are dropped.  Zero-filled data of every element.
mxArray *NewShapedArray(const std::string &className, const std::vector<size_t> &dimensions,
                        size_t elementSize);
// Releases the array and everything it holds (fields, cells), once each.
void DestroyArray(mxArray *array);
// Whether `array` is a live array of this host (never dereferences it).
bool IsLive(const mxArray *array);
// rows * columns * the further dimensions.
size_t ElementCount(const mxArray *array);
// Bytes of one element of a class this host stores ("double", "int32", ...).
size_t ElementSize(const std::string &className);
// Moves every call block of `scope` that `array` or what it holds uses as
// data into the array, so that it lives and goes with the array.
void AdoptBlocks(CallScope *scope, mxArray *array);
// One call block less to count: it became an array's data.
void ForgetBlock();
// Adds an array that a module made to the innermost call, if any.
mxArray *Track(mxArray *array);
// Ends the test process: a module did what no host allows.
[[noreturn]] void Fault(const std::string &what);

}  // namespace ehost

#endif

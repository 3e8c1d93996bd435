// Internals shared by the embedded host's source files: the array record,
// the call scopes and the error that ends a call.  Not for modules or tests.
#ifndef CURVETOOLS_EMBEDDED_STATE_H
#define CURVETOOLS_EMBEDDED_STATE_H

#include <string>
#include <unordered_set>
#include <vector>

#include "host.h"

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
void DestroyArray(mxArray *array);
void CountArray(long change);

}  // namespace ehost

#endif

// Helpers for tests that call a built module on the embedded host.
#ifndef CURVETOOLS_MODULE_TEST_H
#define CURVETOOLS_MODULE_TEST_H

#include <string>
#include <vector>

#include "embedded_host.h"

namespace moduletest {

inline std::vector<const mxArray *> Inputs(const std::vector<ehost::Array> &arrays) {
  std::vector<const mxArray *> inputs;
  for (const ehost::Array &array : arrays) inputs.push_back(array.get());
  return inputs;
}

// Args(Row(...), Column(...), ...): the move-only arrays as one list.
template <class... Arrays>
std::vector<ehost::Array> Args(Arrays &&...arrays) {
  std::vector<ehost::Array> list;
  (list.push_back(std::move(arrays)), ...);
  return list;
}

inline ehost::CallResult CallBuilt(const std::string &module,
                                   const std::vector<ehost::Array> &arrays,
                                   int outputCount = 1) {
  return ehost::Call(ehost::LoadBuiltModule(module), Inputs(arrays), outputCount);
}

}  // namespace moduletest

#endif

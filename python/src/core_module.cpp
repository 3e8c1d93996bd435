// curvetools._core: the engine for the Python package, one module.
#include <pybind11/pybind11.h>

#include "python/src/bindings.h"

PYBIND11_MODULE(_core, module) {
  module.doc() = "The curvetools engine; use the package curvetools, which checks the arguments.";
  module.attr("__version__") = CURVETOOLS_VERSION;
  BindRules(module);
  BindCurves(module);
  BindConvfit(module);
  BindSimplex(module);
  BindMinc(module);
}

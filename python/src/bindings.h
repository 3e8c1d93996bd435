// The pieces of the extension curvetools._core, one Bind function per file:
// each adds its functions to the module.  The Python package (curvetools/)
// checks every argument and shapes every result; these functions take
// float64 arrays as NumPy lays them out and call the engine.  Called by
// the interpreter while it imports the module, with the GIL held.
#ifndef CURVETOOLS_PYTHON_SRC_BINDINGS_H
#define CURVETOOLS_PYTHON_SRC_BINDINGS_H

#include <pybind11/pybind11.h>

void BindRules(pybind11::module_ &module);
void BindCurves(pybind11::module_ &module);
void BindConvfit(pybind11::module_ &module);
void BindSimplex(pybind11::module_ &module);
void BindMinc(pybind11::module_ &module);

#endif

// curvetools.minc's engine: mincio's header, read and write calls.
#include "python/src/bindings.h"

void BindMinc(pybind11::module_ &) {}

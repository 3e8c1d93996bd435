// simplexfit's engine: the downhill simplex (kernel/simplex.h) over a Python
// callable, on the calling thread with the GIL held (every evaluation is a
// Python call).  The callable gets its own copy of each point as a float64
// array of n values; what it returns is judged by the package's check
// (a callable too), which raises the package's error for a bad value.  An
// exception in either ends the search: the engine is asked to stop, later
// evaluations cost NaN uncalled, and the exception is raised after it.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "kernel/simplex.h"
#include "python/src/bindings.h"
#include "python/src/fit_observers.h"

namespace py = pybind11;
using namespace curvetools;

namespace {

using Vector = py::array_t<double, py::array::c_style | py::array::forcecast>;

struct PythonObjective {
  py::object function;  // f(x) -> the value, already checked: a float
  int32_t n;
  int32_t stop;  // the engine's stop request
  bool failed;
  std::unique_ptr<py::error_already_set> error;  // the exception that ended the search
};

double CallPython(double point[], void *context) {
  PythonObjective *objective = static_cast<PythonObjective *>(context);
  if (objective->failed) return std::numeric_limits<double>::quiet_NaN();
  try {
    py::array_t<double> copy(objective->n);
    double *values = copy.mutable_data();
    for (int32_t i = 0; i < objective->n; ++i) values[i] = point[i];
    return py::cast<double>(objective->function(copy));
  } catch (py::error_already_set &error) {
    objective->failed = true;
    objective->stop = 1;
    objective->error = std::make_unique<py::error_already_set>(error);
    return std::numeric_limits<double>::quiet_NaN();
  }
}

// Minimises function from start; returns (x, fun, exit, nfev, nit).
py::tuple Minimize(py::object function, const Vector &start, int32_t evaluationCap,
                   int32_t iterationCap, double xatol, double fatol, bool trace) {
  const int32_t n = static_cast<int32_t>(start.size());
  PythonObjective objective = {function, n, 0, false, nullptr};
  SimplexSettings settings = {evaluationCap, iterationCap, xatol, fatol, &objective.stop};
  std::vector<double> workspace(static_cast<size_t>(SimplexWorkspaceDoubles(n)));
  py::array_t<double> best(n);
  SimplexResult result;
  const SimplexObserver observer = {PrintTraceToPython, nullptr};
  SimplexMinimize(start.data(), n, CallPython, &objective, &settings, workspace.data(),
                  trace ? &observer : nullptr, best.mutable_data(), &result);
  if (objective.failed) throw *objective.error;
  return py::make_tuple(best, result.bestValue, static_cast<int32_t>(result.exit),
                        result.evaluations, result.iterations);
}

}  // namespace

void BindSimplex(py::module_ &m) {
  m.def("minimize", &Minimize, py::arg("function"), py::arg("start"), py::arg("maxfev"),
        py::arg("maxiter"), py::arg("xatol"), py::arg("fatol"), py::arg("trace"));
}

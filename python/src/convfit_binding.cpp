// convfit's and voxelfit's engine: one FitRequest (parallel/batch/fit_batch.h)
// from NumPy arrays where they lie, fitted without the GIL on the threads
// asked for.  The package has checked every argument by the engine's own
// rules; FitCheckRequest is asked again here and its rule returned, never a
// half-written result.  Ctrl-C: the stop poll runs on the calling thread
// and takes the GIL back to check Python's signals (signal_poll.h).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "parallel/batch/fit_batch.h"
#include "python/src/bindings.h"
#include "python/src/fit_observers.h"
#include "python/src/signal_poll.h"

namespace py = pybind11;
using namespace curvetools;

namespace {

using Vector = py::array_t<double, py::array::c_style | py::array::forcecast>;
// Any strides, float64 as it is (the package converts anything else).
using Strided = py::array_t<double>;
using Counts = py::array_t<int32_t>;

// The stride of axis (in doubles), or fallback where the axis has one
// element or none (its stride is then never used, and may be anything).
int64_t Stride(const Strided &array, int axis, int64_t fallback) {
  if (array.shape(axis) <= 1) return fallback;
  return static_cast<int64_t>(array.strides(axis)) / static_cast<int64_t>(sizeof(double));
}

// The workspace of a request, in doubles: the one place that knows how it
// is sized.
int64_t WorkspaceDoubles(const FitRequest &request) {
  return FitBatchWorkspaceTotal(&request);
}

bool StopOnSignal(void *context) { return SignalPollStop(static_cast<SignalPoll *>(context)); }

struct FitSettings {
  int32_t evaluationCap, iterationCap;
  double xatol, fatol;
};

// Fits every row of measured (curves x frames, any strides), or with
// offsets the curves that start there (in doubles from measured's first
// value, frames at measured's frame stride), from start
// (1 x n shared, or curves x n).  Returns a dict of x (curves x n), fun,
// status (the exitflag: 1, 0, -1), nfev, nit and, with model, model_curve
// (curves x samples) and frame_means (curves x frames); or, when the
// engine refuses the request, the FitRule.
py::object FitCurves(const Strided &start, const Vector &input, const Vector &times,
                     const Strided &measured, const Vector &starts, const Vector &lengths,
                     py::object weights, bool recursive, const FitSettings &settings,
                     int32_t threads, bool model, bool progress, bool trace, py::object offsets) {
  py::array_t<int64_t, py::array::c_style | py::array::forcecast> offsetArray;
  if (!offsets.is_none()) offsetArray = offsets.cast<decltype(offsetArray)>();
  const int32_t curves = static_cast<int32_t>(offsets.is_none() ? measured.shape(0)
                                                                : offsetArray.size());
  const int32_t n = static_cast<int32_t>(start.shape(1));
  FitRequest request;
  FitRequestDefaults(&request);
  request.model = {times.data(), input.data(), static_cast<int32_t>(times.size()),
                   static_cast<int32_t>(starts.size()), static_cast<int32_t>(measured.shape(1)),
                   starts.data(), lengths.data(), nullptr};
  request.n = n;
  request.settings.evaluationCap = settings.evaluationCap;
  request.settings.iterationCap = settings.iterationCap;
  request.settings.coordinateTolerance = settings.xatol;
  request.settings.valueTolerance = settings.fatol;
  request.cost.convolution = recursive ? ConvConvolutionRecursive : ConvConvolutionDirect;
  Vector weightArray;
  if (!weights.is_none()) {
    weightArray = weights.cast<Vector>();
    request.cost.weights = weightArray.data();
  }
  const bool shared = start.shape(0) == 1;
  request.start = {start.data(), shared ? 0 : Stride(start, 0, n), Stride(start, 1, 1)};
  request.curves = {measured.data(), curves, Stride(measured, 1, 1),
                    Stride(measured, 0, measured.shape(1)),
                    offsets.is_none() ? nullptr : offsetArray.data()};
  if (threads > curves) threads = curves;  // no more workspaces than curves
  request.threads = threads < 1 ? 1 : threads;
  // The path, read once: the workspace is sized for it and the batch runs
  // it, whatever the environment says in between (the GIL is released).
  request.path = FitResolvePath(&request.path);

  py::array_t<double> x({curves, n});
  py::array_t<double> fun(curves), status(curves);
  Counts exits(curves), nfev(curves), nit(curves);
  py::array_t<double> curveOut, meansOut;
  if (model) {
    curveOut = py::array_t<double>({curves, request.model.sampleCount});
    meansOut = py::array_t<double>({curves, request.model.frameCount});
  }
  request.results = {x.mutable_data(), n, 1, fun.mutable_data(), exits.mutable_data(),
                     status.mutable_data(), nfev.mutable_data(), nit.mutable_data(),
                     model ? curveOut.mutable_data() : nullptr,
                     model ? meansOut.mutable_data() : nullptr};
  const FitRule rule = FitCheckRequest(&request);
  if (rule != FitRuleGood) return py::cast(rule);

  SignalPoll signals = {false};
  request.stop = {StopOnSignal, &signals};
  ProgressLine line;
  if (progress) {
    ProgressLineStart(&line);
    request.observer = {ProgressLineDraw, &line};
  }
  const SimplexObserver observer = {PrintTraceToPython, nullptr};
  if (trace) request.trace = &observer;
  if (curves > 0) {
    std::vector<double> workspace(static_cast<size_t>(WorkspaceDoubles(request)));
    ParallelOutcome outcome;
    py::gil_scoped_release free;
    FitBatch(&request, workspace.data(), &outcome);
  }
  if (signals.raised) throw py::error_already_set();
  py::dict result;
  result["x"] = x;
  result["fun"] = fun;
  result["status"] = status;
  result["nfev"] = nfev;
  result["nit"] = nit;
  if (model) {
    result["model_curve"] = curveOut;
    result["frame_means"] = meansOut;
  }
  return std::move(result);
}

}  // namespace

void BindConvfit(py::module_ &m) {
  py::class_<FitSettings>(m, "FitSettings")
      .def(py::init<int32_t, int32_t, double, double>(), py::arg("maxfev"), py::arg("maxiter"),
           py::arg("xatol"), py::arg("fatol"))
      .def_readonly("maxfev", &FitSettings::evaluationCap)
      .def_readonly("maxiter", &FitSettings::iterationCap)
      .def_readonly("xatol", &FitSettings::xatol)
      .def_readonly("fatol", &FitSettings::fatol);
  m.def("fit_curves", &FitCurves, py::arg("start"), py::arg("input"), py::arg("times"),
        py::arg("measured"), py::arg("starts"), py::arg("lengths"), py::arg("weights"),
        py::arg("recursive"), py::arg("settings"), py::arg("threads"), py::arg("model"),
        py::arg("progress"), py::arg("trace"), py::arg("offsets") = py::none());
  m.def("all_finite", [](const Vector &values) {
    const double *data = values.data();
    for (py::ssize_t i = 0; i < values.size(); ++i)
      if (!std::isfinite(data[i])) return false;
    return true;
  });
  m.def("conv_fit_defaults", [] {
    SimplexSettings settings;
    ConvFitDefaultSettings(&settings);
    return FitSettings{settings.evaluationCap, settings.iterationCap,
                       settings.coordinateTolerance, settings.valueTolerance};
  });
}

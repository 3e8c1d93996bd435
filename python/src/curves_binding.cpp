// areasum's and spanmean's engine: the trapezoid sums and the frame means
// of one curve or a batch (kernel/trapezoid.h, parallel/batch/span_batch.h).
// The arrays come C-contiguous, one curve per row, as the package lays
// them out; the batch of frame means runs without the GIL.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <limits>

#include "kernel/trapezoid.h"
#include "parallel/batch/span_batch.h"
#include "python/src/bindings.h"
#include "python/src/signal_poll.h"

namespace py = pybind11;
using namespace curvetools;

namespace {

using Array = py::array_t<double, py::array::c_style | py::array::forcecast>;

int32_t Count(const Array &values) { return static_cast<int32_t>(values.size()); }

// ParallelPoll of the batch: false (cancel) once Ctrl-C was seen.
bool SpanPoll(int32_t, int32_t, void *context) {
  return !SignalPollStop(static_cast<SignalPoll *>(context));
}

// Areas of the rows of curves (c x n): curve k is row k.
Array Columns(const Array &x, const Array &curves) {
  const int32_t c = static_cast<int32_t>(curves.shape(0));
  const int32_t n = static_cast<int32_t>(curves.shape(1));
  Array areas(c);
  TrapezoidColumns(n, c, x.data(), curves.data(), areas.mutable_data());
  return areas;
}

// Weighted areas of samples (n x c): curve k is column k, each sample times
// its weight.
Array WeightedRows(const Array &x, const Array &weight, const Array &samples) {
  const int32_t n = static_cast<int32_t>(samples.shape(0));
  const int32_t c = static_cast<int32_t>(samples.shape(1));
  Array areas(c);
  TrapezoidWeightedRows(n, c, x.data(), weight.data(), samples.data(), areas.mutable_data());
  return areas;
}

// Frame means of the rows of curves (c x n): c x frames.
Array SpanMeans(const Array &ts, const Array &curves, const Array &starts, const Array &lengths,
                int32_t threads) {
  const int32_t c = static_cast<int32_t>(curves.shape(0));
  const int32_t frames = Count(starts);
  Array means({c, frames});
  SpanBatch batch = {static_cast<int32_t>(curves.shape(1)),
                     ts.data(),
                     curves.data(),
                     c,
                     frames,
                     starts.data(),
                     lengths.data(),
                     std::numeric_limits<double>::quiet_NaN(),
                     means.mutable_data()};
  SignalPoll poll = {false};
  ParallelOutcome outcome;
  {
    py::gil_scoped_release free;
    SpanMeanBatch(&batch, threads, SpanPoll, &poll, &outcome);
  }
  if (poll.raised) throw py::error_already_set();
  return means;
}

}  // namespace

void BindCurves(py::module_ &m) {
  m.def("trapezoid_columns", &Columns);
  m.def("trapezoid_weighted_rows", &WeightedRows);
  m.def("span_means", &SpanMeans);
}

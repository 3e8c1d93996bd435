// The engine's option rules and their one wording (fit_rules.h, conv_fit.h,
// thread_count.h), so that the package's messages use the library's text.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>
#include <utility>

#include "kernel/convolution/conv_fit.h"
#include "parallel/batch/fit_path.h"
#include "parallel/batch/fit_rules.h"
#include "parallel/parallel_status.h"
#include "parallel/thread_count.h"
#include "python/src/bindings.h"

namespace py = pybind11;
using namespace curvetools;

namespace {

using Vector = py::array_t<double, py::array::c_style | py::array::forcecast>;

int32_t Count(const Vector &values) { return static_cast<int32_t>(values.size()); }

}  // namespace

void BindRules(py::module_ &m) {
  py::enum_<FitRule>(m, "FitRule")
      .value("good", FitRuleGood)
      .value("default", FitRuleDefault)
      .value("bad_tolerance", FitRuleBadTolerance)
      .value("bad_count", FitRuleBadCount)
      .value("bad_threads", FitRuleBadThreads)
      .value("bad_convolution", FitRuleBadConvolution)
      .value("bad_weights", FitRuleBadWeights)
      .value("not_equally_spaced", FitRuleNotEquallySpaced)
      .value("bad_counts", FitRuleBadCounts)
      .value("bad_strides", FitRuleBadStrides)
      .value("bad_simd", FitRuleBadSimd)
      .value("bad_lanes", FitRuleBadLanes);
  py::enum_<ConvCountFault>(m, "ConvCountFault")
      .value("good", ConvCountsGood)
      .value("too_few_parameters", ConvTooFewParameters)
      .value("too_few_samples", ConvTooFewSamples)
      .value("input_too_short", ConvInputTooShort)
      .value("lengths_too_short", ConvLengthsTooShort)
      .value("too_many_measured", ConvTooManyMeasured);
  m.attr("max_threads") = FitMaxThreads;
  m.def("fit_rule_text", [](FitRule rule) { return std::string(FitRuleText(rule)); });
  m.def("check_tolerance", &FitCheckTolerance);
  m.def("check_count", &FitCheckCount);
  m.def("count_value", &FitCountValue);
  m.def("check_threads", &FitCheckThreads);
  m.def("check_convolution", [](const std::string &name) {
    ConvConvolution form = ConvConvolutionDirect;
    FitRule rule = FitCheckConvolution(name.c_str(), &form);
    return std::make_pair(rule, form == ConvConvolutionRecursive);
  });
  m.def("conv_check_counts", &ConvCheckCounts);
  m.def("conv_count_fault_text",
        [](ConvCountFault fault) { return std::string(ConvCountFaultText(fault)); });
  m.def("times_equally_spaced",
        [](const Vector &times) { return ConvTimesEquallySpaced(Count(times), times.data()); });
  m.def("check_weights",
        [](const Vector &weights) { return ConvCheckWeights(Count(weights), weights.data()); });
  // CURVETOOLS_SIMD and CURVETOOLS_LANES as a batch reads them: None when
  // both are good, else the variable that is not and what it must be.
  m.def("check_path_variables", []() -> py::object {
    FitPath path;
    const FitRule rule = FitPathFromVariables(&path);
    if (rule == FitRuleGood) return py::none();
    return py::make_tuple(std::string(FitPathVariable(rule)), std::string(FitRuleText(rule)));
  });
  // The thread count of a run: requested >= 1 as it is, else
  // CURVETOOLS_THREADS, else every usable core; None when the variable is
  // set but malformed (the caller's error).
  m.def("resolve_threads", [](int32_t requested) -> py::object {
    int32_t count;
    if (requested < 1 && ThreadCountFromEnvironment(&count) == ParallelCountMalformed)
      return py::none();
    return py::int_(ResolveThreadCount(requested));
  });
}

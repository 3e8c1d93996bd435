// convfit's fminsearch forms on the embedded host: the four outputs with the
// model curve and frame means, the options struct and its refusals, weights,
// the recursive form, Ctrl-C and a NaN measured value.
#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/module_test.h"

namespace {

using namespace moduletest::names;

// The worked curve 3, 8, 15 (p = 2, 0, 1 on times 0, 1, 2); frames [0, 2]
// (mean 8.5) and [5, 6] (outside the curve).
std::vector<Array> Small(Array start, std::vector<double> measured = {8.5, 4}) {
  // The values go in as the module's six inputs: start point, input samples, sample times,
  // measured values, frame starts, frame lengths. With step 1 and p1 = 0 the curve is 2 * (1, 3,
  // 6) + (1, 2, 3) = 3, 8, 15, and the trapezoid mean over [0, 2] is (3 + 2 * 8 + 15) / 4 = 8.5.
  // The second frame starts at 5, past the last sample time 2, so no curve lies under it.
  return Args(std::move(start), Row({1, 2, 3}), Row({0, 1, 2}), Row(measured), Row({0, 5}),
              Row({2, 1}));
}

// A longer curve of the model's shape with frame values made from it.
std::vector<Array> Curve(Array start, const std::vector<double> &times,
                         std::vector<double> *measured = nullptr) {
  // `times` must not be empty, because its first element places the frames. The ten frames lie end
  // to end and cover 30 time units, so the grid has to reach at least that far if each frame is to
  // have a curve under it; Grid(100, 0.5) ends at 49.5.
  std::vector<double> input, starts, lengths, y;
  for (double t : times) input.push_back(2000.0 * t * exp(-t / 4.0));
  for (int f = 0; f < 10; ++f) {
    starts.push_back(times[0] + 3.0 * f);
    lengths.push_back(3.0);
    // A rise times a slow decay, not a value computed from p0, p1 and p2. A fit to it therefore
    // keeps a residual, and no exact parameters exist to compare with.
    y.push_back(1500.0 * (1.0 - exp(-0.4 * (f + 1))) * exp(-0.05 * f));
  }
  if (measured != nullptr) *measured = y;
  return Args(std::move(start), Row(input), Row(times), Row(y), Row(starts), Row(lengths));
}

// Each time is a product, not a running sum, so rounding does not build up along the grid. The
// steps used here, 0.5 and 0.25, are exact in binary, which makes these grids exactly equally
// spaced. The last time is h * (n - 1).
std::vector<double> Grid(int n, double h) {
  std::vector<double> t;
  for (int i = 0; i < n; ++i) t.push_back(h * i);
  return t;
}

// The outputs follow fminsearch: the point, its function value, the exit flag and the output
// struct. A test that reads a later one must ask for it through `outputCount`.
ehost::CallResult Fit(const std::vector<Array> &inputs, int outputCount = 1) {
  return moduletest::CallLeavingOnlyOutputs("convfit", inputs, outputCount);
}

TEST(ConvfitOutputs, FourOutputsWithTheModelCurveAndFrameMeans) {
  // MaxFunEvals 1: only the starting simplex, whose best vertex is the start
  // point with p0 times 1.1 (2.2, 0, 1): curve 3.2, 8.6, 16.2.
  std::vector<Array> inputs = Small(Row({2, 0, 1}));
  inputs.push_back(ehost::Struct({{"MaxFunEvals", Scalar(1)}}));
  ehost::CallResult result = Fit(inputs, 4);
  ASSERT_TRUE(result.ok) << result.error;
  const mxArray *output = result.Output(3);
  // The vectors are compared element by element, so the order of the fields counts as well as
  // their names. The first four are fminsearch's own, with the additions after them.
  EXPECT_EQ(ehost::FieldNames(output),
            (std::vector<std::string>{"iterations", "funcCount", "algorithm", "message",
                                      "modelCurve", "frameMeans", "convolution"}));
  // The expected curve is built from the returned point, not from fixed numbers, so it must belong
  // to the very point that is handed back. Only p1 = 0 is assumed: it turns each exponential into
  // 1 and the convolution into the running sums 1, 3, 6.
  std::vector<double> p = ehost::Values(result.Output(0));
  std::vector<double> curve = ehost::Values(ehost::FieldValue(output, "modelCurve"));
  ASSERT_EQ(curve.size(), 3u);
  // m = p0 (1, 3, 6) + p2 (1, 2, 3) with p1 = 0.
  for (int i = 0; i < 3; ++i)
    EXPECT_DOUBLE_EQ(curve[i], p[0] * (std::vector<double>{1, 3, 6})[i] + p[2] * (i + 1)) << i;
  std::vector<double> means = ehost::Values(ehost::FieldValue(output, "frameMeans"));
  ASSERT_EQ(means.size(), 2u);
  // Two trapezoids of width 1 divided by the frame length 2. A curve 3.2, 8.6, 16.2 would give
  // 36.6 / 4 = 9.15.
  EXPECT_DOUBLE_EQ(means[0], (curve[0] + 2 * curve[1] + curve[2]) / 4);
  EXPECT_TRUE(std::isnan(means[1]));
  // fval: the first frame's square and the missing frame's 4^2.
  double d = means[0] - 8.5;
  // The frame without a curve reports a NaN mean but must not turn the sum into NaN: it enters as
  // if the model were 0 there, (4 - 0)^2 = 16. A first mean of 9.15 would give 0.65^2 + 16 =
  // 16.4225.
  EXPECT_DOUBLE_EQ(ehost::Values(result.Output(1))[0], d * d + 16);
  // Exit flag 0 means the search stopped at its evaluation limit without converging.
  EXPECT_EQ(ehost::Values(result.Output(2)), std::vector<double>{0});
  EXPECT_EQ(ehost::TextOf(ehost::FieldValue(output, "convolution")), "direct");
  // Rows follow the times and the starts: columns in, columns out.
  std::vector<Array> columns = Args(Row({2, 0, 1}), Column({1, 2, 3}), Column({0, 1, 2}),
                                    Column({8.5, 4}), Column({0, 5}), Column({2, 1}));
  // The start point stays a row here, so the column shape of the two fields can't have come from
  // it.
  ehost::CallResult column = Fit(columns, 4);
  ASSERT_TRUE(column.ok) << column.error;
  EXPECT_EQ(ehost::Columns(ehost::FieldValue(column.Output(3), "modelCurve")), 1u);
  EXPECT_EQ(ehost::Columns(ehost::FieldValue(column.Output(3), "frameMeans")), 1u);
}

TEST(ConvfitOutputs, EmptyOptionsAndUnsetFieldsAreTheSixInputCall) {
  std::vector<Array> six = Curve(Row({0.3, 0.1, 0.1}), Grid(100, 0.5));
  ehost::CallResult plain = Fit(six);
  ASSERT_TRUE(plain.ok) << plain.error;
  // Each entry is a factory, so every pass builds a fresh options array for its own call.
  for (auto options : {std::function<Array()>([] { return Matrix(0, 0); }),
                       std::function<Array()>([] {
                         return ehost::Struct({{"TolX", nullptr}, {"Weights", nullptr},
                                               {"Convolution", nullptr}, {"Threads", Scalar(8)},
                                               {"GradObj", nullptr}});
                       })}) {
    std::vector<Array> seven = Curve(Row({0.3, 0.1, 0.1}), Grid(100, 0.5));
    seven.push_back(options());
    ehost::CallResult result = Fit(seven);
    ASSERT_TRUE(result.ok) << result.error;
    // Exact equality, without a tolerance: eight threads must give the same numbers as the call
    // that names no thread count.
    EXPECT_EQ(ehost::Values(result.out.get()), ehost::Values(plain.out.get()));
  }
}

TEST(ConvfitOutputs, RefusedOptions) {
  struct Case {
    const char *name;
    std::function<Array()> options;
    std::vector<double> times;
    const char *id;
    const char *message;
  };
  const std::vector<double> even = Grid(100, 0.5);
  std::vector<double> uneven = even;
  // The sample at 25 moves by 1e-6. That is 2e-6 of the step and 4e-8 of the time itself, both far
  // above the 1e-9 limit, while the times still ascend.
  uneven[50] += 1e-6;
  // Curve makes ten measured values. Two weights therefore fail on length, while the ten weights
  // with a -1 among them pass the length rule and reach the sign rule.
  const std::vector<Case> table = {
      {"a number", [] { return Scalar(1); }, even, "curvetools:convfit:optionsNotStruct",
       "Options (input 7) must be a 1-by-1 struct, as optimset makes it, or []."},
      {"unknown field", [] { return ehost::Struct({{"Method", Text("lm")}}); }, even,
       "curvetools:convfit:unknownOption",
       "Unknown option field 'Method': neither optimset nor convfit knows it."},
      {"convolution", [] { return ehost::Struct({{"Convolution", Text("fast")}}); }, even,
       "curvetools:convfit:badOption", "Option 'Convolution' must be 'direct' or 'recursive'."},
      {"threads", [] { return ehost::Struct({{"Threads", Scalar(-2)}}); }, even,
       "curvetools:convfit:badOption", "Option 'Threads' must be a whole number from 1 to 1024."},
      {"weights too short", [] { return ehost::Struct({{"Weights", Row({1, 1})}}); }, even,
       "curvetools:convfit:weightsLength",
       "Weights must be a real double vector with one value for each measured value."},
      {"negative weight",
       [] { return ehost::Struct({{"Weights", Row({1, 1, 1, 1, -1, 1, 1, 1, 1, 1})}}); }, even,
       "curvetools:convfit:badWeights", "Weights must be finite and non-negative."},
      {"recursive on uneven times", [] { return ehost::Struct({{"Convolution", Text("recursive")}}); },
       uneven, "curvetools:convfit:notEquallySpaced",
       "Sample times must be equally spaced (to 1e-9 relative) for Convolution 'recursive'."},
  };
  for (const Case &c : table) {
    std::vector<Array> inputs = Curve(Row({0.3, 0.1, 0.1}), c.times);
    inputs.push_back(c.options());
    ehost::CallResult result = Fit(inputs);
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_EQ(result.errorId, c.id) << c.name;
    EXPECT_EQ(result.error, c.message) << c.name;
  }
}

TEST(ConvfitOutputs, AFrameOfWeightZeroHasNoInfluence) {
  std::vector<double> measured;
  std::vector<Array> base = Curve(Row({0.3, 0.1, 0.1}), Grid(100, 0.5), &measured);
  std::vector<double> w(measured.size(), 1.0);
  w[4] = 0;
  std::vector<std::vector<double>> results;
  // The first value is the unchanged measurement and serves as the reference. NaN is the hard
  // case: 0 * NaN is still NaN, so a zero weight has to leave the frame out of the sum and not
  // merely multiply it.
  for (double value : {measured[4], 0.0, 1e9, static_cast<double>(NAN)}) {
    std::vector<double> changed = measured;
    changed[4] = value;
    std::vector<Array> inputs = Curve(Row({0.3, 0.1, 0.1}), Grid(100, 0.5));
    inputs[3] = Row(changed);
    inputs.push_back(ehost::Struct({{"Weights", Row(w)}}));
    ehost::CallResult result = Fit(inputs, 2);
    ASSERT_TRUE(result.ok) << result.error;
    std::vector<double> r = ehost::Values(result.out.get());
    // The function value joins the three parameters, so the comparison below also catches a frame
    // that shifts the minimum's value but not its place.
    r.push_back(ehost::Values(result.Output(1))[0]);
    results.push_back(r);
  }
  for (size_t k = 1; k < results.size(); ++k) EXPECT_EQ(results[k], results[0]) << k;
}

TEST(ConvfitOutputs, RecursiveIsReportedAndClose) {
  // Both calls get the same tight tolerances and a high evaluation limit, so they differ only in
  // the convolution method.
  std::vector<Array> direct = Curve(Row({0.3, 0.1, 0.1}), Grid(200, 0.25));
  direct.push_back(ehost::Struct({{"TolX", Scalar(1e-9)}, {"TolFun", Scalar(1e-9)},
                                  {"MaxFunEvals", Scalar(5000)}}));
  std::vector<Array> recursive = Curve(Row({0.3, 0.1, 0.1}), Grid(200, 0.25));
  recursive.push_back(ehost::Struct({{"TolX", Scalar(1e-9)}, {"TolFun", Scalar(1e-9)},
                                     {"MaxFunEvals", Scalar(5000)},
                                     {"Convolution", Text("recursive")}}));
  ehost::CallResult a = Fit(direct, 4);
  ehost::CallResult b = Fit(recursive, 4);
  ASSERT_TRUE(a.ok) << a.error;
  ASSERT_TRUE(b.ok) << b.error;
  EXPECT_EQ(ehost::TextOf(ehost::FieldValue(b.Output(3), "convolution")), "recursive");
  std::vector<double> pa = ehost::Values(a.out.get()), pb = ehost::Values(b.out.get());
  // These frame values fit the model only roughly, so the minimum is flat
  // and the paths part within the tolerances; the worked example's 1e-9 is
  // tested in Octave (convfit_options_test.m) and on the kernel.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(pb[i], pa[i], 1e-6 * fabs(pa[i])) << i;
}

// Ctrl-C did not stop convfit.  A pending request ends
// the call at the first evaluation, with nothing left behind.
TEST(ConvfitOutputs, InterruptEndsTheCall) {
  std::vector<Array> inputs = Curve(Row({0.3, 0.1, 0.1}), Grid(100, 0.5));
  // Counted after the inputs are built, since those stay alive through the call and must appear on
  // both sides of the comparison.
  ehost::Counts before = ehost::CurrentCounts();
  ehost::CallResult result = ehost::RunInCall([&] {
    // Raised inside the call but before the module is entered, so the request is already pending
    // when the fit begins.
    ehost::RequestInterrupt();
    const ehost::Module &module = ehost::LoadBuiltModule("convfit");
    std::vector<const mxArray *> in = moduletest::Inputs(inputs);
    mxArray *outputs[4] = {nullptr, nullptr, nullptr, nullptr};
    module.entry(4, outputs, static_cast<int>(in.size()), in.data());
  });
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.errorId, "curvetools:convfit:interrupted");
  EXPECT_EQ(result.error, "Interrupted (Ctrl-C): no result.");
  EXPECT_EQ(ehost::CurrentCounts().liveBlocks, before.liveBlocks);
  EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays);
  // The request went with the call that saw it.
  EXPECT_TRUE(Fit(inputs).ok);
}

// One NaN measured value gave 0.9 times the start point.
TEST(ConvfitOutputs, NaNMeasuredValueIsNoFit) {
  // The NaN belongs to the frame inside the curve and carries no zero weight, so the sum of
  // squares is NaN at every point and no point can be called better than another.
  ehost::CallResult result = Fit(Small(Row({2, 0.5, 1}), {static_cast<double>(NAN), 4}), 3);
  // The call itself succeeds. The missing fit shows only in the outputs: NaN parameters, a NaN
  // function value and exit flag -1.
  ASSERT_TRUE(result.ok) << result.error;
  for (double v : ehost::Values(result.out.get())) EXPECT_TRUE(std::isnan(v));
  EXPECT_TRUE(std::isnan(ehost::Values(result.Output(1))[0]));
  EXPECT_EQ(ehost::Values(result.Output(2)), std::vector<double>{-1});
}

TEST(ConvfitOutputs, AtMostFourOutputs) {
  // The inputs are valid, which leaves the fifth output as the only ground for refusal.
  ehost::CallResult result = Fit(Small(Row({2, 0.5, 1})), 5);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.errorId, "curvetools:convfit:wrongOutputCount");
}

}  // namespace

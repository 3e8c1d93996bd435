// bench_limits: the machine's limits and convfit's evaluation count, from
// inside the Octave process that times the modules, so that the benchmark
// can interleave them with the timed calls.
//
//   rate = bench_limits ('terms', SECONDS)        terms (x*y)*h + s per second
//                                                 in registers (machine_limits.h), the
//                                                 best of twenty stretches
//   rate = bench_limits ('muladd', N, SECONDS)    terms per second of the
//                                                 faster multiply-add loop
//   rate = bench_limits ('convolve', B, T, SECONDS)  terms per second of the
//                                                 kernel's Convolve on input B
//                                                 and the kernel exp(-0.08 T)
//   seconds = bench_limits ('read', A)            the fastest of three ReadSum
//                                                 passes over A's data
//   [evals, cost, best] = bench_limits ('fit', X0, B, T, Y, FS, FL [, RECURSIVE])
//                                                 convfit's fit through the
//                                                 kernel library, with the
//                                                 direct or the recursive
//                                                 convolution
//   [seconds, evals] = bench_limits ('simplex', PROBLEM, X0, CAP)  the
//                                                 simplex engine alone on
//                                                 'rosen' or 'quad' written
//                                                 in C, run to CAP evaluations:
//                                                 the engine's own time per
//                                                 evaluation, beyond f
//   bits = bench_limits ('paths')                  the vector width in bits of
//                                                 each path that ran: the
//                                                 limits', the convolution's
//                                                 (ConvolveWidestPath), the
//                                                 exponential's and the frame
//                                                 means' (0 for the plain loops)
//
// Each rate is measured over batches of calls lasting about SECONDS.
#include <mex.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "kernel/convolution/conv_curves.h"
#include "kernel/convolution/conv_fit.h"
#include "kernel/convolution/conv_model.h"
#include "kernel/convolution/convolve_paths.h"
#include "kernel/convolution/exp_paths.h"
#include "kernel/frames.h"
#include "bench/machine_limits.h"
#include "kernel/simplex.h"

using namespace curvetools;

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Seconds per call of run, over as many calls as fill about seconds.
template <typename Run>
double PerCall(Run run, double seconds) {
  double t0 = Now();
  run();
  double once = Now() - t0;
  long calls = static_cast<long>(seconds / (once + 1e-9)) + 1;
  t0 = Now();
  for (long i = 0; i < calls; ++i) run();
  return (Now() - t0) / calls;
}

volatile double sink;

size_t Length(const mxArray *a) { return mxGetNumberOfElements(a); }

// The benchmark's two problems (bench/octave/bench_rosenbrock.m and
// bench_quadratic.m), a few nanoseconds each.
double Rosenbrock(double x[], void *) {
  double a = x[1] - x[0] * x[0], b = 1 - x[0];
  return 100 * a * a + b * b;
}

double Quadratic(double x[], void *) {
  static const double centre[5] = {1.5, -0.5, 2, 0.25, -1};
  double f = 0.0;
  for (int k = 0; k < 5; ++k) f += (k + 1) * (x[k] - centre[k]) * (x[k] - centre[k]);
  return f;
}

// The vector width of the paths the kernel picks on this processor.
int32_t ConvolveBits() {
  switch (ConvolveWidestPath()) {
    case ConvolveAvx512: return 512;
    case ConvolveAvx2: return 256;
    case ConvolveSse2: return 128;
    default: return 0;
  }
}

int32_t ExpBits() { return ExpWidestPath() == ExpAvx2 ? 256 : 0; }

// IntAllFrames' choice (kernel/frames.cpp): the widest path it has.
int32_t FramesBits() {
  return FramesPathAvailable(FramesAvx512) ? 512 : FramesPathAvailable(FramesAvx2) ? 256 : 0;
}

}  // namespace

void mexFunction(int, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  char mode[16] = "";
  if (inputCount < 1 || !mxIsChar(inputs[0]) || mxGetString(inputs[0], mode, sizeof mode) != 0)
    mexErrMsgTxt("usage: bench_limits (MODE, ...)");
  if (strcmp(mode, "paths") == 0) {
    const int32_t bits[4] = {LimitVectorBits(), ConvolveBits(), ExpBits(), FramesBits()};
    outputs[0] = mxCreateDoubleMatrix(1, 4, mxREAL);
    for (int k = 0; k < 4; ++k) mxGetPr(outputs[0])[k] = bits[k];
  } else if (inputCount < 2) {
    mexErrMsgTxt("usage: bench_limits (MODE, ...)");
  } else if (strcmp(mode, "terms") == 0) {
    // The fastest of twenty stretches of about SECONDS / 20 each: a
    // disturbance can slow a limit, never speed it up, and on a shared core
    // short stretches are the likelier to run undisturbed.
    const int64_t rounds = 1000;
    const int stretches = 20;
    double fastest = 0.0;
    for (int stretch = 0; stretch < stretches; ++stretch) {
      double s = PerCall([&] { sink = TermThroughput(rounds); }, mxGetScalar(inputs[1]) / stretches);
      if (stretch == 0 || s < fastest) fastest = s;
    }
    outputs[0] = mxCreateDoubleScalar(rounds * TermsPerRound() / fastest);
  } else if (strcmp(mode, "muladd") == 0 && inputCount == 3) {
    int32_t n = static_cast<int32_t>(mxGetScalar(inputs[1]));
    std::vector<double> x(n), y(n), out(n);
    for (int32_t i = 0; i < n; ++i) {
      x[i] = 1.0 + 1.0 / (i + 1);
      y[i] = 1.0 / (i + 2);
    }
    double seconds = mxGetScalar(inputs[2]);
    double plain = PerCall([&] { PlainMulAdd(n, x.data(), y.data(), 0.5, out.data()); }, seconds);
    double blocked =
        PerCall([&] { BlockedMulAdd(n, x.data(), y.data(), 0.5, out.data()); }, seconds);
    sink = out[n - 1];
    outputs[0] = mxCreateDoubleScalar(0.5 * n * (n + 1.0) / (plain < blocked ? plain : blocked));
  } else if (strcmp(mode, "convolve") == 0 && inputCount == 4) {
    int32_t n = static_cast<int32_t>(Length(inputs[2]));
    const double *b = mxGetPr(inputs[1]), *t = mxGetPr(inputs[2]);
    std::vector<double> kernel(n), out(n);
    for (int32_t i = 0; i < n; ++i) kernel[i] = std::exp(-0.08 * t[i]);
    double s = PerCall([&] { Convolve(n, b, kernel.data(), t[1] - t[0], out.data()); },
                       mxGetScalar(inputs[3]));
    sink = out[n - 1];
    outputs[0] = mxCreateDoubleScalar(0.5 * n * (n + 1.0) / s);
  } else if (strcmp(mode, "read") == 0) {
    // The fastest of three passes: a disturbance can slow a limit, never
    // speed it up.
    const double *a = mxGetPr(inputs[1]);
    double fastest = 0.0;
    for (int pass = 0; pass < 3; ++pass) {
      double t0 = Now();
      sink = ReadSum(a, Length(inputs[1]));
      double s = Now() - t0;
      if (pass == 0 || s < fastest) fastest = s;
    }
    outputs[0] = mxCreateDoubleScalar(fastest);
  } else if (strcmp(mode, "fit") == 0 && (inputCount == 7 || inputCount == 8)) {
    ConvModel model = {mxGetPr(inputs[3]),
                       mxGetPr(inputs[2]),
                       static_cast<int32_t>(Length(inputs[3])),
                       static_cast<int32_t>(Length(inputs[5])),
                       static_cast<int32_t>(Length(inputs[4])),
                       mxGetPr(inputs[5]),
                       mxGetPr(inputs[6]),
                       mxGetPr(inputs[4])};
    int32_t n = static_cast<int32_t>(Length(inputs[1]));
    std::vector<double> best(n), workspace(static_cast<size_t>(
                                      ConvFitWorkspaceDoubles(n, model.sampleCount, model.frameCount)));
    SimplexSettings settings;
    ConvFitDefaultSettings(&settings);
    SimplexResult fit;
    ConvCostOptions options;
    ConvCostDefaultOptions(&options);
    if (inputCount == 8 && mxGetScalar(inputs[7]) != 0)
      options.convolution = ConvConvolutionRecursive;
    ConvFitOneWith(&model, &options, nullptr, nullptr, mxGetPr(inputs[1]), n, &settings,
                   workspace.data(), best.data(), &fit);
    outputs[0] = mxCreateDoubleScalar(fit.evaluations);
    outputs[1] = mxCreateDoubleScalar(fit.bestValue);
    outputs[2] = mxCreateDoubleMatrix(1, n, mxREAL);
    for (int32_t k = 0; k < n; ++k) mxGetPr(outputs[2])[k] = best[k];
  } else if (strcmp(mode, "simplex") == 0 && inputCount == 4) {
    char problem[8] = "";
    mxGetString(inputs[1], problem, sizeof problem);
    Objective f = strcmp(problem, "rosen") == 0 ? Rosenbrock : Quadratic;
    int32_t n = static_cast<int32_t>(Length(inputs[2]));
    std::vector<double> best(n),
        workspace(static_cast<size_t>(SimplexWorkspaceDoubles(n)));
    // Tolerances that never hold: the fit runs to its cap.
    SimplexSettings settings = {static_cast<int32_t>(mxGetScalar(inputs[3])), INT32_MAX, -1.0,
                                -1.0, nullptr};
    SimplexResult fit;
    double t0 = Now();
    SimplexMinimize(mxGetPr(inputs[2]), n, f, nullptr, &settings, workspace.data(), nullptr,
                    best.data(), &fit);
    outputs[0] = mxCreateDoubleScalar(Now() - t0);
    outputs[1] = mxCreateDoubleScalar(fit.evaluations);
  } else {
    mexErrMsgTxt("bench_limits: unknown mode or wrong number of arguments");
  }
}

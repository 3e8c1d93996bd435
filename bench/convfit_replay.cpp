// How many evaluations one convfit call makes: the module returns only the
// best point, so the benchmark replays the same fit here, with the module's
// own objective wrapped in a counter, on the embedded host.  The engine is
// deterministic and the arithmetic the same, so the replay's best point must
// equal the module's; the report checks that.  It also times the module's
// own convolution alone on the same input curve, for comparison with the
// plain multiply-add loop.
//
//   bench_convfit_replay DATADIR N REPEATS
//
// reads convN_{x0,b,t,y,fs,fl}.bin from DATADIR and prints "key<TAB>value"
// lines: the number of evaluations, the best point, and the convolution's
// median time and rate.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "bench_util.h"

#include "conv_curves.h"
#include "conv_model.h"
#include "embedded_host.h"
#include "lookup.h"
#include "simplex.h"

namespace {

// convfit's fixed settings.
const int32_t EvaluationCap = 600;
const double CoordinateTolerance = 1.0;
const double ValueTolerance = 1.0;

struct Counted {
  ConvModel *model;
  int32_t evaluations;
};

double CountedCost(double point[], void *context) {
  Counted *counted = static_cast<Counted *>(context);
  counted->evaluations++;
  return ConvModelCost(point, counted->model);
}

// Median seconds of the module's Convolve on the input curve and a decaying
// kernel of the fit's scale.
double ConvolveSeconds(const std::vector<double> &t, const std::vector<double> &b,
                       int repeats) {
  int32_t count = static_cast<int32_t>(t.size());
  std::vector<double> kernel(count), out(count);
  for (int32_t i = 0; i < count; ++i) kernel[i] = std::exp(-0.08 * t[i]);
  // Each repeat times a batch of calls lasting some 20 ms, as the plain loop's
  // measurement does.
  auto now = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  double t0 = now();
  Convolve(count, b.data(), kernel.data(), t[1] - t[0], out.data());
  int batch = static_cast<int>(0.02 / (now() - t0 + 1e-9)) + 1;
  std::vector<double> times;
  for (int r = 0; r < repeats; ++r) {
    t0 = now();
    for (int k = 0; k < batch; ++k) Convolve(count, b.data(), kernel.data(), t[1] - t[0], out.data());
    times.push_back((now() - t0) / batch);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4 || atoi(argv[3]) < 1) {
    fprintf(stderr, "usage: bench_convfit_replay DATADIR N REPEATS\n");
    return 2;
  }
  std::string prefix = std::string(argv[1]) + "/conv" + argv[2] + "_";
  std::vector<double> x0, b, t, y, fs, fl;
  const char *names[] = {"x0", "b", "t", "y", "fs", "fl"};
  std::vector<double> *arrays[] = {&x0, &b, &t, &y, &fs, &fl};
  for (int i = 0; i < 6; ++i) {
    if (!ReadDoubles(prefix + names[i] + ".bin", arrays[i])) {
      fprintf(stderr, "bench_convfit_replay: cannot read %s%s.bin\n", prefix.c_str(), names[i]);
      return 1;
    }
  }

  // The record as convfit's entry fills it from its six inputs.
  ConvModel model = {t.data(),
                     b.data(),
                     static_cast<int32_t>(t.size()),
                     static_cast<int32_t>(fs.size()),
                     static_cast<int32_t>(y.size()),
                     fs.data(),
                     fl.data(),
                     y.data()};
  int32_t n = static_cast<int32_t>(x0.size());
  Counted counted = {&model, 0};
  std::vector<double> best(n);
  ehost::CallResult result = ehost::RunInCall([&] {
    Verbose = 0;
    volatile double zero = 0.0;
    MissingValue = zero / zero;
    SimplexTable table = AllocRowTable(n + 1, n + 1);
    MakeStartingSimplex(x0.data(), n, CountedCost, &counted, table);
    double bestValue = 0.0;
    MinimizeSimplex(table, CountedCost, &counted, n, EvaluationCap, CoordinateTolerance,
                    ValueTolerance, best.data(), &bestValue);
  });
  if (!result.ok) {
    fprintf(stderr, "bench_convfit_replay: %s\n", result.error.c_str());
    return 1;
  }
  printf("replay.convfit.%s.evaluations\t%d\n", argv[2], (int)counted.evaluations);
  for (int32_t k = 0; k < n; ++k) printf("replay.convfit.%s.p%d\t%.17g\n", argv[2], (int)k, best[k]);

  double seconds = ConvolveSeconds(t, b, atoi(argv[3]));
  double madds = 0.5 * t.size() * (t.size() + 1.0);
  printf("convolve.%s.seconds\t%.9g\n", argv[2], seconds);
  printf("convolve.%s.rate\t%.9g\n", argv[2], madds / seconds);
  return 0;
}

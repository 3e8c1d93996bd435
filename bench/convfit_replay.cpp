// How many evaluations one convfit call makes: the same fit through the
// convolution library's one-call fit, which reports its evaluation count.
// The library is the module's own, so its best point must equal the
// module's; the report checks that.  It also times the convolution alone on
// the same input curve, for comparison with the plain multiply-add loop.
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
#include "conv_fit.h"
#include "conv_model.h"

namespace {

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
  std::vector<double> best(n);
  std::vector<double> workspace(
      static_cast<size_t>(ConvFitWorkspaceDoubles(n, model.sampleCount, model.frameCount)));
  SimplexSettings settings;
  ConvFitDefaultSettings(&settings);
  SimplexResult fit;
  ConvFitOne(&model, x0.data(), n, &settings, workspace.data(), best.data(), &fit);
  printf("replay.convfit.%s.evaluations\t%d\n", argv[2], (int)fit.evaluations);
  for (int32_t k = 0; k < n; ++k) printf("replay.convfit.%s.p%d\t%.17g\n", argv[2], (int)k, best[k]);

  double seconds = ConvolveSeconds(t, b, atoi(argv[3]));
  double madds = 0.5 * t.size() * (t.size() + 1.0);
  printf("convolve.%s.seconds\t%.9g\n", argv[2], seconds);
  printf("convolve.%s.rate\t%.9g\n", argv[2], madds / seconds);
  return 0;
}

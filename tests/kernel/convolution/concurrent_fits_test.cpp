// Fits on several threads at once: each must give, bit for bit, what the
// same fit gives alone on one thread.  Also built with ThreadSanitizer
// (convolution_tsan_tests), which reports any state the fits share.
#include <gtest/gtest.h>
#include <math.h>

#include <thread>
#include <vector>

#include "kernel/convolution/conv_fit.h"
#include "tests/kernel/convolution/model_arrays.h"

using namespace curvetools;

namespace {

// A tissue-like curve of the model's shape, one per seed.
ModelArrays MakeData(int seed) {
  ModelArrays d;
  const int32_t n = 120;
  for (int32_t i = 0; i < n; ++i) {
    double t = 0.5 * i;
    d.times.push_back(t);
    d.input.push_back(t * exp(-t / (6.0 + seed)) * 40.0);
  }
  for (int32_t f = 0; f < 15; ++f) {
    d.starts.push_back(4.0 * f);
    d.lengths.push_back(4.0);
    d.measured.push_back(100.0 * (1.0 - exp(-0.1 * (f + 1) * (1 + 0.1 * seed))));
  }
  return d;
}

struct Fit {
  std::vector<double> best;
  SimplexResult result;
};

Fit RunFit(const ModelArrays &d) {
  ConvModel model = d.Model();
  const double start[] = {0.2, 0.1, 0.1};
  SimplexSettings settings;
  ConvFitDefaultSettings(&settings);
  settings.coordinateTolerance = 1e-6;
  settings.valueTolerance = 1e-6;
  settings.evaluationCap = 3000;
  std::vector<double> workspace(
      static_cast<size_t>(ConvFitWorkspaceDoubles(3, model.sampleCount, model.frameCount)));
  Fit fit;
  fit.best.assign(3, 0.0);
  ConvFitOne(&model, start, 3, &settings, workspace.data(), fit.best.data(), &fit.result);
  return fit;
}

TEST(ConcurrentFits, EachThreadGivesItsOneThreadBits) {
  const int kThreads = 4;
  std::vector<ModelArrays> data;
  std::vector<Fit> alone;
  for (int k = 0; k < kThreads; ++k) {
    data.push_back(MakeData(k));
    alone.push_back(RunFit(data.back()));
  }
  std::vector<Fit> together(kThreads);
  std::vector<std::thread> threads;
  for (int k = 0; k < kThreads; ++k)
    threads.emplace_back([&, k] { together[k] = RunFit(data[k]); });
  for (std::thread &thread : threads) thread.join();
  for (int k = 0; k < kThreads; ++k) {
    EXPECT_EQ(together[k].best, alone[k].best) << k;
    EXPECT_EQ(together[k].result.evaluations, alone[k].result.evaluations) << k;
    EXPECT_EQ(memcmp(&together[k].result.bestValue, &alone[k].result.bestValue, sizeof(double)),
              0)
        << k;
  }
}

}  // namespace

// Many tissue curves on one input curve, sample times and frames, for the
// batch tests: varied shapes, noise, some frames NaN, and a few degenerate
// curves (all zero, one spike), made from a seed so that every run and
// every test sees the same set.  The numbers need not be exact: they are
// data, and every test compares a batch with single fits of the same data.
#ifndef CURVETOOLS_TESTS_SUPPORT_CURVE_SET_H
#define CURVETOOLS_TESTS_SUPPORT_CURVE_SET_H

#include <math.h>
#include <stdint.h>

#include <limits>
#include <vector>

namespace curveset {

struct CurveSet {
  int32_t samples = 0, frames = 0, curves = 0;
  std::vector<double> times, input;     // samples
  std::vector<double> starts, lengths;  // frames
  std::vector<double> measured;         // frames x curves, one column per curve
  std::vector<double> start;            // curves x 3, row k: a start near curve k's truth
  std::vector<double> Column(int32_t k) const {
    return std::vector<double>(measured.begin() + int64_t{k} * frames,
                               measured.begin() + int64_t{k + 1} * frames);
  }
  std::vector<double> StartOf(int32_t k) const {
    return {start[k], start[k + curves], start[k + 2 * int64_t{curves}]};
  }
};

// splitmix64: the same numbers on every machine and library.
struct Random {
  uint64_t state;
  double Uniform() {  // [0, 1)
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1.0p-53;
  }
  double Between(double a, double b) { return a + (b - a) * Uniform(); }
};

// samples sample times 0.3 apart and `frames` frames that grow with time,
// all inside the curve; curves curves.
inline CurveSet MakeCurveSet(int32_t curves, int32_t samples, int32_t frames, uint64_t seed) {
  CurveSet s;
  s.samples = samples;
  s.frames = frames;
  s.curves = curves;
  Random random = {seed};
  const double h = 0.3;
  for (int32_t i = 0; i < samples; ++i) {
    double t = h * i;
    s.times.push_back(t);
    s.input.push_back(900.0 * t * exp(-t / 1.7) + 40.0 * (1.0 - exp(-t / 9.0)));
  }
  // Frame edges: lengths rising as k * k, scaled to cover [0, last time].
  const double last = s.times.back();
  double total = 0.0;
  for (int32_t f = 0; f < frames; ++f) total += 1.0 + f * f;
  double edge = 0.0;
  for (int32_t f = 0; f < frames; ++f) {
    double length = last * (1.0 + f * f) / total;
    s.starts.push_back(edge);
    s.lengths.push_back(length);
    edge += length;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> curve(static_cast<size_t>(samples));
  s.measured.resize(static_cast<size_t>(frames) * curves);
  s.start.resize(static_cast<size_t>(curves) * 3);
  for (int32_t k = 0; k < curves; ++k) {
    double p0 = random.Between(0.02, 0.8), p1 = random.Between(0.005, 0.6);
    double p2 = random.Between(0.0, 0.15), noise = random.Between(0.0, 0.1);
    if (k % 97 == 5) p0 = p2 = 0.0;  // an empty voxel: all zero
    for (int32_t i = 0; i < samples; ++i) {
      double sum = 0.0;
      for (int32_t j = 0; j <= i; ++j) sum += s.input[j] * exp(-p1 * s.times[i - j]);
      curve[i] = p0 * h * sum + p2 * s.input[i];
    }
    double *column = s.measured.data() + int64_t{k} * frames;
    for (int32_t f = 0; f < frames; ++f) {
      // The mean of the samples in the frame is near enough the frame mean.
      double sum = 0.0;
      int32_t count = 0;
      for (int32_t i = 0; i < samples; ++i)
        if (s.times[i] >= s.starts[f] && s.times[i] <= s.starts[f] + s.lengths[f]) {
          sum += curve[i];
          ++count;
        }
      double mean = count > 0 ? sum / count : 0.0;
      column[f] = mean * (1.0 + noise * (2.0 * random.Uniform() - 1.0));
    }
    if (k % 13 == 3) column[k % frames] = nan;         // a frame lost
    if (k % 31 == 7) column[frames - 1] = nan;         // the last frame lost
    if (k % 89 == 11) column[frames / 2] *= 40.0;      // a spike
    s.start[k] = p0 * random.Between(0.5, 1.5);
    s.start[k + curves] = p1 * random.Between(0.5, 1.5);
    s.start[k + 2 * int64_t{curves}] = random.Between(0.0, 0.2);
  }
  return s;
}

}  // namespace curveset

#endif

// The benchmark's batch: model curves of known parameters through the
// library's own model, frame means, then noise.
#include "bench/lane_fit_data.h"

#include <math.h>

#include <random>

#include "kernel/convolution/conv_fit.h"

using namespace curvetools;

namespace {

// A three-exponential arterial input (Bq/mL) of the kind the phantom uses.
double Input(double seconds) {
  const double a[3] = {851.1225, 21.8798, 20.8113};
  const double l[3] = {-4.133859, -0.1191070, -0.0104190};  // 1/min
  // The rates are per minute, so seconds are converted first; at t = 0 the three terms cancel and
  // the curve starts at zero, up to rounding.
  const double t = seconds / 60;
  return 1000 * ((a[0] * t - a[1] - a[2]) * exp(l[0] * t) + a[1] * exp(l[1] * t) +
                 a[2] * exp(l[2] * t));
}

}  // namespace

void LaneFitData(int32_t curves, int32_t samples, double noise, LaneFitCurves *data) {
  data->curves = curves;
  data->times.resize((size_t)samples);
  data->input.resize((size_t)samples);
  // Dividing by samples - 1 puts the last sample at 3600 s: 200 samples are about 18.09 s apart,
  // and a single sample would divide by zero.
  const double step = 3600.0 / (samples - 1);
  for (int32_t i = 0; i < samples; ++i) {
    data->times[(size_t)i] = i * step;
    data->input[(size_t)i] = Input(i * step);
  }
  // Laid end to end, the frames last 80 + 120 + 240 + 600 + 2400 = 3440 s, so they end inside the
  // sampled hour.
  const int counts[5] = {8, 4, 4, 4, 8};
  const double widths[5] = {10, 30, 60, 150, 300};
  data->frameStarts.clear();
  data->frameLengths.clear();
  double at = 0;
  for (int g = 0; g < 5; ++g)
    for (int k = 0; k < counts[g]; ++k, at += widths[g]) {
      data->frameStarts.push_back(at);
      data->frameLengths.push_back(widths[g]);
    }
  const int32_t frames = (int32_t)data->frameStarts.size();

  // The model borrows the record's arrays, so they must not be resized from here on; its measured
  // values stay null.
  ConvModel model = {};
  model.sampleTimes = data->times.data();
  model.inputSamples = data->input.data();
  model.sampleCount = samples;
  model.frameCount = frames;
  model.measuredCount = frames;
  model.frameStarts = data->frameStarts.data();
  model.frameLengths = data->frameLengths.data();
  std::vector<double> scratch((size_t)ConvCostScratchDoubles(samples, frames));
  std::vector<double> curve((size_t)samples), means((size_t)frames);
  const ConvOptionsCost cost = {&model, scratch.data(), nullptr};

  data->values.resize((size_t)curves * (size_t)frames);
  // Draws go curve by curve, so a smaller batch equals the start of a larger one with the same
  // samples and noise.
  std::mt19937_64 random(20261226);
  std::normal_distribution<double> normal(0.0, 1.0);
  for (int32_t v = 0; v < curves; ++v) {
    // Spread over a range around a typical tissue (per second), each
    // parameter on its own cycle.
    const double u = (double)((v * 37) % 101) / 100, w = (double)((v * 61) % 97) / 96;
    // The cycles 101, 97 and 29 are distinct primes, so a combination repeats only after 284113
    // curves; v = 1 gives u = 0.37 and a first parameter of about 0.00373.
    const double point[3] = {0.25 / 60 * (0.6 + 0.8 * u), 0.08 / 60 * (0.6 + 0.8 * w),
                             0.02 + 0.06 * (double)((v * 13) % 29) / 28};
    ConvModelCurves(point, &cost, curve.data(), means.data());
    double *out = data->values.data() + (size_t)v * (size_t)frames;
    for (int32_t f = 0; f < frames; ++f) out[f] = means[(size_t)f] * (1 + noise * normal(random));
  }
}

// The phantom: model curves from known parameters, frame means, noise.
#include "tests/tools/voxelfit/phantom.h"

#include <math.h>
#include <stdio.h>

#include <random>

#include "kernel/frames.h"
#include "mincio/minc_volume_write.h"

using namespace curvetools;

// The 28 frames lie end to end from 0: the groups end at 80, 200, 440, 1040 and 3440 s, inside the
// 3600 s that PhantomInput samples.
void PhantomFrames(std::vector<double> *starts, std::vector<double> *lengths) {
  const int counts[5] = {8, 4, 4, 4, 8};
  const double widths[5] = {10, 30, 60, 150, 300};
  starts->clear();
  lengths->clear();
  double at = 0;
  for (int g = 0; g < 5; g++) {
    for (int k = 0; k < counts[g]; k++) {
      starts->push_back(at);
      lengths->push_back(widths[g]);
      at += widths[g];
    }
  }
}

void PhantomInput(int32_t samples, std::vector<double> *times, std::vector<double> *values) {
  const double a[3] = {851.1225, 21.8798, 20.8113};     // kBq/mL/min, kBq/mL, kBq/mL
  const double l[3] = {-4.133859, -0.1191070, -0.0104190};  // 1/min
  // There is one interval fewer than samples, so both 0 and 3600 s are sampled: 3601 samples give
  // a step of 1 s. At least 2 are needed.
  double step = 3600.0 / (samples - 1);
  times->resize((size_t)samples);
  values->resize((size_t)samples);
  for (int32_t i = 0; i < samples; i++) {
    // The rates in l are per minute, so the curve is evaluated at t, while the stored times stay
    // in seconds. At t = 0 the terms cancel (-a[1] - a[2] + a[1] + a[2]), so the input starts from
    // zero; the factor 1000 turns kBq into Bq.
    double s = i * step, t = s / 60;
    (*times)[(size_t)i] = s;
    (*values)[(size_t)i] = 1000 * ((a[0] * t - a[1] - a[2]) * exp(l[0] * t) + a[1] * exp(l[1] * t) +
                                   a[2] * exp(l[2] * t));
  }
}

PhantomRecipe PhantomOfSize(int64_t x, int64_t y, int64_t z, double noise) {
  PhantomRecipe recipe;
  recipe.sizes[0] = x;
  recipe.sizes[1] = y;
  recipe.sizes[2] = z;
  recipe.noise = noise;
  return recipe;
}

// Fills truth before it writes anything, so truth can be complete even when the result is false.
// The folder must already exist.
bool MakePhantom(const std::string &folder, const PhantomRecipe &recipe, PhantomTruth *truth,
                 std::string *message) {
  PhantomInput(recipe.samples, &truth->sampleTimes, &truth->inputSamples);
  PhantomFrames(&truth->frameStarts, &truth->frameLengths);
  const std::vector<double> &t = truth->sampleTimes, &b = truth->inputSamples;
  const int32_t n = recipe.samples, frames = (int32_t)truth->frameStarts.size();
  const int64_t voxels = recipe.sizes[0] * recipe.sizes[1] * recipe.sizes[2];
  truth->p0.resize((size_t)voxels);
  truth->p1.resize((size_t)voxels);
  truth->p2.resize((size_t)voxels);
  std::vector<double> image((size_t)(voxels * frames));
  std::mt19937_64 random(recipe.seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::vector<double> kernel((size_t)n), curve((size_t)n), means((size_t)frames);
  const double h = t[1] - t[0];
  for (int64_t v = 0; v < voxels; v++) {
    // Parameters spread over a range around a typical tissue (per second).
    double u = (double)((v * 37) % 101) / 100, w = (double)((v * 61) % 97) / 96;
    // Since u and w run from 0 to 1, p0 spans 0.15 to 0.35 and p1 0.048 to 0.112 per minute, each
    // divided by 60, and p2 spans 0.02 to 0.08. They depend on v alone, not on the seed: voxel 0
    // gets 0.0025, 0.0008 and 0.02.
    double p0 = 0.25 / 60 * (0.6 + 0.8 * u), p1 = 0.08 / 60 * (0.6 + 0.8 * w);
    double p2 = 0.02 + 0.06 * (double)((v * 13) % 29) / 28;
    truth->p0[(size_t)v] = p0;
    truth->p1[(size_t)v] = p1;
    truth->p2[(size_t)v] = p2;
    for (int32_t i = 0; i < n; i++) kernel[(size_t)i] = exp(-p1 * t[(size_t)i]);
    for (int32_t i = 0; i < n; i++) {
      double sum = 0;
      // A discrete convolution of input and decay, with both end samples at full weight; h below
      // makes it an integral over seconds. The work grows with the square of n for each voxel.
      for (int32_t j = 0; j <= i; j++) sum += b[(size_t)j] * kernel[(size_t)(i - j)];
      curve[(size_t)i] = p0 * h * sum + p2 * b[(size_t)i];
    }
    IntAllFrames(n, t.data(), curve.data(), frames, truth->frameStarts.data(),
                 truth->frameLengths.data(), NAN, means.data());
    for (int32_t f = 0; f < frames; f++) {
      // Noise scales with the frame's mean. A number is drawn even when noise is 0 or the value
      // becomes NaN below, so the choice of nanVoxel leaves the noise of the other values
      // unchanged.
      double value = means[(size_t)f] * (1 + recipe.noise * normal(random));
      if (v == recipe.nanVoxel && f == 5) value = NAN;
      // The first dimension varies fastest. With 28 frames and 100 voxels, frame 3 of voxel 2
      // lands at 3 + 28 * 2 = 59 when time is first, else at 2 + 100 * 3 = 302.
      int64_t at = recipe.timeFirst ? f + frames * v : v + voxels * f;
      image[(size_t)at] = value;
    }
  }

  MincDimension dimensions[4] = {};
  const char *names[3] = {"xspace", "yspace", "zspace"};
  const double starts[3] = {-12.5, 7.25, 3}, steps[3] = {1.5, -2, 2.5};
  int32_t d = 0;
  MincDimension time = {};
  snprintf(time.name, sizeof time.name, "time");
  time.size = frames;
  time.step = 1;
  // Time must take the same place here as in the index used to fill image, or the values would be
  // written under the wrong axes.
  if (recipe.timeFirst) dimensions[d++] = time;
  for (int i = 0; i < 3; i++) {
    MincDimension &s = dimensions[d++];
    snprintf(s.name, sizeof s.name, "%s", names[i]);
    s.size = recipe.sizes[i];
    s.start = starts[i];
    s.step = steps[i];
    s.hasCosines = true;
    // The other two cosines stay 0 from the initialization, so each axis points along its own
    // direction.
    s.cosines[i] = 1;
  }
  if (!recipe.timeFirst) dimensions[d++] = time;
  MincWriteLayout write = {};
  write.format = recipe.format;
  write.storedType = recipe.storedType;
  write.clobber = true;
  write.dimensionCount = 4;
  write.dimensions = dimensions;
  write.frameStarts = truth->frameStarts.data();
  write.frameLengths = truth->frameLengths.data();
  write.history = "Tue Dec 22 09:00:00 2026>>> phantom\n";
  MincWriter *writer = nullptr;
  MincMessage m = {};
  std::string path = folder + "/dynamic.mnc";
  int64_t first[4] = {0, 0, 0, 0}, count[4];
  for (int i = 0; i < 4; i++) count[i] = dimensions[i].size;
  if (MincCreateWriter(path.c_str(), &write, &writer, &m) != MincOk ||
      MincWriteBlock(writer, first, count, image.data(), &m) != MincOk ||
      MincFinishWriter(writer, &m) != MincOk) {
    *message = m.text;
    return false;
  }
  FILE *file = fopen((folder + "/input.txt").c_str(), "w");
  if (file == nullptr) {
    *message = "cannot write input.txt";
    return false;
  }
  fprintf(file, "# time (s)  input (Bq/mL)\n");
  // 17 significant digits bring each double back exactly, so a reader gets the same input the
  // curves were made from.
  for (int32_t i = 0; i < n; i++) fprintf(file, "%.17g %.17g\n", t[(size_t)i], b[(size_t)i]);
  return fclose(file) == 0;
}

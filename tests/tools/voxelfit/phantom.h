// A dynamic MINC image of known parameters per voxel, for the voxelfit
// tests and benchmarks: an input curve on an equal grid (seconds, Bq/mL),
// 28 frames of growing length over about an hour, and in every voxel the
// frame means of the convolution model with that voxel's p0, p1, p2 (times
// in seconds), times (1 + noise * a seeded normal deviate).
//
// MakePhantom writes <folder>/dynamic.mnc (MINC 2 doubles unless told) and
// <folder>/input.txt, and fills *truth with the parameters (voxel order of
// the outputs).  False with a message on failure.
#ifndef CURVETOOLS_TESTS_TOOLS_VOXELFIT_PHANTOM_H
#define CURVETOOLS_TESTS_TOOLS_VOXELFIT_PHANTOM_H

#include <stdint.h>

#include <string>
#include <vector>

struct PhantomRecipe {
  int64_t sizes[3] = {6, 5, 4};  // x, y, z
  int32_t samples = 200;         // input curve samples
  double noise = 0.0;            // relative standard deviation
  uint64_t seed = 1;
  int32_t nanVoxel = -1;         // this voxel gets a NaN frame (-1: none)
  bool timeFirst = false;        // time the fastest dimension instead of the slowest
  int32_t format = 2;            // MINC 2, or 1
  int32_t storedType = 0;        // a MincStoredType: doubles, floats or shorts
};

struct PhantomTruth {
  std::vector<double> p0, p1, p2;
  std::vector<double> sampleTimes, inputSamples;
  std::vector<double> frameStarts, frameLengths;
};

// The phantom's frames: 8 of 10 s, 4 of 30 s, 4 of 60 s, 4 of 150 s, 8 of 300 s.
void PhantomFrames(std::vector<double> *starts, std::vector<double> *lengths);

// The input curve: a bolus that peaks in the first half minute and washes
// out over an hour, on samples equally spaced over 3600 s.
void PhantomInput(int32_t samples, std::vector<double> *times, std::vector<double> *values);

// The default recipe of x by y by z voxels and that noise.
PhantomRecipe PhantomOfSize(int64_t x, int64_t y, int64_t z, double noise = 0.0);

bool MakePhantom(const std::string &folder, const PhantomRecipe &recipe, PhantomTruth *truth,
                 std::string *message);

#endif

// The curves of the lanes' benchmark: a batch like voxelfit's phantom
// (N samples to 3600 s, 28 frames of 8x10, 4x30, 4x60, 4x150, 8x300 s,
// the model's frame means from known parameters with relative noise),
// made in memory.  The arrays are the record's own; the caller reads them
// on any thread once LaneFitData returns.
#ifndef CURVETOOLS_BENCH_LANE_FIT_DATA_H
#define CURVETOOLS_BENCH_LANE_FIT_DATA_H

#include <stdint.h>

#include <vector>

struct LaneFitCurves {
  std::vector<double> times, input;            // samples, seconds and Bq/mL
  std::vector<double> frameStarts, frameLengths;
  std::vector<double> values;                  // curves x frames, frame fastest
  int32_t curves = 0;
};

// curves curves of samples samples (>= 2), seeded: the same data every run.
void LaneFitData(int32_t curves, int32_t samples, double noise, LaneFitCurves *data);

#endif

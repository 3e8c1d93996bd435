// voxelfit's inputs read into what every process needs to fit, in the
// fit's time unit (seconds, or minutes with --time-unit min: every time
// divided by 60 once, on reading).
//
// Each Read function returns ExitDone, or prints one line naming the file
// and the reason (voxelfit_status.h) and returns ExitFailed.
// ReadInputCurve: the input curve on equally spaced times (resampled onto
// --step when it is not, saying so).  ReadFrames: from --frames, else the
// image's time variables (frames of the image's time dimension).
// ReadWeights: --weights, after the frames.  ReadMask: the mask's values on
// the output geometry (spatial, voxels in all), nothing without --mask.
// Calling thread only (libminc).
#ifndef CURVETOOLS_FIT_INPUTS_H
#define CURVETOOLS_FIT_INPUTS_H

#include <stdint.h>

#include <vector>

#include "minc_header.h"
#include "simplex.h"
#include "voxelfit_options.h"

// What every process needs to fit: the model's arrays and the settings.
struct Problem {
  std::vector<double> sampleTimes, inputSamples, frameStarts, frameLengths;
  std::vector<double> weights;  // empty: unweighted
  int32_t convolution;          // a ConvConvolution
  double start[3];
  SimplexSettings settings;
};

int ReadInputCurve(const VoxelfitOptions &o, Problem *p);
int ReadFrames(const VoxelfitOptions &o, const MincHeader *header, int32_t frames, Problem *p);
int ReadWeights(const VoxelfitOptions &o, Problem *p);
int ReadMask(const VoxelfitOptions &o, const std::vector<MincDimension> &spatial, int64_t voxels,
             std::vector<double> *mask);

#endif

// voxelfit's inputs read into what every process needs to fit, in the
// fit's time unit (seconds, or minutes with --time-unit min: every time
// divided by 60 once, on reading).
//
// Each Read function returns ExitDone, or prints one line naming the file
// and the reason (voxelfit_status.h) and returns ExitFailed; none throws
// (memory that runs out is such a line).
// ReadInputCurve: the input curve on equally spaced times (resampled onto
// --step when it is not, saying so), finite, at most CurveMaxSamples
// (curve_text.h).  ReadFrames: from --frames, else the image's frame starts
// and lengths, each used only when the header has it (non-null); at least
// one frame, each of length above 0.  ReadWeights: --weights, after the
// frames, not all 0.  ReadMask: the mask's values on the output geometry
// (spatial, voxels in all), nothing without --mask.
// Calling thread only (libminc).
#ifndef CURVETOOLS_TOOLS_VOXELFIT_FIT_INPUTS_H
#define CURVETOOLS_TOOLS_VOXELFIT_FIT_INPUTS_H

#include <stdint.h>

#include <vector>

#include "kernel/convolution/conv_fit.h"
#include "mincio/minc_header.h"
#include "kernel/simplex.h"
#include "tools/voxelfit/voxelfit_options.h"

using namespace curvetools;

// What every process needs to fit: the model's arrays and the settings.
struct Problem {
  std::vector<double> sampleTimes, inputSamples, frameStarts, frameLengths;
  std::vector<double> weights;  // empty: unweighted
  ConvConvolution convolution;
  double start[3];
  SimplexSettings settings;
};

int ReadInputCurve(const VoxelfitOptions &o, Problem *p);
int ReadFrames(const VoxelfitOptions &o, const MincHeader *header, int32_t frames, Problem *p);
int ReadWeights(const VoxelfitOptions &o, Problem *p);
int ReadMask(const VoxelfitOptions &o, const std::vector<MincDimension> &spatial, int64_t voxels,
             std::vector<double> *mask);

#endif

#include "conv_arguments.h"

#include "arguments.h"
#include "conv_usage.h"

namespace {

void Fail(const char *message) {
  PrintConvUsage();
  mexErrMsgTxt(message);
}

// A vector's length is its longer side; an empty array holds no values,
// whatever its other side says.
int32_t Length(const mxArray *array) {
  return ShorterSide(array) == 0 ? 0 : static_cast<int32_t>(LongerSide(array));
}

const char *const kNotDouble[6] = {
    "Start point must be a real double array.",  "Input samples must be a real double array.",
    "Sample times must be a real double array.", "Measured values must be a real double array.",
    "Frame starts must be a real double array.", "Frame lengths must be a real double array.",
};

}  // namespace

void CheckConvArguments(const mxArray *const inputs[6], int32_t *n, ConvModel *model) {
  for (int i = 0; i < 6; ++i) {
    if (!IsRealDoubleArray(inputs[i])) Fail(kNotDouble[i]);
  }
  const int32_t points = Length(inputs[0]);
  const int32_t inputSamples = Length(inputs[1]);
  const int32_t samples = Length(inputs[2]);
  const int32_t measured = Length(inputs[3]);
  const int32_t frames = Length(inputs[4]);
  const int32_t lengths = Length(inputs[5]);

  if (points < 3) Fail("Start point must hold at least three values (p0, p1, p2).");
  if (samples < 2) Fail("Sample times must hold at least two values.");
  if (inputSamples < samples) Fail("Input samples must hold one value for each sample time.");
  if (lengths < frames) Fail("Frame lengths must hold one value for each frame start.");
  if (measured > frames) Fail("Measured values must not outnumber the frames.");
  if (frames > MaxFrames) Fail("Frame starts must hold at most 8192 frames.");

  *n = points;
  model->sampleTimes = mxGetPr(inputs[2]);
  model->inputSamples = mxGetPr(inputs[1]);
  model->sampleCount = samples;
  model->frameCount = frames;
  model->measuredCount = measured;
  model->frameStarts = mxGetPr(inputs[4]);
  model->frameLengths = mxGetPr(inputs[5]);
  model->measuredValues = mxGetPr(inputs[3]);
}

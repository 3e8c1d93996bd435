#include "modules/convfit/conv_arguments.h"

#include <math.h>

#include "host/arguments.h"
#include "modules/convfit/conv_errors.h"
#include "kernel/convolution/conv_fit.h"
#include "modules/convfit/conv_usage.h"
#include "host/failure.h"

namespace curvetools {

namespace {

// A vector's length is its longer side; an empty array holds no values,
// whatever its other side says.
int32_t Length(const mxArray *array) {
  return ShorterSide(array) == 0 ? 0 : static_cast<int32_t>(LongerSide(array));
}

// More than one row and more than one column.
bool IsMatrix(const mxArray *array) { return ShorterSide(array) > 1; }

// Rows of frames and no column: a batch of no curves (an empty selection of
// an image's voxels, say), not one curve of no values.
bool IsEmptyBatch(const mxArray *array) { return mxGetM(array) > 1 && mxGetN(array) == 0; }

// True when each of the count values is finite.
bool AllFinite(const double values[], int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    if (!isfinite(values[i])) return false;
  }
  return true;
}

}  // namespace

MeasuredShape ReadMeasuredShape(const mxArray *measured) {
  MeasuredShape shape;
  const bool batch = IsMatrix(measured) || IsEmptyBatch(measured);
  shape.frames = batch ? static_cast<int32_t>(mxGetM(measured)) : Length(measured);
  shape.curves = batch ? static_cast<int32_t>(mxGetN(measured)) : 1;
  return shape;
}

void CheckConvArguments(const mxArray *const inputs[6], const MeasuredShape &shape, int32_t *n,
                        ConvModel *model, bool *startPerCurve) {
  // A matrix of input samples or times would be read down its columns as
  // one long curve.
  if (IsMatrix(inputs[1])) FailCall(PrintConvUsage, kConvInputNotVector);
  if (IsMatrix(inputs[2])) FailCall(PrintConvUsage, kConvTimesNotVector);
  const bool batch = shape.curves != 1;
  if (batch && shape.frames != Length(inputs[4])) FailCall(PrintConvUsage, kConvMeasuredRows);
  // One row per curve, or one row (or column) for all of them; no curves
  // may have no rows of start points either (0-by-n).
  const bool perCurve = batch && (IsMatrix(inputs[0]) || (shape.curves == 0 &&
                                                          mxGetM(inputs[0]) == 0 &&
                                                          mxGetN(inputs[0]) > 0));
  if (perCurve && mxGetM(inputs[0]) != static_cast<size_t>(shape.curves))
    FailCall(PrintConvUsage, kConvStartRows);

  const int32_t points = perCurve ? static_cast<int32_t>(mxGetN(inputs[0])) : Length(inputs[0]);
  const int32_t inputSamples = Length(inputs[1]);
  const int32_t samples = Length(inputs[2]);
  const int32_t measured = shape.frames;
  const int32_t frames = Length(inputs[4]);
  const int32_t lengths = Length(inputs[5]);

  switch (ConvCheckCounts(points, inputSamples, samples, measured, frames, lengths)) {
    case ConvTooFewParameters: FailCall(PrintConvUsage, kConvTooFewParameters);
    case ConvTooFewSamples: FailCall(PrintConvUsage, kConvTooFewSamples);
    case ConvInputTooShort: FailCall(PrintConvUsage, kConvInputTooShort);
    case ConvLengthsTooShort: FailCall(PrintConvUsage, kConvLengthsTooShort);
    case ConvTooManyMeasured: FailCall(PrintConvUsage, kConvTooManyMeasured);
    case ConvCountsGood: break;
  }

  // Every value the fit reads: all of the start point (every coordinate
  // is a vertex coordinate, used by the model or not), the input samples
  // the sample times reach, and the times.
  const int64_t startValues = perCurve ? int64_t{points} * shape.curves : points;
  if (!AllFinite(mxGetPr(inputs[0]), startValues)) FailCall(PrintConvUsage, kConvNotFinite[0]);
  if (!AllFinite(mxGetPr(inputs[1]), samples)) FailCall(PrintConvUsage, kConvNotFinite[1]);
  if (!AllFinite(mxGetPr(inputs[2]), samples)) FailCall(PrintConvUsage, kConvNotFinite[2]);

  *n = points;
  model->sampleTimes = mxGetPr(inputs[2]);
  model->inputSamples = mxGetPr(inputs[1]);
  model->sampleCount = samples;
  model->frameCount = frames;
  model->measuredCount = measured;
  model->frameStarts = mxGetPr(inputs[4]);
  model->frameLengths = mxGetPr(inputs[5]);
  model->measuredValues = mxGetPr(inputs[3]);
  *startPerCurve = perCurve;
}

void CheckConvClasses(const mxArray *const inputs[6]) {
  for (int i = 0; i < 6; ++i) {
    if (!IsRealDoubleArray(inputs[i])) FailCall(PrintConvUsage, kConvNotDouble[i]);
  }
}

}  // namespace curvetools

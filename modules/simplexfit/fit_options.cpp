#include "fit_options.h"

#include <cstdint>

#include "arguments.h"
#include "fit_errors.h"
#include "fit_usage.h"

namespace {

const int32_t kCapPerCoordinate = 200;
const double kDefaultTolerance = 0.0001;

// Element 13 truncated toward zero, when that fits a signed 32-bit count;
// otherwise (NaN, out of range) the default stays.
void ReadCap(double element, int32_t *evaluationCap) {
  if (element > -2147483649.0 && element < 2147483648.0)
    *evaluationCap = static_cast<int32_t>(element);
}

}  // namespace

void ReadOptions(const mxArray *startArray, const mxArray *optionsArray, int inputCount,
                 FitOptions *fit) {
  if (!IsRealDoubleArray(startArray)) FailWithUsage(kFitStartNotDouble);
  // An array empty in one dimension only has a length but no values to read.
  if (mxGetM(startArray) * mxGetN(startArray) < LongerSide(startArray))
    FailWithUsage(kFitStartHalfEmpty);
  fit->n = static_cast<int32_t>(LongerSide(startArray));

  size_t length = 0;
  const double *options = nullptr;
  if (inputCount >= 3) {
    if (!IsRealDoubleArray(optionsArray)) FailWithUsage(kFitOptionsNotDouble);
    if (ShorterSide(optionsArray) != 1) FailWithUsage(kFitOptionsNotVector);
    length = LongerSide(optionsArray);
    options = mxGetPr(optionsArray);
  }

  SimplexSettings *settings = &fit->settings;
  fit->trace = false;
  // 200 n does not fit 32 bits beyond some 10 million coordinates, far
  // more than a table of (n+1)^2 doubles can hold.
  int64_t defaultCap = int64_t{kCapPerCoordinate} * fit->n;
  settings->evaluationCap = defaultCap > INT32_MAX ? INT32_MAX : static_cast<int32_t>(defaultCap);
  settings->iterationCap = INT32_MAX;
  settings->coordinateTolerance = kDefaultTolerance;
  settings->valueTolerance = kDefaultTolerance;
  settings->stopRequest = nullptr;

  if (length >= 1) fit->trace = options[0] != 0;  // NaN counts as not 0
  if (length >= 2) settings->coordinateTolerance = options[1];
  if (length >= 3) settings->valueTolerance = options[2];
  if (length >= 14) ReadCap(options[13], &settings->evaluationCap);
}

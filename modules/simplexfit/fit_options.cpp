#include "fit_options.h"

#include <cstdint>

#include "arguments.h"
#include "fit_usage.h"
#include "simplex.h"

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
                 int32_t *n, int32_t *evaluationCap, double *coordinateTolerance,
                 double *valueTolerance) {
  if (!IsRealDoubleArray(startArray)) FailWithUsage("Argument 2 must be a real double array.");
  // An array empty in one dimension only has a length but no values to read.
  if (mxGetM(startArray) * mxGetN(startArray) < LongerSide(startArray))
    FailWithUsage("Argument 2 must be 0-by-0 when it is empty.");
  *n = static_cast<int32_t>(LongerSide(startArray));

  size_t length = 0;
  const double *options = nullptr;
  if (inputCount >= 3) {
    if (!IsRealDoubleArray(optionsArray)) FailWithUsage("Argument 3 must be a real double array.");
    if (ShorterSide(optionsArray) != 1) FailWithUsage("Argument 3 must be a vector.");
    length = LongerSide(optionsArray);
    options = mxGetPr(optionsArray);
  }

  Verbose = 0;
  // 200 n does not fit 32 bits beyond some 10 million coordinates, far
  // more than a table of (n+1)^2 doubles can hold.
  int64_t defaultCap = int64_t{kCapPerCoordinate} * *n;
  *evaluationCap = defaultCap > INT32_MAX ? INT32_MAX : static_cast<int32_t>(defaultCap);
  *coordinateTolerance = kDefaultTolerance;
  *valueTolerance = kDefaultTolerance;

  if (length >= 1) Verbose = options[0] != 0 ? 1 : 0;  // NaN counts as not 0
  if (length >= 2) *coordinateTolerance = options[1];
  if (length >= 3) *valueTolerance = options[2];
  if (length >= 14) ReadCap(options[13], evaluationCap);
}

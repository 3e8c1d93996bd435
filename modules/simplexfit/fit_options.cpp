#include "modules/simplexfit/fit_options.h"

#include <math.h>

#include <cstdint>

#include "host/arguments.h"
#include "modules/simplexfit/fit_errors.h"
#include "host/fit_outputs.h"
#include "modules/simplexfit/fit_usage.h"
#include "host/optimset.h"

namespace curvetools {

namespace {

const int32_t kCapPerCoordinate = 200;
const double kDefaultTolerance = 0.0001;

const OptimsetErrors kOptimsetErrors = {PrintFitUsage, kFitOptionsNotStruct, kFitUnknownOption,
                                        kFitBadOption};

// Element 14 (index 13): a count (IsOptionCount) below 2^31 is the cap;
// a larger one, Inf included, leaves the default, as fmins vectors always
// have.  NaN, 0, negative and fractional values are refused.
void ReadCap(double element, int32_t *evaluationCap) {
  if (!IsOptionCount(element))
    FailOption(kOptimsetErrors, kFitBadOption, "options(14)", "a whole number >= 1");
  if (element < 2147483648.0) *evaluationCap = static_cast<int32_t>(element);
}

// True when each of the count values is finite.
bool AllFinite(const double values[], int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (!isfinite(values[i])) return false;
  }
  return true;
}

// A tolerance element; NaN keeps the default, as in an optimset struct.
void ReadTolerance(double element, double *tolerance) {
  if (!isnan(element)) *tolerance = element;
}

void ReadOptimset(const mxArray *options, FitOptions *fit) {
  CheckOptimsetStruct(options, nullptr, kOptimsetErrors);
  ReadSimplexOptions(options, kOptimsetErrors, &fit->settings, &fit->display);
  ReadOptionSwitch(options, "FunValCheck", kOptimsetErrors, &fit->funValCheck);
}

}  // namespace

void ReadOptions(const mxArray *startArray, const mxArray *optionsArray, int inputCount,
                 FitOptions *fit) {
  if (!IsRealDoubleArray(startArray)) FailWithUsage(kFitStartNotDouble);
  // An array empty in one dimension only has a length but no values to read.
  if (mxGetM(startArray) * mxGetN(startArray) < LongerSide(startArray))
    FailWithUsage(kFitStartHalfEmpty);
  fit->n = static_cast<int32_t>(LongerSide(startArray));
  // A NaN or Inf coordinate makes every vertex NaN or Inf there: a search
  // of nothing that could still look converged.
  if (!AllFinite(mxGetPr(startArray), fit->n)) FailWithUsage(kFitStartNotFinite);

  SimplexSettings *settings = &fit->settings;
  fit->display = FitDisplayOff;
  fit->funValCheck = false;
  // 200 n does not fit 32 bits beyond some 10 million coordinates, far
  // more than a table of (n+1)^2 doubles can hold.
  int64_t defaultCap = int64_t{kCapPerCoordinate} * fit->n;
  settings->evaluationCap = defaultCap > INT32_MAX ? INT32_MAX : static_cast<int32_t>(defaultCap);
  settings->iterationCap = INT32_MAX;
  settings->coordinateTolerance = kDefaultTolerance;
  settings->valueTolerance = kDefaultTolerance;
  settings->stopRequest = nullptr;

  if (inputCount >= 3) {
    if (mxIsStruct(optionsArray)) {
      ReadOptimset(optionsArray, fit);
    } else {
      if (!IsRealDoubleArray(optionsArray)) FailWithUsage(kFitOptionsNotDouble);
      // [] (or any empty array): every default.
      if (!mxIsEmpty(optionsArray)) {
        if (ShorterSide(optionsArray) != 1) FailWithUsage(kFitOptionsNotVector);
        const size_t length = LongerSide(optionsArray);
        const double *options = mxGetPr(optionsArray);
        if (length >= 1 && options[0] != 0) fit->display = FitDisplayIter;  // NaN counts as not 0
        if (length >= 2) ReadTolerance(options[1], &settings->coordinateTolerance);
        if (length >= 3) ReadTolerance(options[2], &settings->valueTolerance);
        if (length >= 14) ReadCap(options[13], &settings->evaluationCap);
      }
    }
  }
}

}  // namespace curvetools

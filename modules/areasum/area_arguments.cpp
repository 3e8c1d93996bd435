#include "area_arguments.h"

#include "area_usage.h"
#include "arguments.h"

namespace {

void Fail(const char *message) {
  PrintAreaUsage();
  mexErrMsgTxt(message);
}

const char kWeightValues[] = "Weight must hold one value for each sample.";

}  // namespace

void CheckAreaArguments(const mxArray *x, const mxArray *y, const mxArray *weight,
                        int32_t *samples, int32_t *curves) {
  if (!IsRealDoubleArray(x)) Fail("X must be a real double array.");
  if (!IsRealDoubleArray(y)) Fail("Y must be a real double array.");
  if (weight != nullptr && !IsRealDoubleArray(weight)) Fail("Weight must be a real double array.");

  size_t xm = mxGetM(x), xn = mxGetN(x);
  size_t ym = mxGetM(y), yn = mxGetN(y);
  size_t wm = weight != nullptr ? mxGetM(weight) : 0;
  size_t wn = weight != nullptr ? mxGetN(weight) : 0;

  if (ShorterSide(x) == 0 || ShorterSide(y) == 0) {
    *samples = 0;
    *curves = 0;
    return;
  }
  if (ShorterSide(x) != 1) Fail("X must be a vector.");

  if (ShorterSide(y) == 1) {
    if (LongerSide(x) != LongerSide(y)) Fail("X and Y must be vectors of the same length.");
    // n weights are read; a shorter weight would be read past its end.
    if (weight != nullptr && wm * wn < LongerSide(y)) Fail(kWeightValues);
    *samples = static_cast<int32_t>(LongerSide(y));
    *curves = 1;
    return;
  }

  if (weight != nullptr && wm != 0) {
    if (xm != yn) Fail("Number of X rows must equal number of Y columns\n if a weight was given.");
    if (yn != wm) Fail("Number of Y columns must equal number of Weight rows.");
    if (wn == 0) Fail(kWeightValues);  // rows but no column to read them from
    *samples = static_cast<int32_t>(xm);
    *curves = static_cast<int32_t>(ym);
    return;
  }
  // A weight with no rows would still be applied, to rows that do not match it.
  if (weight != nullptr) Fail(kWeightValues);

  if (xn != 1) Fail("X must be a column vector if Y is a matrix.");
  if (xm != ym) Fail("X and Y must have the same number of rows.");
  *samples = static_cast<int32_t>(xm);
  *curves = static_cast<int32_t>(yn);
}

/*
 * Settles how areasum will read its arrays and hands back the sample and curve counts. Class and
 * dimension tests come first, since the shape rules read only rows and columns. An empty x or y
 * then ends the check early, and the rest splits by y: a vector, a matrix with a weight, or a
 * matrix without one.
 */
#include "modules/areasum/area_arguments.h"

#include "modules/areasum/area_errors.h"
#include "modules/areasum/area_usage.h"
#include "host/arguments.h"
#include "host/failure.h"

namespace curvetools {

namespace {


}  // namespace

void CheckAreaArguments(const mxArray *x, const mxArray *y, const mxArray *weight,
                        int32_t *samples, int32_t *curves) {
  if (!IsRealDoubleArray(x)) FailCall(PrintAreaUsage, kAreaXNotDouble);
  if (!IsRealDoubleArray(y)) FailCall(PrintAreaUsage, kAreaYNotDouble);
  if (weight != nullptr && !IsRealDoubleArray(weight)) FailCall(PrintAreaUsage, kAreaWeightNotDouble);
  const mxArray *arrays[3] = {x, y, weight};
  for (int i = 0; i < 3; ++i) {
    if (arrays[i] != nullptr && mxGetNumberOfDimensions(arrays[i]) > 2)
      FailCall(PrintAreaUsage, kAreaNotTwoDimensional[i]);
  }

  size_t xm = mxGetM(x), xn = mxGetN(x);
  size_t ym = mxGetM(y), yn = mxGetN(y);
  size_t wm = weight != nullptr ? mxGetM(weight) : 0;
  size_t wn = weight != nullptr ? mxGetN(weight) : 0;

  // Returns before any shape rule, so a 0-by-5 x passes, whatever the weight's size.
  if (ShorterSide(x) == 0 || ShorterSide(y) == 0) {
    *samples = 0;
    *curves = 0;
    return;
  }
  if (ShorterSide(x) != 1) FailCall(PrintAreaUsage, kAreaXNotVector);

  // Longer sides are compared, so a 1-by-5 x fits a 5-by-1 y: n = 5, c = 1.
  if (ShorterSide(y) == 1) {
    if (LongerSide(x) != LongerSide(y)) FailCall(PrintAreaUsage, kAreaLengthMismatch);
    // n weights are read; a shorter weight would be read past its end.
    if (weight != nullptr && wm * wn < LongerSide(y)) FailCall(PrintAreaUsage, kAreaWeightValues);
    *samples = static_cast<int32_t>(LongerSide(y));
    *curves = 1;
    return;
  }

  // Curves are rows here: a 4-by-1 x, 3-by-4 y and 4-by-1 weight give n = 4, c = 3.
  if (weight != nullptr && wm != 0) {
    if (xm != yn) FailCall(PrintAreaUsage, kAreaXRowsYColumns);
    if (yn != wm) FailCall(PrintAreaUsage, kAreaYColumnsWeightRows);
    if (wn == 0) FailCall(PrintAreaUsage, kAreaWeightValues);  // rows but no column to read them from
    *samples = static_cast<int32_t>(xm);
    *curves = static_cast<int32_t>(ym);
    return;
  }
  // A weight with no rows would still be applied, to rows that do not match it.
  if (weight != nullptr) FailCall(PrintAreaUsage, kAreaWeightValues);

  // Curves are columns here: a 4-by-1 x and 4-by-3 y give n = 4, c = 3.
  if (xn != 1) FailCall(PrintAreaUsage, kAreaXNotColumn);
  if (xm != ym) FailCall(PrintAreaUsage, kAreaRowMismatch);
  *samples = static_cast<int32_t>(xm);
  *curves = static_cast<int32_t>(yn);
}

}  // namespace curvetools

#include "modules/spanmean/span_arguments.h"

#include "host/arguments.h"
#include "host/failure.h"
#include "modules/spanmean/span_errors.h"
#include "modules/spanmean/span_usage.h"

namespace curvetools {

void CheckSpanArguments(const mxArray *ts, const mxArray *y, const mxArray *fstart,
                        const mxArray *flengths, int32_t *samples, int32_t *frames,
                        int32_t *curves) {
  // Anything but real, full doubles would be read as garbage or past its end.
  if (!IsRealDoubleArray(ts)) FailCall(PrintSpanUsage, kSpanTsNotDouble);
  if (!IsRealDoubleArray(y)) FailCall(PrintSpanUsage, kSpanYNotDouble);
  if (!IsRealDoubleArray(fstart)) FailCall(PrintSpanUsage, kSpanStartNotDouble);
  if (!IsRealDoubleArray(flengths)) FailCall(PrintSpanUsage, kSpanLengthNotDouble);

  if (mxGetN(ts) != 1) FailCall(PrintSpanUsage, kSpanTsNotColumn);
  // y of more than one column is a batch, one curve per column, and must
  // then have one row per sample; a row (the common slip) keeps its message.
  if (mxGetN(y) != 1 && mxGetM(y) != mxGetM(ts)) {
    FailCall(PrintSpanUsage, mxGetM(y) > 1 ? kSpanBatchRows : kSpanYNotColumn);
  }
  if (mxGetM(ts) != mxGetM(y)) FailCall(PrintSpanUsage, kSpanRowMismatch);
  if (mxGetN(y) > static_cast<size_t>(INT32_MAX)) FailCall(PrintSpanUsage, kSpanTooManyCurves);

  if (ShorterSide(fstart) != 1) FailCall(PrintSpanUsage, kSpanStartNotVector);
  if (ShorterSide(flengths) != 1) FailCall(PrintSpanUsage, kSpanLengthNotVector);
  if (LongerSide(flengths) != LongerSide(fstart)) FailCall(PrintSpanUsage, kSpanFrameMismatch);

  *samples = static_cast<int32_t>(mxGetM(ts));
  *frames = static_cast<int32_t>(LongerSide(fstart));
  *curves = static_cast<int32_t>(mxGetN(y));
}

}  // namespace curvetools

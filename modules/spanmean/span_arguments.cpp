#include "span_arguments.h"

#include "arguments.h"
#include "failure.h"
#include "span_errors.h"
#include "span_usage.h"

namespace {


}  // namespace

void CheckSpanArguments(const mxArray *ts, const mxArray *y, const mxArray *fstart,
                        const mxArray *flengths, int32_t *samples, int32_t *frames) {
  // Anything but real, full doubles would be read as garbage or past its end.
  if (!IsRealDoubleArray(ts)) FailCall(PrintSpanUsage, kSpanTsNotDouble);
  if (!IsRealDoubleArray(y)) FailCall(PrintSpanUsage, kSpanYNotDouble);
  if (!IsRealDoubleArray(fstart)) FailCall(PrintSpanUsage, kSpanStartNotDouble);
  if (!IsRealDoubleArray(flengths)) FailCall(PrintSpanUsage, kSpanLengthNotDouble);

  if (mxGetN(ts) != 1) FailCall(PrintSpanUsage, kSpanTsNotColumn);
  if (mxGetN(y) != 1) FailCall(PrintSpanUsage, kSpanYNotColumn);
  if (mxGetM(ts) != mxGetM(y)) FailCall(PrintSpanUsage, kSpanRowMismatch);

  if (ShorterSide(fstart) != 1) FailCall(PrintSpanUsage, kSpanStartNotVector);
  if (ShorterSide(flengths) != 1) FailCall(PrintSpanUsage, kSpanLengthNotVector);
  if (LongerSide(flengths) != LongerSide(fstart)) FailCall(PrintSpanUsage, kSpanFrameMismatch);

  *samples = static_cast<int32_t>(mxGetM(ts));
  *frames = static_cast<int32_t>(LongerSide(fstart));
}

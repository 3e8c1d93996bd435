#include "span_arguments.h"

#include "arguments.h"
#include "span_usage.h"

namespace {

void Fail(const char *message) {
  PrintSpanUsage();
  mexErrMsgTxt(message);
}

}  // namespace

void CheckSpanArguments(const mxArray *ts, const mxArray *y, const mxArray *fstart,
                        const mxArray *flengths, int32_t *samples, int32_t *frames) {
  // Anything but real, full doubles would be read as garbage or past its end.
  if (!IsRealDoubleArray(ts)) Fail("TS must be a real double array.");
  if (!IsRealDoubleArray(y)) Fail("Y must be a real double array.");
  if (!IsRealDoubleArray(fstart)) Fail("fstart must be a real double array.");
  if (!IsRealDoubleArray(flengths)) Fail("flengths must be a real double array.");

  if (mxGetN(ts) != 1) Fail("TS must be a column vector.");
  if (mxGetN(y) != 1) Fail("Y must be a column vector.");
  if (mxGetM(ts) != mxGetM(y)) Fail("TS and Y must have the same number of rows.");

  if (ShorterSide(fstart) != 1) Fail("fstart must be a vector.");
  if (ShorterSide(flengths) != 1) Fail("flengths must be a vector.");
  if (LongerSide(flengths) != LongerSide(fstart)) Fail("fstart and flengths must be the same size.");

  *samples = static_cast<int32_t>(mxGetM(ts));
  *frames = static_cast<int32_t>(LongerSide(fstart));
}

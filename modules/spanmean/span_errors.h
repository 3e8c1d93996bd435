// Every error spanmean raises: identifier and message.
#ifndef CURVETOOLS_MODULES_SPANMEAN_SPAN_ERRORS_H
#define CURVETOOLS_MODULES_SPANMEAN_SPAN_ERRORS_H

#include "host/failure.h"

namespace curvetools {

// The module's name, once: every identifier below and the entry guard's.
#define CURVETOOLS_MODULE "spanmean"

// Raised before CheckSpanArguments runs, since inputs[0] to inputs[3] exist only when inputCount
// is 4.
const ModuleError kSpanArgumentCount = {CURVETOOLS_ID("wrongArgumentCount"),
                                        "Incorrect number of input arguments"};
const ModuleError kSpanTsNotDouble = {CURVETOOLS_ID("tsNotRealDouble"),
                                      "TS must be a real double array."};
const ModuleError kSpanYNotDouble = {CURVETOOLS_ID("yNotRealDouble"),
                                     "Y must be a real double array."};
const ModuleError kSpanStartNotDouble = {CURVETOOLS_ID("fstartNotRealDouble"),
                                         "fstart must be a real double array."};
const ModuleError kSpanLengthNotDouble = {CURVETOOLS_ID("flengthsNotRealDouble"),
                                          "flengths must be a real double array."};
// A 1 x 5 TS fails here, because mxGetN gives 5.
const ModuleError kSpanTsNotColumn = {CURVETOOLS_ID("tsNotColumn"), "TS must be a column vector."};
// For a Y of several columns but at most one row: with five samples, a 1 x 5 Y gets this message,
// a 4 x 3 Y gets kSpanBatchRows.
const ModuleError kSpanYNotColumn = {CURVETOOLS_ID("yNotColumn"), "Y must be a column vector."};
const ModuleError kSpanBatchRows = {
    CURVETOOLS_ID("yRowsNotSamples"),
    "Y must have one row per sample time (a column, or one column per curve)."};
// The column count is narrowed to int32_t, so 2^31 - 1 is the largest that fits.
const ModuleError kSpanTooManyCurves = {CURVETOOLS_ID("tooManyCurves"),
                                        "Y must have fewer than 2^31 columns."};
// Left for a single-column Y, such as 4 x 1 against a 5 x 1 TS; other shapes have already failed.
const ModuleError kSpanRowMismatch = {CURVETOOLS_ID("rowMismatch"),
                                      "TS and Y must have the same number of rows."};
const ModuleError kSpanStartNotVector = {CURVETOOLS_ID("fstartNotVector"),
                                         "fstart must be a vector."};
const ModuleError kSpanLengthNotVector = {CURVETOOLS_ID("flengthsNotVector"),
                                          "flengths must be a vector."};
// Compares lengths, not orientation: a 1 x 4 fstart with a 4 x 1 flengths passes.
const ModuleError kSpanFrameMismatch = {CURVETOOLS_ID("frameMismatch"),
                                        "fstart and flengths must be the same size."};
// A single curve skips BatchThreads and so cannot raise this.
const ModuleError kSpanBadThreads = {
    CURVETOOLS_ID("badThreadsVariable"),
    "CURVETOOLS_THREADS must be a positive whole number (or unset)."};
// Raised without usage text when SpanMeanBatch returns false.
const ModuleError kSpanInterrupted = {CURVETOOLS_ID("interrupted"), "Interrupted."};
const ModuleError kSpanOutOfMemory = {
    CURVETOOLS_ID("outOfMemory"),
    "Out of memory for the result (one mean per frame of fstart and column of Y)."};
// Checked before the result is allocated, as the frame routine relies on NaN tests.
const ModuleError kSpanNoNaN = {CURVETOOLS_ID("badNaN"), "NaN did not return a NaN."};

}  // namespace curvetools

#endif

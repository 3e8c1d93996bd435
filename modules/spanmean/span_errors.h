// Every error spanmean raises: identifier and message.
#ifndef CURVETOOLS_SPAN_ERRORS_H
#define CURVETOOLS_SPAN_ERRORS_H

#include "failure.h"

const ModuleError kSpanArgumentCount = {"curvetools:spanmean:wrongArgumentCount",
                                        "Incorrect number of input arguments"};
const ModuleError kSpanTsNotDouble = {"curvetools:spanmean:tsNotRealDouble",
                                      "TS must be a real double array."};
const ModuleError kSpanYNotDouble = {"curvetools:spanmean:yNotRealDouble",
                                     "Y must be a real double array."};
const ModuleError kSpanStartNotDouble = {"curvetools:spanmean:fstartNotRealDouble",
                                         "fstart must be a real double array."};
const ModuleError kSpanLengthNotDouble = {"curvetools:spanmean:flengthsNotRealDouble",
                                          "flengths must be a real double array."};
const ModuleError kSpanTsNotColumn = {"curvetools:spanmean:tsNotColumn",
                                      "TS must be a column vector."};
const ModuleError kSpanYNotColumn = {"curvetools:spanmean:yNotColumn",
                                     "Y must be a column vector."};
const ModuleError kSpanBatchRows = {
    "curvetools:spanmean:yRowsNotSamples",
    "Y must have one row per sample time (a column, or one column per curve)."};
const ModuleError kSpanTooManyCurves = {"curvetools:spanmean:tooManyCurves",
                                        "Y must have fewer than 2^31 columns."};
const ModuleError kSpanRowMismatch = {"curvetools:spanmean:rowMismatch",
                                      "TS and Y must have the same number of rows."};
const ModuleError kSpanStartNotVector = {"curvetools:spanmean:fstartNotVector",
                                         "fstart must be a vector."};
const ModuleError kSpanLengthNotVector = {"curvetools:spanmean:flengthsNotVector",
                                          "flengths must be a vector."};
const ModuleError kSpanFrameMismatch = {"curvetools:spanmean:frameMismatch",
                                        "fstart and flengths must be the same size."};
const ModuleError kSpanBadThreads = {
    "curvetools:spanmean:badThreadsVariable",
    "CURVETOOLS_THREADS must be a positive whole number (or unset)."};
const ModuleError kSpanInterrupted = {"curvetools:spanmean:interrupted", "Interrupted."};
const ModuleError kSpanOutOfMemory = {
    "curvetools:spanmean:outOfMemory",
    "Out of memory for the result (one mean per frame of fstart and column of Y)."};
const ModuleError kSpanNoNaN = {"curvetools:spanmean:badNaN", "NaN did not return a NaN."};

#endif

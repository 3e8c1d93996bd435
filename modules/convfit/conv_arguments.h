// Argument rules of convfit's six data inputs (start point, input samples,
// sample times, measured values, frame starts, frame lengths), applied
// before the fit starts.  On success *n is the start point's length and
// *model points into the inputs' data, each field's count within what its
// array holds; otherwise the usage text is printed and the call ends with
// the rule's message.
//
// The rules take the measured values' shape (MeasuredShape), so that the
// options (conv_options.h) and the batch form read it from one place.
//
// Measured values of more than one row and more than one column are a
// batch: one curve per column, one row per frame; so are more than one row
// and no column, a batch of no curves.  model->measuredValues is then the
// first column, and the start point is one row (or column) shared by every
// curve, or one row per curve (*startPerCurve; n is then its column count;
// 0-by-n for no curves).  Input samples and sample times are one curve
// whatever the call: a matrix of either is refused, never read down its
// columns.
//
// Every value the fit reads must be finite: the start point (every value,
// each row of one per curve), the input samples up to the sample count and
// the sample times.  Measured values may be NaN (a NaN cost then: no fit,
// exitflag -1, or no part in it at weight 0), and frames are the frame
// kernel's to judge.
#ifndef CURVETOOLS_MODULES_CONVFIT_CONV_ARGUMENTS_H
#define CURVETOOLS_MODULES_CONVFIT_CONV_ARGUMENTS_H

#include <stdint.h>

#include "kernel/convolution/conv_model.h"
#include "host/host.h"

namespace curvetools {

// The measured values' shape: values per curve, and curves.  A vector (or
// an empty array with at most one row) is one curve, read as its longer
// side's values as convfit has always read it; a matrix is rows values for
// each of columns curves, and rows-by-0 (rows > 1) is no curves.  The call
// is a batch when curves != 1.
struct MeasuredShape {
  int32_t frames;  // measured values per curve (measuredCount)
  int32_t curves;
};

// Every data input must be a real, full double array: tested first, before
// any shape is read.
void CheckConvClasses(const mxArray *const inputs[6]);

// The shape of input 4.
MeasuredShape ReadMeasuredShape(const mxArray *measured);

void CheckConvArguments(const mxArray *const inputs[6], const MeasuredShape &shape, int32_t *n,
                        ConvModel *model, bool *startPerCurve);

}  // namespace curvetools

#endif

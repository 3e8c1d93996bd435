// areasum: area = areasum(x, y) integrates y, or each column of a matrix y,
// over x by the trapezoid rule (a 1-by-c row); area = areasum(x, y, weight)
// weights every sample first and integrates y or each row of y (a c-by-1
// column).
#include "modules/areasum/area_arguments.h"
#include "modules/areasum/area_errors.h"
#include "modules/areasum/area_usage.h"
#include "host/entry_guard.h"
#include "host/failure.h"
#include "host/host.h"
#include "host/result_matrix.h"
#include "kernel/trapezoid.h"

namespace curvetools {

static void AreasumEntry(int, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  if (inputCount != 2 && inputCount != 3) FailCall(PrintAreaUsage, kAreaArgumentCount);
  const mxArray *weightArray = inputCount == 3 ? inputs[2] : nullptr;
  int32_t n = 0, c = 0;
  CheckAreaArguments(inputs[0], inputs[1], weightArray, &n, &c);

  const double *x = mxGetPr(inputs[0]);
  const double *y = mxGetPr(inputs[1]);
  const double *weight = weightArray != nullptr ? mxGetPr(weightArray) : nullptr;

  if (c == 0) {
    outputs[0] = NewResultMatrix(1, 1, kAreaOutOfMemory);
    mxGetPr(outputs[0])[0] = 0.0;
    return;
  }
  // Never more values than Y holds, but memory may still be short.
  outputs[0] = NewResultMatrix(1, static_cast<size_t>(c), kAreaOutOfMemory);
  double *areas = mxGetPr(outputs[0]);

  if (weight == nullptr) {
    // Each column where it lies, nothing copied.
    TrapezoidColumns(n, c, x, y, areas);
    return;
  }

  // Weighted rows (or one weighted vector), a block of rows at a time: each
  // sample is weighted as it is read, so no scratch copy of a row is made.
  TrapezoidWeightedRows(n, c, x, weight, y, areas);
  mxSetM(outputs[0], static_cast<mwSize>(c));
  mxSetN(outputs[0], 1);
}

}  // namespace curvetools

void mexFunction(int outputCount, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  using namespace curvetools;
  RunGuarded(CURVETOOLS_MODULE, AreasumEntry, outputCount, outputs, inputCount, inputs);
}

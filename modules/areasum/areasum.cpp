// areasum: area = areasum(x, y) integrates y, or each column of a matrix y,
// over x by the trapezoid rule (a 1-by-c row); area = areasum(x, y, weight)
// weights every sample first and integrates y or each row of y (a c-by-1
// column).
#include <stddef.h>

#include "area_arguments.h"
#include "area_usage.h"
#include "entry_guard.h"
#include "host.h"
#include "trapezoid.h"

static void AreasumEntry(int, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  if (inputCount != 2 && inputCount != 3) {
    PrintAreaUsage();
    mexErrMsgTxt("Incorrect number of input arguments!");
  }
  const mxArray *weightArray = inputCount == 3 ? inputs[2] : nullptr;
  int32_t n = 0, c = 0;
  CheckAreaArguments(inputs[0], inputs[1], weightArray, &n, &c);

  const double *x = mxGetPr(inputs[0]);
  const double *y = mxGetPr(inputs[1]);
  const double *weight = weightArray != nullptr ? mxGetPr(weightArray) : nullptr;

  if (c == 0) {
    outputs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(outputs[0])[0] = 0.0;
    return;
  }
  outputs[0] = mxCreateDoubleMatrix(1, static_cast<mwSize>(c), mxREAL);
  double *areas = mxGetPr(outputs[0]);

  if (weight == nullptr) {
    for (int32_t k = 0; k < c; ++k) TrapezoidIntegral(n, x, y + static_cast<ptrdiff_t>(k) * n, &areas[k]);
    return;
  }

  double *scratch = static_cast<double *>(mxCalloc(static_cast<size_t>(n), sizeof(double)));
  if (scratch == nullptr) mexErrMsgTxt("Unable to allocate memory.");
  for (int32_t k = 0; k < c; ++k) {
    for (int32_t i = 0; i < n; ++i) scratch[i] = weight[i] * y[k + static_cast<ptrdiff_t>(i) * c];
    TrapezoidIntegral(n, x, scratch, &areas[k]);
  }
  mxSetM(outputs[0], static_cast<mwSize>(c));
  mxSetN(outputs[0], 1);
}

void mexFunction(int outputCount, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  RunGuarded(AreasumEntry, outputCount, outputs, inputCount, inputs);
}

// convfit: p = convfit(x0, input, times, measured, starts, lengths) fits
// p0, p1, p2 of the convolution model (conv_model.h) to the measured frame
// values with the downhill simplex, from the start point x0, and returns the
// best vertex as a 1-by-n row.
#include "conv_arguments.h"
#include "conv_model.h"
#include "conv_usage.h"
#include "entry_guard.h"
#include "host.h"
#include "lookup.h"
#include "simplex.h"

namespace {

// Fixed for every call: the data decide the scale of the cost, so the
// caller scales the data rather than the tolerances.
const int32_t kEvaluationCap = 600;
const double kCoordinateTolerance = 1.0;
const double kValueTolerance = 1.0;

void ConvfitEntry(int, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  Verbose = 0;
  // Worked out at run time: the processor's default quiet NaN.
  volatile double zero = 0.0;
  MissingValue = zero / zero;

  if (inputCount != 6) {
    PrintConvUsage();
    mexErrMsgTxt("Incorrect number of arguments.");
  }
  int32_t n = 0;
  ConvModel model;
  CheckConvArguments(inputs, &n, &model);
  const double *start = mxGetPr(inputs[0]);

  SimplexTable table = AllocRowTable(n + 1, n + 1);
  if (Verbose) mexPrintf("Getting the starting simplex.\n");
  MakeStartingSimplex(start, n, ConvModelCost, &model, table);
  if (Verbose) mexPrintf("Minimizing the simplex.\n");

  double *best = static_cast<double *>(mxCalloc(static_cast<size_t>(n), sizeof(double)));
  if (best == nullptr) mexErrMsgTxt("Out of memory!");
  double bestValue = 0.0;
  MinimizeSimplex(table, ConvModelCost, &model, n, kEvaluationCap, kCoordinateTolerance,
                  kValueTolerance, best, &bestValue);

  outputs[0] = mxCreateDoubleMatrix(1, static_cast<mwSize>(n), mxREAL);
  CopyVector(mxGetPr(outputs[0]), best, n);
}

}  // namespace

void mexFunction(int outputCount, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  RunGuarded(ConvfitEntry, outputCount, outputs, inputCount, inputs);
}

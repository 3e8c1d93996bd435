// simplexfit: x = simplexfit(F, X0, options, unused, P1, ..., P10) minimises
// the host function F (a name or a function handle) from the start point X0
// with the downhill simplex, calling F(x, P1, ..., P10) on 1-by-n rows, and
// returns the best point found as a 1-by-n row.
#include "entry_guard.h"
#include "fit_options.h"
#include "fit_usage.h"
#include "host.h"
#include "host_objective.h"
#include "simplex.h"

namespace {

const int kMinInputs = 2;
const int kMaxInputs = 14;

void SimplexfitEntry(int, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  TakeMessageBuffer();
  if (inputCount < kMinInputs || inputCount > kMaxInputs)
    FailWithUsage("Incorrect number of arguments.");
  if (!mxIsChar(inputs[0]) && !mxIsClass(inputs[0], "function_handle"))
    FailWithUsage("Argument 1 must be a function name or a function handle.");

  int32_t n = 0, evaluationCap = 0;
  double coordinateTolerance = 0, valueTolerance = 0;
  ReadOptions(inputs[1], inputCount >= 3 ? inputs[2] : nullptr, inputCount, &n, &evaluationCap,
              &coordinateTolerance, &valueTolerance);
  if (Verbose) {
    mexPrintf("Got the input arguments:\n");
    mexPrintf("   Number of vars: %d\n", n);
    mexPrintf("   Max. Iteration: %d\n", evaluationCap);
    mexPrintf("   Tolerance 1   : %lf\n", coordinateTolerance);
    mexPrintf("   Tolerance 2   : %lf\n", valueTolerance);
  }

  HostCall call;
  NameHostFunction(&call, inputs[0]);
  ListHostArguments(&call, inputs, inputCount, n);

  const double *start = mxGetPr(inputs[1]);
  SimplexTable table = AllocRowTable(n + 1, n + 1);
  if (Verbose) mexPrintf("Getting the starting simplex.\n");
  if (Verbose) mexPrintf("Creating a matrix for the function return.\n");
  call.result[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
  MakeStartingSimplex(start, n, HostObjective, &call, table);

  if (Verbose) mexPrintf("Minimizing the simplex.\n");
  double *best = static_cast<double *>(mxCalloc(static_cast<size_t>(n), sizeof(double)));
  if (best == nullptr && n > 0) mexErrMsgTxt("Out of memory!");
  double bestValue = 0;
  MinimizeSimplex(table, HostObjective, &call, n, evaluationCap, coordinateTolerance,
                  valueTolerance, best, &bestValue);

  outputs[0] = mxCreateDoubleMatrix(1, static_cast<mwSize>(n), mxREAL);
  CopyVector(mxGetPr(outputs[0]), best, n);
}

}  // namespace

void mexFunction(int outputCount, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  RunGuarded(SimplexfitEntry, outputCount, outputs, inputCount, inputs);
}

// simplexfit: [x, fval, exitflag, output] = simplexfit(F, X0, options,
// unused, P1, ..., P10) minimises the host function F (a name or a function
// handle) from the start point X0 with the downhill simplex, calling F(x,
// P1, ..., P10) on 1-by-n rows, and returns the best point found as a
// 1-by-n row, with its value, why the search ended and its counts when
// asked for (host/fit_outputs.h).
#include "host/call_block.h"
#include "host/entry_guard.h"
#include "host/failure.h"
#include "modules/simplexfit/fit_errors.h"
#include "modules/simplexfit/fit_options.h"
#include "host/fit_outputs.h"
#include "modules/simplexfit/fit_usage.h"
#include "host/host.h"
#include "modules/simplexfit/host_objective.h"
#include "kernel/simplex.h"

namespace curvetools {

namespace {

const int kMinInputs = 2;
const int kMaxInputs = 14;
const int kMaxOutputs = 4;

void SimplexfitEntry(int outputCount, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  if (inputCount < kMinInputs || inputCount > kMaxInputs) FailWithUsage(kFitArgumentCount);
  if (outputCount > kMaxOutputs) FailWithUsage(kFitOutputCount);
  if (!mxIsChar(inputs[0]) && !mxIsClass(inputs[0], "function_handle"))
    FailWithUsage(kFitNotFunction);

  // Everything below is this call's own: a nested simplexfit (the user's
  // function calling simplexfit) has its own options, trace and table.
  FitOptions options;
  ReadOptions(inputs[1], inputCount >= 3 ? inputs[2] : nullptr, inputCount, &options);
  const int32_t n = options.n;
  const bool trace = options.display == FitDisplayIter;
  if (trace) {
    mexPrintf("Got the input arguments:\n");
    mexPrintf("   Number of vars: %d\n", n);
    mexPrintf("   Max. Iteration: %d\n", options.settings.evaluationCap);
    mexPrintf("   Tolerance 1   : %lf\n", options.settings.coordinateTolerance);
    mexPrintf("   Tolerance 2   : %lf\n", options.settings.valueTolerance);
  }

  HostCall call;
  NameHostFunction(&call, inputs[0], trace);
  ListHostArguments(&call, inputs, inputCount, n, trace);
  call.funValCheck = options.funValCheck;

  // The engine's workspace and the best point in one block of the call's.
  int64_t engineDoubles = SimplexWorkspaceDoubles(n);
  double *workspace = static_cast<double *>(
      TakeCallBlock(static_cast<size_t>(engineDoubles + n), sizeof(double), kFitOutOfMemory));
  double *best = workspace + engineDoubles;

  if (trace) {
    mexPrintf("Getting the starting simplex.\n");
    mexPrintf("Creating a matrix for the function return.\n");
  }
  const SimplexObserver observer = {PrintFitTrace, nullptr};
  SimplexResult result;
  SimplexMinimize(mxGetPr(inputs[1]), n, HostObjective, &call, &options.settings, workspace,
                  trace ? &observer : nullptr, best, &result);

  ReturnFit(outputCount, outputs, best, n, result, options.settings, options.display,
            "the function", kFitOutOfMemory);
}

}  // namespace

}  // namespace curvetools

void mexFunction(int outputCount, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  using namespace curvetools;
  RunGuarded(CURVETOOLS_MODULE, SimplexfitEntry, outputCount, outputs, inputCount, inputs);
}

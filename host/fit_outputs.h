// The outputs a fitting module gives as fminsearch gives them:
// [x, fval, exitflag, output], each made only when asked for.
//   exitflag  1  the tolerances stopped the search
//             0  the evaluation cap (MaxFunEvals) or the iteration cap
//                (MaxIter) did
//            -1  no vertex's value was finite (NaN, Inf or -Inf at each):
//                no point was a minimum, and x and fval are NaN
//   output    a struct: iterations, funcCount, algorithm, message; a module
//             may add fields of its own (mxAddField).
// A stopped fit (SimplexExitStopped) has no outputs: the module ends the
// call with its error first.  Calling thread only (host operations).
#ifndef CURVETOOLS_HOST_FIT_OUTPUTS_H
#define CURVETOOLS_HOST_FIT_OUTPUTS_H

#include <stdio.h>

#include "host/failure.h"
#include "host/host.h"
#include "host/optimset.h"
#include "kernel/simplex.h"

namespace curvetools {

const char kFitAlgorithm[] = "Nelder-Mead simplex direct search";

inline double FitExitFlag(const SimplexResult &result) {
  switch (result.exit) {
    case SimplexExitConverged: return 1;
    case SimplexExitNoValue: return -1;
    default: return 0;
  }
}

// What ended the fit, in one sentence; `what` names the minimised value
// ("the function", "the cost").
inline void FitMessage(const SimplexResult &result, const SimplexSettings &settings,
                       const char *what, char buffer[], size_t size) {
  switch (result.exit) {
    case SimplexExitConverged:
      snprintf(buffer, size,
               "The tolerances stopped the search after %d iterations and %d evaluations: "
               "every vertex lies within TolX = %g of the best one in each coordinate and "
               "within TolFun = %g of its value.",
               result.iterations, result.evaluations, settings.coordinateTolerance,
               settings.valueTolerance);
      return;
    case SimplexExitNoValue:
      snprintf(buffer, size,
               "No minimum: %s was not finite (NaN or Inf) at any vertex of the simplex, so "
               "x and fval are NaN (%d evaluations).",
               what, result.evaluations);
      return;
    default:
      if (result.evaluations >= settings.evaluationCap) {
        snprintf(buffer, size,
                 "The cap stopped the search before the tolerances were met: %d evaluations "
                 "of %s reached MaxFunEvals = %d (%d iterations).",
                 result.evaluations, what, settings.evaluationCap, result.iterations);
      } else {
        snprintf(buffer, size,
                 "The cap stopped the search before the tolerances were met: %d iterations "
                 "reached MaxIter = %d (%d evaluations of %s).",
                 result.iterations, settings.iterationCap, result.evaluations, what);
      }
      return;
  }
}

// A SimplexObserver's print: the engine's trace goes to the host, on the
// calling thread.
inline void PrintFitTrace(const char *text, void *) { mexPrintf("%s", text); }

// Prints the message for Display 'final', and for 'notify' when the
// tolerances did not stop the search.
inline void PrintFitMessage(FitDisplay display, const SimplexResult &result, const char *message) {
  if (display == FitDisplayFinal || (display == FitDisplayNotify && result.exit != SimplexExitConverged))
    mexPrintf("%s\n", message);
}

// A new array of the call, or the module's out-of-memory error.
inline mxArray *CheckedArray(mxArray *array, const ModuleError &outOfMemory) {
  if (array == nullptr) FailCall(nullptr, outOfMemory);
  return array;
}

inline mxArray *FitScalar(double value, const ModuleError &outOfMemory) {
  mxArray *array = CheckedArray(mxCreateDoubleMatrix(1, 1, mxREAL), outOfMemory);
  mxGetPr(array)[0] = value;
  return array;
}

inline mxArray *FitText(const char *text, const ModuleError &outOfMemory) {
  return CheckedArray(mxCreateString(text), outOfMemory);
}

// Sets field `name` of a 1-by-1 struct, adding it when it is not there.
inline void SetFitField(mxArray *output, const char *name, mxArray *value,
                        const ModuleError &outOfMemory) {
  if (mxGetFieldNumber(output, name) < 0 && mxAddField(output, name) < 0)
    FailCall(nullptr, outOfMemory);
  mxSetField(output, 0, name, value);
}

// The output struct with its four fields.
inline mxArray *FitOutputStruct(const SimplexResult &result, const char *message,
                                const ModuleError &outOfMemory) {
  const char *names[] = {"iterations", "funcCount", "algorithm", "message"};
  mxArray *output = CheckedArray(mxCreateStructMatrix(1, 1, 4, names), outOfMemory);
  mxSetField(output, 0, "iterations", FitScalar(result.iterations, outOfMemory));
  mxSetField(output, 0, "funcCount", FitScalar(result.evaluations, outOfMemory));
  mxSetField(output, 0, "algorithm", FitText(kFitAlgorithm, outOfMemory));
  mxSetField(output, 0, "message", FitText(message, outOfMemory));
  return output;
}

// Fills output slots 1 to 3 (fval, exitflag, output) that the call asked
// for; the module adds its own fields to *output afterwards (null when not
// asked for).
inline void FitExtraOutputs(int outputCount, mxArray *outputs[], const SimplexResult &result,
                            const char *message, const ModuleError &outOfMemory) {
  if (outputCount >= 2) outputs[1] = FitScalar(result.bestValue, outOfMemory);
  if (outputCount >= 3) outputs[2] = FitScalar(FitExitFlag(result), outOfMemory);
  if (outputCount >= 4) outputs[3] = FitOutputStruct(result, message, outOfMemory);
}

// The simplex options both fitting modules take from an optimset struct
// (TolX, TolFun, MaxFunEvals, MaxIter, Display), over what *settings and
// *display already hold.  The counts must be whole numbers >= 1 or Inf
// (ReadOptionCount).
inline void ReadSimplexOptions(const mxArray *options, const OptimsetErrors &errors,
                               SimplexSettings *settings, FitDisplay *display) {
  double number;
  if (ReadOptionNumber(options, "TolX", errors, &number)) settings->coordinateTolerance = number;
  if (ReadOptionNumber(options, "TolFun", errors, &number)) settings->valueTolerance = number;
  int32_t count;
  if (ReadOptionCount(options, "MaxFunEvals", errors, &count)) settings->evaluationCap = count;
  if (ReadOptionCount(options, "MaxIter", errors, &count)) settings->iterationCap = count;
  ReadOptionDisplay(options, errors, display);
}

// The best point as a 1-by-n row in outputs[0], then the message (made
// only when something shows it: Display final or notify, or a fourth
// output; `what` names the minimised quantity in it) and slots 1 to 3.
inline void ReturnFit(int outputCount, mxArray *outputs[], const double best[], int32_t n,
                      const SimplexResult &result, const SimplexSettings &settings,
                      FitDisplay display, const char *what, const ModuleError &outOfMemory) {
  outputs[0] = CheckedArray(mxCreateDoubleMatrix(1, static_cast<mwSize>(n), mxREAL), outOfMemory);
  double *row = mxGetPr(outputs[0]);
  for (int32_t i = 0; i < n; ++i) row[i] = best[i];
  char message[512] = "";
  if (outputCount >= 4 || display == FitDisplayFinal || display == FitDisplayNotify) {
    FitMessage(result, settings, what, message, sizeof message);
    PrintFitMessage(display, result, message);
  }
  FitExtraOutputs(outputCount, outputs, result, message, outOfMemory);
}

}  // namespace curvetools

#endif

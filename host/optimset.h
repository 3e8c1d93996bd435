// Options structs as optimset makes them, for the fitting modules
// (simplexfit, convfit).  Octave's optimset gives a struct with only the
// fields that were set; MATLAB's gives every field it knows, most of them
// empty.  Both are taken: an empty field means the default, a field that
// optimset knows but the module does not use is ignored (as fminsearch
// does), and a field name that optimset itself does not know, nor the
// module, is refused with its name.  Names are matched without regard to
// case, as optimset and optimget match them.
//
// The names: Octave 7's optimset output at run time (fieldnames (optimset
// ())), and the field names MATLAB's optimset documents, its Optimization
// Toolbox's included.  Calling thread only (host operations).
#ifndef CURVETOOLS_HOST_OPTIMSET_H
#define CURVETOOLS_HOST_OPTIMSET_H

#include <ctype.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "host/failure.h"
#include "parallel/batch/fit_rules.h"
#include "host/host.h"
#include "host/text_argument.h"

namespace curvetools {

// The errors a module raises about its options struct: identifiers from
// its error table; messages with %s where the field's name goes.
struct OptimsetErrors {
  UsagePrinter usage;
  ModuleError notStruct;     // not a 1-by-1 struct (fixed message)
  ModuleError unknownField;  // message: one %s, the field name
  ModuleError badValue;      // message: two %s, the field name and what it must be
};

// Every field name optimset knows, on either host.
inline const char *const *OptimsetFieldNames() {
  static const char *const names[] = {
      // Octave 7 (fieldnames (optimset ())).
      "AutoScaling", "ComplexEqn", "Display", "FinDiffType", "FunValCheck", "GradObj", "Jacobian",
      "MaxFunEvals", "MaxIter", "OutputFcn", "TolFun", "TolX", "TypicalX", "Updating",
      // MATLAB's optimset, with the Optimization Toolbox's names.
      "ActiveConstrTol", "Algorithm", "AlwaysHonorConstraints", "BranchStrategy",
      "DerivativeCheck", "Diagnostics", "DiffMaxChange", "DiffMinChange", "FinDiffRelStep",
      "GoalsExactAchieve", "GradConstr", "HessFcn", "Hessian", "HessMult", "HessPattern",
      "HessUpdate", "InitBarrierParam", "InitialHessMatrix", "InitialHessType",
      "InitTrustRegionRadius", "JacobMult", "JacobPattern", "LargeScale", "LevenbergMarquardt",
      "LineSearchType", "MaxNodes", "MaxPCGIter", "MaxProjCGIter", "MaxRLPIter", "MaxSQPIter",
      "MaxTime", "MeritFunction", "MinAbsMax", "NodeDisplayInterval", "NodeSearchStrategy",
      "NonlEqnAlgorithm", "NoStopIfFlatInfeas", "ObjectiveLimit", "PhaseOneTotalScaling",
      "PlotFcns", "PrecondBandWidth", "Preconditioner", "RelLineSrchBnd",
      "RelLineSrchBndDuration", "ScaleProblem", "Simplex", "SubproblemAlgorithm", "TolCon",
      "TolConSQP", "TolGradCon", "TolPCG", "TolProjCG", "TolProjCGAbs", "TolRLPFun",
      "TolXInteger", "UseParallel", nullptr};
  return names;
}

inline bool NameInList(const char *name, const char *const list[]) {
  for (int i = 0; list != nullptr && list[i] != nullptr; ++i) {
    if (SameWord(name, list[i])) return true;
  }
  return false;
}

// Ends the call with a message made from one of the module's templates.
[[noreturn]] inline void FailOption(const OptimsetErrors &errors, const ModuleError &error,
                                    const char *name, const char *what = "") {
  char text[512];
  snprintf(text, sizeof text, error.message, name, what);
  FailCallWithText(errors.usage, error.identifier, text);
}

// Tests that options is a 1-by-1 struct whose every field is an optimset
// name or one of the module's own (extra, null-terminated; may be null).
inline void CheckOptimsetStruct(const mxArray *options, const char *const extra[],
                                const OptimsetErrors &errors) {
  if (!mxIsStruct(options) || mxGetNumberOfElements(options) != 1)
    FailCall(errors.usage, errors.notStruct);
  const int count = mxGetNumberOfFields(options);
  for (int i = 0; i < count; ++i) {
    const char *name = mxGetFieldNameByNumber(options, i);
    if (name == nullptr) FailCall(errors.usage, errors.notStruct);
    if (!NameInList(name, OptimsetFieldNames()) && !NameInList(name, extra))
      FailOption(errors, errors.unknownField, name);
  }
}

// The value of the field called name (any case), or null when the struct
// has no such field or it is empty: the default then.
inline const mxArray *OptimsetField(const mxArray *options, const char *name) {
  const int count = mxGetNumberOfFields(options);
  for (int i = 0; i < count; ++i) {
    const char *field = mxGetFieldNameByNumber(options, i);
    if (field == nullptr || !SameWord(field, name)) continue;
    const mxArray *value = mxGetFieldByNumber(options, 0, i);
    if (value == nullptr || mxIsEmpty(value)) return nullptr;
    return value;
  }
  return nullptr;
}

// A real, full scalar of any numeric class.
inline bool IsRealNumericScalar(const mxArray *value) {
  return mxIsNumeric(value) && !mxIsComplex(value) && !mxIsSparse(value) &&
         mxGetNumberOfElements(value) == 1;
}

// A number option: false (the default) when absent, empty or NaN;
// otherwise *number.  Anything but a real numeric scalar is refused.
inline bool ReadOptionNumber(const mxArray *options, const char *name,
                             const OptimsetErrors &errors, double *number) {
  const mxArray *value = OptimsetField(options, name);
  if (value == nullptr) return false;
  if (!IsRealNumericScalar(value)) FailOption(errors, errors.badValue, name, "a real number");
  double v = mxGetScalar(value);
  if (isnan(v)) return false;
  *number = v;
  return true;
}

// The text of a 1-by-L char field, lower-cased into buffer (size bytes);
// false when it is not such a text or does not fit.
inline bool ReadOptionText(const mxArray *value, char buffer[], size_t size) {
  if (!mxIsChar(value) || mxGetNumberOfDimensions(value) != 2 || mxGetM(value) != 1) return false;
  const size_t length = mxGetN(value);
  if (length + 1 > size) return false;
  if (mxGetString(value, buffer, length + 1) != 0) return false;
  for (size_t i = 0; i < length; ++i)
    buffer[i] = static_cast<char>(tolower(static_cast<unsigned char>(buffer[i])));
  return true;
}

// True when v is a count: the engine's rule (parallel/batch/fit_rules.h),
// a whole number >= 1 or +Inf; NaN, 0, negative and fractional values are
// refused.
inline bool IsOptionCount(double v) { return FitCheckCount(v) == FitRuleGood; }

// A count option (MaxFunEvals, MaxIter): false (the default) when absent,
// empty or MATLAB's default text "200*numberOfVariables" (any case);
// otherwise the count (IsOptionCount), at most the largest signed 32-bit
// value (Inf is the largest count).  Anything else is refused with the
// option's name.
inline bool ReadOptionCount(const mxArray *options, const char *name,
                            const OptimsetErrors &errors, int32_t *count) {
  const mxArray *value = OptimsetField(options, name);
  if (value == nullptr) return false;
  if (mxIsChar(value)) {
    char text[64];
    char squeezed[64];
    size_t k = 0;
    if (ReadOptionText(value, text, sizeof text)) {
      for (size_t i = 0; text[i] != '\0'; ++i)
        if (text[i] != ' ') squeezed[k++] = text[i];
      squeezed[k] = '\0';
      if (strcmp(squeezed, "200*numberofvariables") == 0) return false;
    }
    FailOption(errors, errors.badValue, name, "a count or \"200*numberOfVariables\"");
  }
  if (!IsRealNumericScalar(value)) FailOption(errors, errors.badValue, name, "a real number");
  const double v = mxGetScalar(value);
  if (!IsOptionCount(v)) FailOption(errors, errors.badValue, name, FitRuleText(FitRuleBadCount));
  *count = FitCountValue(v);
  return true;
}

// What a fit prints besides its result.
enum FitDisplay {
  FitDisplayOff,     // nothing ('off', 'none')
  FitDisplayNotify,  // the message, when the fit did not converge
  FitDisplayFinal,   // the message
  FitDisplayIter,    // the trace of every step
};

// Display: 'off' or 'none', 'notify', 'final', 'iter' (any case; MATLAB's
// '-detailed' forms as their plain ones); false when absent or empty.
inline bool ReadOptionDisplay(const mxArray *options, const OptimsetErrors &errors,
                              FitDisplay *display) {
  const mxArray *value = OptimsetField(options, "Display");
  if (value == nullptr) return false;
  char text[32];
  if (ReadOptionText(value, text, sizeof text)) {
    char *dash = strstr(text, "-detailed");
    if (dash != nullptr && dash[9] == '\0') *dash = '\0';
    if (strcmp(text, "off") == 0 || strcmp(text, "none") == 0) {
      *display = FitDisplayOff;
      return true;
    }
    if (strcmp(text, "notify") == 0) {
      *display = FitDisplayNotify;
      return true;
    }
    if (strcmp(text, "final") == 0) {
      *display = FitDisplayFinal;
      return true;
    }
    if (strcmp(text, "iter") == 0) {
      *display = FitDisplayIter;
      return true;
    }
  }
  FailOption(errors, errors.badValue, "Display", "'off', 'none', 'notify', 'final' or 'iter'");
}

// An 'on'/'off' option (FunValCheck); false when absent or empty.
inline bool ReadOptionSwitch(const mxArray *options, const char *name,
                             const OptimsetErrors &errors, bool *on) {
  const mxArray *value = OptimsetField(options, name);
  if (value == nullptr) return false;
  char text[8];
  if (ReadOptionText(value, text, sizeof text)) {
    if (strcmp(text, "on") == 0) {
      *on = true;
      return true;
    }
    if (strcmp(text, "off") == 0) {
      *on = false;
      return true;
    }
  }
  FailOption(errors, errors.badValue, name, "'on' or 'off'");
}

}  // namespace curvetools

#endif

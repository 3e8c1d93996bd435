// The rules of a batch fit's options, one function per option, each in one
// place for every front-end (the convfit module, voxelfit, and any to
// come): each returns a FitRule, and FitRuleText gives the one wording of
// what the rule wants, which every front-end puts after the option's name
// ("Option 'TolX' must be <text>." in a host module, "voxelfit: --tolx:
// must be <text>, not "<value>"" on a command line).
//
// The values come in as doubles, as a host gives them (a front-end that
// reads text converts it with strtod first, "inf" and "nan" included);
// nothing is kept, and any thread may call these.
#ifndef CURVETOOLS_PARALLEL_BATCH_FIT_RULES_H
#define CURVETOOLS_PARALLEL_BATCH_FIT_RULES_H

#include <stdint.h>

#include "kernel/convolution/conv_fit.h"

namespace curvetools {

enum FitRule : int32_t {
  FitRuleGood = 0,
  FitRuleDefault = 1,       // good, and means the default (a NaN tolerance)
  FitRuleBadTolerance = 2,  // TolX, TolFun: negative, or not a number
  FitRuleBadCount = 3,      // MaxFunEvals, MaxIter: 0, negative, fractional, NaN
  FitRuleBadThreads = 4,    // 0, fractional, NaN, Inf, or above FitMaxThreads
  FitRuleBadConvolution = 5,  // not 'direct' nor 'recursive'
  FitRuleBadWeights = 6,      // a weight negative or not finite
  FitRuleNotEquallySpaced = 7,  // the recursive convolution on uneven times
  FitRuleBadCounts = 8,         // the model's counts (ConvCheckCounts) or n
  FitRuleBadStrides = 9,        // a curve source or a result layout that cannot be
  FitRuleBadSimd = 10,          // CURVETOOLS_SIMD: no path's name, or a path this processor lacks
  FitRuleBadLanes = 11,         // CURVETOOLS_LANES: not a lane count of the path
};

// The most threads a batch may be asked for (parallel/thread_count.h's
// MaxThreads): more is refused, never cut down without a word.
extern const int32_t FitMaxThreads;

// A tolerance (TolX, TolFun): a number >= 0 (Inf: always met), or NaN for
// the default, as an optimset struct's NaN is.
enum FitRule FitCheckTolerance(double value);

// A count (MaxFunEvals, MaxIter): a whole number >= 1, or +Inf for no cap.
enum FitRule FitCheckCount(double value);
// A good count as the engine's cap: Inf and anything past 2^31 - 1 give
// INT32_MAX.
int32_t FitCountValue(double value);

// A thread count asked for: a whole number from 1 to FitMaxThreads.
enum FitRule FitCheckThreads(double value);

// A convolution form's name, "direct" or "recursive" (exact, lower case:
// a host module lower-cases its text first); *form receives it.
enum FitRule FitCheckConvolution(const char *name, enum ConvConvolution *form);

// What the rule wants, as the phrase after "must be" (for FitRuleGood and
// FitRuleDefault: "").
const char *FitRuleText(enum FitRule rule);

}  // namespace curvetools

#endif

// The option rules and their one wording.
#include "parallel/batch/fit_rules.h"

#include <math.h>
#include <string.h>

#include "parallel/thread_count.h"

namespace curvetools {

const int32_t FitMaxThreads = MaxThreads;
// FitRuleText states the limit in words.
static_assert(MaxThreads == 1024, "FitRuleText(FitRuleBadThreads) names 1024");

FitRule FitCheckTolerance(double value) {
  // NaN has to be caught first: it fails value >= 0 and would be refused instead of meaning the
  // default.
  if (isnan(value)) return FitRuleDefault;
  return value >= 0 ? FitRuleGood : FitRuleBadTolerance;
}

FitRule FitCheckCount(double value) {
  // NaN, 0, negative and fractional values are refused: a cap of nothing,
  // or a typing slip.
  return value >= 1 && (isinf(value) || value == floor(value)) ? FitRuleGood : FitRuleBadCount;
}

// The bound is tested before the cast because converting a double beyond int32_t's range is
// undefined. Inf and 3e9 both give INT32_MAX, and 500.0 gives 500. The value must have passed
// FitCheckCount, since a NaN would fall through to the cast.
int32_t FitCountValue(double value) {
  return value >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(value);
}

FitRule FitCheckThreads(double value) {
  // NaN fails the first comparison and Inf the second, so neither needs a test of its own. 1024
  // passes, 1025 and 2.5 do not.
  return value >= 1 && value <= FitMaxThreads && value == floor(value) ? FitRuleGood
                                                                         : FitRuleBadThreads;
}

// *form is written only on a match, so after FitRuleBadConvolution it still holds what the caller
// put there.
FitRule FitCheckConvolution(const char *name, ConvConvolution *form) {
  if (strcmp(name, "direct") == 0) {
    *form = ConvConvolutionDirect;
    return FitRuleGood;
  }
  if (strcmp(name, "recursive") == 0) {
    *form = ConvConvolutionRecursive;
    return FitRuleGood;
  }
  return FitRuleBadConvolution;
}

// The texts are string literals: they last for the whole run and the caller must not free them. A
// new rule needs its case here, or it gets the empty text that also stands for a good value.
const char *FitRuleText(FitRule rule) {
  switch (rule) {
    case FitRuleGood:
    case FitRuleDefault: return "";
    case FitRuleBadTolerance: return "a number >= 0 (NaN: the default)";
    case FitRuleBadCount: return "a whole number >= 1, or Inf for no cap";
    case FitRuleBadThreads: return "a whole number from 1 to 1024";
    case FitRuleBadConvolution: return "'direct' or 'recursive'";
    case FitRuleBadWeights: return "finite and non-negative, one weight for each measured value";
    case FitRuleNotEquallySpaced:
      return "equally spaced sample times (to 1e-9 relative) for the recursive convolution";
    case FitRuleBadCounts:
      return "at least three parameters, two sample times, one input sample for each sample "
             "time, one frame length for each frame start and no more measured values than "
             "frames";
    case FitRuleBadStrides: return "a curve source and result layout within their arrays";
    case FitRuleBadSimd:
      return "'scalar', 'plain', 'sse2', 'avx2' or 'avx512', a path this processor has (unset: "
             "the widest)";
    case FitRuleBadLanes:
      return "a whole number from 1 to the lane count of the path (unset: the largest; 1 for "
             "'scalar')";
  }
  // Only a value outside the cases above gets here.
  return "";
}

}  // namespace curvetools

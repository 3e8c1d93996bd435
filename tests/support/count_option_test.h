// The rule every fitting module keeps for its count options (MaxFunEvals,
// MaxIter): a whole number >= 1, or Inf for no cap; anything else refused
// by name.  The cases the modules share, and the checks of a table of
// them on a built module.  Test main thread only.
#ifndef CURVETOOLS_TESTS_SUPPORT_COUNT_OPTION_TEST_H
#define CURVETOOLS_TESTS_SUPPORT_COUNT_OPTION_TEST_H

#include <gtest/gtest.h>
#include <strings.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/module_test.h"

namespace countoption {

struct CountCase {
  const char *option;  // as the options struct spells it
  std::function<ehost::Array()> value;
};

// The call's inputs with options (a struct) as its options argument.
using InputsWith = std::function<std::vector<ehost::Array>(ehost::Array options)>;

// Values that are no count: below 1, a fraction, NaN, -Inf; for both options.
inline std::vector<CountCase> NotCounts() {
  using moduletest::names::kInf;
  using moduletest::names::kNaN;
  using moduletest::names::Scalar;
  return {
      {"MaxFunEvals", [] { return Scalar(-5); }},  {"MaxFunEvals", [] { return Scalar(0); }},
      {"MaxFunEvals", [] { return Scalar(2.5); }}, {"MaxFunEvals", [] { return Scalar(kNaN); }},
      {"MaxFunEvals", [] { return Scalar(-kInf); }}, {"MaxIter", [] { return Scalar(-5); }},
      {"MaxIter", [] { return Scalar(0); }},       {"MaxIter", [] { return Scalar(2.5); }},
      {"MaxIter", [] { return Scalar(kNaN); }},
  };
}

// The option as a message names it: optimset's spelling, whatever the case.
inline std::string Named(const char *option) {
  for (const char *name : {"MaxFunEvals", "MaxIter"})
    if (strcasecmp(option, name) == 0) return name;
  return option;
}

// Each case refused by name with curvetools:<module>:badOption after
// exactly usage.
inline void ExpectRefused(const std::string &module, const InputsWith &with, const std::vector<CountCase> &cases,
                          const std::string &usage) {
  for (const CountCase &c : cases) {
    ehost::CallResult result = moduletest::CallBuilt(module, with(ehost::Struct({{c.option, c.value()}})));
    EXPECT_FALSE(result.ok) << c.option;
    EXPECT_EQ(result.errorId, "curvetools:" + module + ":badOption") << c.option;
    EXPECT_EQ(result.error, "Option '" + Named(c.option) + "' must be a whole number >= 1, or Inf for no cap.")
        << c.option;
    EXPECT_EQ(result.printed, usage) << c.option;
  }
}

// Each case taken: the first output is the one of the call without
// options.  Use inside ASSERT_NO_FATAL_FAILURE.
inline void ExpectAsWithout(const std::string &module, const InputsWith &with,
                            const std::vector<ehost::Array> &without, const std::vector<CountCase> &cases) {
  ehost::CallResult plain = moduletest::CallBuilt(module, without);
  ASSERT_TRUE(plain.ok) << plain.error;
  for (const CountCase &c : cases) {
    ehost::CallResult result = moduletest::CallBuilt(module, with(ehost::Struct({{c.option, c.value()}})));
    ASSERT_TRUE(result.ok) << c.option << ": " << result.error;
    EXPECT_EQ(ehost::Values(result.out.get()), ehost::Values(plain.out.get())) << c.option;
  }
}

}  // namespace countoption

#endif

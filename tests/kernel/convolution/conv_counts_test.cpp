// The counts' rules in the order they are tested, each fault with its own
// text.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kernel/convolution/conv_fit.h"

using namespace curvetools;

namespace {

TEST(ConvCheckCounts, EachRuleInTurnWithItsText) {
  struct Case {
    int32_t points, inputSamples, samples, measured, frames, lengths;
    ConvCountFault fault;
  };
  const Case table[] = {
      {3, 5, 5, 4, 4, 4, ConvCountsGood},
      {2, 1, 1, 9, 4, 3, ConvTooFewParameters},  // every rule broken: the first wins
      {3, 1, 1, 9, 4, 3, ConvTooFewSamples},
      {3, 4, 5, 9, 4, 3, ConvInputTooShort},
      {3, 5, 5, 9, 4, 3, ConvLengthsTooShort},
      {3, 5, 5, 9, 4, 4, ConvTooManyMeasured},
  };
  std::set<std::string> texts;
  for (const Case &c : table) {
    EXPECT_EQ(ConvCheckCounts(c.points, c.inputSamples, c.samples, c.measured, c.frames, c.lengths), c.fault)
        << ConvCountFaultText(c.fault);
    EXPECT_TRUE(texts.insert(ConvCountFaultText(c.fault)).second) << ConvCountFaultText(c.fault);
  }
}

}  // namespace

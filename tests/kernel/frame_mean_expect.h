// The check of one frame mean against a table's expected value, for the
// frame tests: the value is a number (its bits), kAnyNaN (a NaN other than
// the missing mark) or kMissing (the missing mark itself).  Test threads
// only, through GoogleTest's EXPECT.
#ifndef CURVETOOLS_TESTS_KERNEL_FRAME_MEAN_EXPECT_H
#define CURVETOOLS_TESTS_KERNEL_FRAME_MEAN_EXPECT_H

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/bits.h"

namespace framemean {

const double kAnyNaN = testbits::kNaN;
// No frame of the tables has this mean: it stands for the missing mark.
const double kMissing = -12345.678;

// got, with missing the mark the frame routines were given; what names the case.
inline void ExpectMean(double got, double expected, double missing, const std::string &what) {
  using testbits::SameBits;
  if (expected == kMissing)
    EXPECT_TRUE(SameBits(got, missing)) << what << ": " << got << ", not the missing mark";
  else if (std::isnan(expected))
    EXPECT_TRUE(std::isnan(got) && !SameBits(got, missing)) << what << ": " << got;
  else
    EXPECT_TRUE(SameBits(got, expected)) << what << ": " << got << " vs " << expected;
}

}  // namespace framemean

#endif

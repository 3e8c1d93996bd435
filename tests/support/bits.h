// Bit-level comparisons for tests of results that must be exact.
#ifndef CURVETOOLS_TESTS_SUPPORT_BITS_H
#define CURVETOOLS_TESTS_SUPPORT_BITS_H

#include <cstdint>
#include <cstring>
#include <limits>

namespace testbits {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Equal to the last bit: a NaN's payload and the sign of a zero count too.
inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A NaN whose payload no arithmetic produces, so that a result can be told
// to be MissingValue itself rather than some computed NaN.
inline double MarkedNaN() {
  uint64_t bits = 0x7FF8000000002385ull;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace testbits

#endif

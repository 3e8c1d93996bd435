// Reading a fuzz target's input bytes as a stream of choices.
//
// Every Take* reads the next bytes of the input; past its end each read
// gives 0, so any input, the empty one included, decodes to something.
// Counts are bounded by the caller, so no input asks for more than a small
// amount of memory or time.  Doubles come mostly from a table of edge values
// (zeros, NaN, infinities, huge, denormal), then small exact ones, then any
// bit pattern.
#ifndef CURVETOOLS_TESTS_SUPPORT_FUZZ_INPUT_H
#define CURVETOOLS_TESTS_SUPPORT_FUZZ_INPUT_H

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

struct FuzzInput {
  const uint8_t *data;
  size_t size;
  size_t at;
};

inline FuzzInput MakeFuzzInput(const uint8_t *data, size_t size) { return {data, size, 0}; }

inline bool FuzzInputLeft(const FuzzInput *in) { return in->at < in->size; }

inline uint8_t TakeByte(FuzzInput *in) { return in->at < in->size ? in->data[in->at++] : 0; }

// 0 .. limit, inclusive; one byte for a limit below 256, two otherwise.
inline int32_t TakeCount(FuzzInput *in, int32_t limit) {
  if (limit <= 0) return 0;
  uint32_t raw = TakeByte(in);
  if (limit > 255) raw = raw << 8 | TakeByte(in);
  return static_cast<int32_t>(raw % (static_cast<uint32_t>(limit) + 1));
}

// A count that is small most of the time: 0 .. 4 in three cases of four,
// 0 .. limit otherwise.
inline int32_t TakeSize(FuzzInput *in, int32_t limit) {
  uint8_t kind = TakeByte(in);
  if ((kind & 3) != 3) return TakeCount(in, limit < 4 ? limit : 4);
  return TakeCount(in, limit);
}

inline double EdgeValue(uint8_t index) {
  const double kEdges[] = {
      0.0,
      -0.0,
      1.0,
      -1.0,
      0.5,
      2.0,
      std::numeric_limits<double>::quiet_NaN(),
      -std::numeric_limits<double>::quiet_NaN(),
      std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(),
      DBL_MAX,
      -DBL_MAX,
      DBL_MIN,
      std::numeric_limits<double>::denorm_min(),
      -std::numeric_limits<double>::denorm_min(),
      1e308,
      -1e300,
      1e-310,
      2147483648.0,
      -2147483649.0,
      4294967296.0,
      1e20,
  };
  return kEdges[index % (sizeof kEdges / sizeof kEdges[0])];
}

inline double TakeDouble(FuzzInput *in) {
  uint8_t kind = TakeByte(in);
  if (kind < 64) return EdgeValue(kind);
  if (kind < 192) return static_cast<int8_t>(TakeByte(in)) * 0.25;  // exact, -32 .. 31.75
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = bits << 8 | TakeByte(in);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

#endif

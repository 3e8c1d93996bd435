// The kernel's curve routines on curves decoded from the input, every array
// an exactly-sized heap copy so that a read past its end is caught.
//
// Any curve (any order, any values): the column and weighted-row forms of
// the trapezoid rule give each curve the bits of TrapezoidIntegral, and the
// lookup and frame routines read only within their arrays.  Ascending
// abscissae (exact steps of 1/8, ties allowed): the lookup gives the same
// bits from any hint; frame means from IntAllFrames are those of
// IntOneFrame with a shared cursor; a lookup strictly inside the range lies
// between its two neighbours' values (bounded values, so that no slope
// overflows); and for a constant curve c the area is c times the span and
// the mean of every frame that overlaps the curve is c, both within the
// rounding of their sums (frames in ascending order of start).
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <limits>
#include <vector>

#include "kernel/frames.h"
#include "tests/support/fuzz_input.h"
#include "kernel/lookup.h"
#include "kernel/trapezoid.h"

using namespace curvetools;

namespace {

const double kMissing = std::numeric_limits<double>::quiet_NaN();

[[noreturn]] void Broken(const char *what) {
  std::fprintf(stderr, "kernel invariant broken: %s\n", what);
  std::abort();
}

// Equal to the last bit, or both NaN: which operand's NaN an addition
// passes on is the compiler's choice (it may swap the operands), so a NaN's
// sign and payload are not part of a result.
bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// An exactly-sized heap copy (a real allocation even when empty).
std::unique_ptr<double[]> Exact(const std::vector<double> &values) {
  std::unique_ptr<double[]> copy(new double[values.size()]);
  if (!values.empty()) std::memcpy(copy.get(), values.data(), values.size() * sizeof(double));
  return copy;
}

std::vector<double> TakeValues(FuzzInput *in, int32_t count) {
  std::vector<double> values(static_cast<size_t>(count));
  for (double &value : values) value = TakeDouble(in);
  return values;
}

// Non-decreasing abscissae in exact steps of 1/8, so that every difference
// of two of them is exact.
std::vector<double> TakeAscending(FuzzInput *in, int32_t count) {
  std::vector<double> x(static_cast<size_t>(count));
  double at = static_cast<int8_t>(TakeByte(in)) * 4.0;
  for (double &value : x) {
    value = at;
    uint8_t step = TakeByte(in);
    at = at + (step % 4 == 0 ? 0.0 : (step >> 2) * 0.125 + 0.125);
  }
  return x;
}

void CheckTrapezoidForms(FuzzInput *in, int32_t n, const double *x) {
  int32_t c = TakeSize(in, 9);
  if (TakeByte(in) == 255) c = 1020 + TakeCount(in, 10);  // past a block of rows
  std::vector<double> ys = TakeValues(in, n * c);
  std::vector<double> weights = TakeValues(in, n);
  auto y = Exact(ys);
  auto weight = Exact(weights);
  auto areas = Exact(std::vector<double>(static_cast<size_t>(c)));
  TrapezoidColumns(n, c, x, y.get(), areas.get());
  for (int32_t k = 0; k < c; ++k) {
    double alone = 0;
    TrapezoidIntegral(n, x, y.get() + static_cast<ptrdiff_t>(k) * n, &alone);
    if (!SameBits(alone, areas[k])) Broken("a column's area differs from its own");
  }
  TrapezoidWeightedRows(n, c, x, weight.get(), y.get(), areas.get());
  for (int32_t k = 0; k < c; ++k) {
    std::vector<double> row(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) row[i] = weight[i] * y[k + static_cast<ptrdiff_t>(i) * c];
    auto weighted = Exact(row);
    double alone = 0;
    TrapezoidIntegral(n, x, weighted.get(), &alone);
    if (!SameBits(alone, areas[k])) Broken("a weighted row's area differs from its own");
  }
}

// Frames from the input; returns the means IntAllFrames gives and checks
// them against IntOneFrame with one cursor when the abscissae ascend.
std::vector<double> CheckFrames(FuzzInput *in, int32_t n, const double *x, const double *y,
                                bool ascending, std::vector<double> *startList,
                                std::vector<double> *lengthList) {
  int32_t frames = TakeSize(in, 300);
  std::vector<double> starts(static_cast<size_t>(frames)), lengths(static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i) {
    uint8_t kind = TakeByte(in);
    if (kind < 128 && n > 0) {
      // Near the curve: x[0] - 8 .. x[0] + 24 by 1/8, of length 0 .. 32.
      starts[i] = x[0] - 8 + TakeByte(in) * 0.125;
      lengths[i] = TakeByte(in) * 0.125;
    } else {
      starts[i] = TakeDouble(in);
      lengths[i] = TakeDouble(in);
    }
  }
  auto start = Exact(starts);
  auto length = Exact(lengths);
  auto means = Exact(std::vector<double>(static_cast<size_t>(frames)));
  IntAllFrames(n, x, y, frames, start.get(), length.get(), kMissing, means.get());
  if (ascending && n >= 1) {
    int32_t cursor = 0;
    for (int32_t i = 0; i < frames; ++i) {
      double one = 0;
      IntOneFrame(x, y, n, &cursor, start[i], start[i] + length[i], kMissing, &one);
      if (!SameBits(one, means[i])) Broken("IntAllFrames and IntOneFrame disagree");
    }
  }
  *startList = starts;
  *lengthList = lengths;
  return std::vector<double>(means.get(), means.get() + frames);
}

void CheckLookups(FuzzInput *in, int32_t n, const double *x, const double *y, bool ascending,
                  bool bounded) {
  int32_t count = TakeSize(in, 40);
  std::vector<double> queries(static_cast<size_t>(count));
  for (double &q : queries) {
    uint8_t kind = TakeByte(in);
    q = kind < 160 && n > 0 ? x[0] - 1 + TakeByte(in) * 0.0625 : TakeDouble(in);
  }
  auto query = Exact(queries);
  auto out = Exact(std::vector<double>(static_cast<size_t>(count)));
  LinearLookup(x, y, query.get(), out.get(), n, count, kMissing);
  if (!ascending) return;
  for (int32_t i = 0; i < count; ++i) {
    int32_t hint = TakeCount(in, 50) - 5;
    double again = LookupFromHint(x, y, n, query[i], &hint, kMissing);
    if (!SameBits(again, out[i])) Broken("a lookup depends on its hint");
    double q = query[i];
    if (!bounded || n < 2 || !(q > x[0] && q < x[n - 1])) continue;
    int32_t j = 0;  // x[j] < q <= x[j+1]
    while (!(x[j + 1] >= q)) ++j;
    double lo = std::fmin(y[j], y[j + 1]), hi = std::fmax(y[j], y[j + 1]);
    // A slope below DBL_MIN is rounded to a fixed step (half of
    // DBL_TRUE_MIN at most), which the distance from x[j] multiplies.
    double slack = 4 * DBL_EPSILON * (std::fabs(y[j]) + std::fabs(y[j + 1])) +
                   2 * DBL_TRUE_MIN * (1 + (x[j + 1] - x[j]));
    if (!(out[i] >= lo - slack && out[i] <= hi + slack))
      Broken("a lookup inside the range is not between its neighbours");
  }
}

void CheckConstantCurve(FuzzInput *in, int32_t n, const double *x) {
  double c = TakeDouble(in);
  double size = std::fabs(c);
  if (!std::isfinite(c) || size > 1e300 || (c != 0 && size < 1e-290)) return;
  auto y = Exact(std::vector<double>(static_cast<size_t>(n), c));
  double area = 0;
  TrapezoidIntegral(n, x, y.get(), &area);
  double span = n > 0 ? x[n - 1] - x[0] : 0;
  double expected = c * span;
  if (std::fabs(area - expected) > (n + 1) * DBL_EPSILON * std::fabs(expected))
    Broken("the area of a constant curve is not c times its span");

  std::vector<double> starts, lengths;
  std::vector<double> means = CheckFrames(in, n, x, y.get(), true, &starts, &lengths);
  // A frame that starts before an earlier one does not see the samples
  // already passed (frames must come in ascending order of start): only
  // frames at or after every earlier start are checked.
  double latest = -HUGE_VAL;
  for (size_t i = 0; i < means.size(); ++i) {
    bool inOrder = starts[i] >= latest;
    if (starts[i] > latest) latest = starts[i];
    double stop = starts[i] + lengths[i];
    if (!inOrder || !std::isfinite(starts[i]) || !std::isfinite(stop) || n < 1) continue;
    double from = std::fmax(starts[i], x[0]), to = std::fmin(stop, x[n - 1]);
    if (!(to > from)) continue;
    // With x[0] = x[1] the value at x[0] is 0/0 (the lookup's zero-width
    // first segment), so a frame starting there loses its start.
    if (n >= 2 && x[0] == x[1] && starts[i] == x[0]) continue;
    // Every sample term and the width carry one rounding each, the ends two.
    // A product that falls below DBL_MIN rounds to a fixed step instead
    // (half of DBL_TRUE_MIN at most), which the division by a narrow frame
    // magnifies.
    double width = std::fmin(to - from, lengths[i]);
    double slack = (n + 4) * DBL_EPSILON * size + (n + 4) * DBL_TRUE_MIN / width;
    if (!(std::fabs(means[i] - c) <= slack)) Broken("a frame mean of a constant curve is not c");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in = MakeFuzzInput(data, size);
  uint8_t mode = TakeByte(&in);
  int32_t n = TakeSize(&in, 40);
  bool ascending = mode & 1;
  std::vector<double> xs = ascending ? TakeAscending(&in, n) : TakeValues(&in, n);
  bool bounded = ascending && (mode & 2);
  std::vector<double> ys = TakeValues(&in, n);
  if (bounded) {
    for (double &value : ys) {
      if (!(std::fabs(value) <= 1e6)) value = 1e6;
    }
  }
  auto x = Exact(xs);
  auto y = Exact(ys);

  CheckTrapezoidForms(&in, n, x.get());
  CheckLookups(&in, n, x.get(), y.get(), ascending, bounded);
  std::vector<double> starts, lengths;
  CheckFrames(&in, n, x.get(), y.get(), ascending, &starts, &lengths);
  if (ascending) CheckConstantCurve(&in, n, x.get());
  return 0;
}

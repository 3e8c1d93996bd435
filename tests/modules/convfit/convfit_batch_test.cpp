// convfit with a matrix of measured values, on the embedded host: 500
// held-out curves whose rows equal single calls bit for bit at 1, 3 and
// all threads; the shapes a batch takes and refuses; an interrupt that
// ends a long batch with its error and leaves no thread behind.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <functional>
#include <vector>

#include "bits.h"
#include "curve_set.h"
#include "module_test.h"
#include "threads_variable.h"

namespace {

using curveset::CurveSet;
using ehost::Array;
using ehost::Column;
using ehost::Matrix;
using ehost::Row;
using ehost::Scalar;
using moduletest::Args;
using moduletest::CallBuilt;
using moduletest::ThreadsVariable;
using testbits::SameBits;

const char kUsage[] = "Usage: convfit ('F', X0)\nCompatible with MATLAB's fmins function.\n";

std::vector<Array> BatchArgs(const CurveSet &s, Array start, Array measured) {
  return Args(std::move(start), Row(s.input), Row(s.times), std::move(measured), Row(s.starts),
              Row(s.lengths));
}

Array AllMeasured(const CurveSet &s) { return Matrix(s.frames, s.curves, s.measured); }
Array StartRows(const CurveSet &s) { return Matrix(s.curves, 3, s.start); }

// Row k of a single call on curve k, for every k.
std::vector<std::vector<double>> SingleCalls(const CurveSet &s, bool perCurve) {
  std::vector<std::vector<double>> rows;
  for (int32_t k = 0; k < s.curves; ++k) {
    Array start = perCurve ? Row(s.StartOf(k)) : Row({0.3, 0.1, 0.05});
    ehost::CallResult result = CallBuilt("convfit", BatchArgs(s, std::move(start), Column(s.Column(k))));
    EXPECT_TRUE(result.ok) << result.error;
    rows.push_back(ehost::Values(result.out.get()));
  }
  return rows;
}

void ExpectRowsEqual(const mxArray *out, const std::vector<std::vector<double>> &rows) {
  ASSERT_EQ(ehost::Rows(out), rows.size());
  ASSERT_EQ(ehost::Columns(out), 3u);
  std::vector<double> values = ehost::Values(out);
  for (size_t k = 0; k < rows.size(); ++k)
    for (size_t j = 0; j < 3; ++j)
      ASSERT_TRUE(SameBits(values[k + j * rows.size()], rows[k][j]))
          << "curve " << k << ", p" << j << ": " << values[k + j * rows.size()] << " vs " << rows[k][j];
}

TEST(ConvfitBatch, EveryRowIsTheSingleCallOnItsColumn) {
  const CurveSet s = curveset::MakeCurveSet(500, 200, 28, 4711);
  for (bool perCurve : {false, true}) {
    const std::vector<std::vector<double>> rows = SingleCalls(s, perCurve);
    for (const char *threads : {"1", "3", static_cast<const char *>(nullptr)}) {
      SCOPED_TRACE(::testing::Message() << (perCurve ? "start per curve, " : "shared start, ")
                                        << (threads != nullptr ? threads : "all") << " threads");
      ThreadsVariable variable(threads);
      ehost::Counts before = ehost::CurrentCounts();
      {
        Array start = perCurve ? StartRows(s) : Row({0.3, 0.1, 0.05});
        ehost::CallResult result = CallBuilt("convfit", BatchArgs(s, std::move(start), AllMeasured(s)));
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.printed, "");
        ExpectRowsEqual(result.out.get(), rows);
      }
      EXPECT_EQ(ehost::CurrentCounts().liveBlocks, before.liveBlocks);
      EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays);
    }
  }
}

struct BatchCase {
  const char *name;
  std::function<std::vector<Array>(const CurveSet &)> inputs;
  size_t rows;  // of the result; curve k's single call is row k
  bool perCurve;
};

TEST(ConvfitBatch, ShapesThatAreTaken) {
  const CurveSet s = curveset::MakeCurveSet(3, 30, 6, 8);
  const std::vector<std::vector<double>> shared = SingleCalls(s, false), own = SingleCalls(s, true);
  const std::vector<BatchCase> table = {
      {"shared start as a row", [](const CurveSet &c) { return BatchArgs(c, Row({0.3, 0.1, 0.05}), AllMeasured(c)); }, 3, false},
      {"shared start as a column", [](const CurveSet &c) { return BatchArgs(c, Column({0.3, 0.1, 0.05}), AllMeasured(c)); }, 3, false},
      {"start per curve", [](const CurveSet &c) { return BatchArgs(c, StartRows(c), AllMeasured(c)); }, 3, true},
      {"columns for times and input",
       [](const CurveSet &c) {
         return Args(StartRows(c), Column(c.input), Column(c.times), AllMeasured(c), Column(c.starts),
                     Column(c.lengths));
       },
       3, true},
      // A single column is one fit as always, a row of one curve too.
      {"one curve as a column", [](const CurveSet &c) { return BatchArgs(c, Row(c.StartOf(0)), Column(c.Column(0))); }, 1, true},
      {"one curve as a row", [](const CurveSet &c) { return BatchArgs(c, Row(c.StartOf(0)), Row(c.Column(0))); }, 1, true},
  };
  for (const BatchCase &c : table) {
    ehost::CallResult result = CallBuilt("convfit", c.inputs(s));
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    std::vector<std::vector<double>> rows(c.perCurve ? own : shared);
    rows.resize(c.rows);
    ExpectRowsEqual(result.out.get(), rows);
  }
}

TEST(ConvfitBatch, ShapesThatAreRefused) {
  const CurveSet s = curveset::MakeCurveSet(3, 30, 6, 8);
  const std::vector<moduletest::ErrorCase> table = {
      {"measured with a row too many",
       [&] { return BatchArgs(s, Row({0.3, 0.1, 0.05}), Matrix(s.frames + 1, 3)); },
       "Measured values of several curves must have one row per frame (frames x curves)."},
      {"measured transposed",
       [&] { return BatchArgs(s, Row({0.3, 0.1, 0.05}), Matrix(3, s.frames)); },
       "Measured values of several curves must have one row per frame (frames x curves)."},
      {"start rows not the curves",
       [&] { return BatchArgs(s, Matrix(2, 3, {0.3, 0.3, 0.1, 0.1, 0.05, 0.05}), AllMeasured(s)); },
       "Start point must be one row, or one row per curve (curves x n) for several curves."},
      {"start transposed",
       [&] { return BatchArgs(s, Matrix(3, 4), Matrix(s.frames, 4)); },
       "Start point must be one row, or one row per curve (curves x n) for several curves."},
      {"start per curve with two values",
       [&] { return BatchArgs(s, Matrix(3, 2), AllMeasured(s)); },
       "Start point must hold at least three values (p0, p1, p2)."},
      {"times a matrix",
       [&] {
         return Args(Row({0.3, 0.1, 0.05}), Row(s.input), Matrix(2, s.samples), Column(s.Column(0)),
                     Row(s.starts), Row(s.lengths));
       },
       "Sample times must be a vector (a row or a column)."},
      {"input a matrix",
       [&] {
         return Args(Row({0.3, 0.1, 0.05}), Matrix(s.samples, 2), Row(s.times), Column(s.Column(0)),
                     Row(s.starts), Row(s.lengths));
       },
       "Input samples must be a vector (a row or a column)."},
  };
  moduletest::ExpectRejected("convfit", table, kUsage);
  ThreadsVariable variable("many");
  ehost::CallResult result = CallBuilt("convfit", BatchArgs(s, StartRows(s), AllMeasured(s)));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.errorId, "curvetools:convfit:badThreadsVariable");
}

int32_t ThreadsOfThisProcess() {
  int32_t count = 0;
  DIR *tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  while (dirent *entry = readdir(tasks))
    if (entry->d_name[0] != '.') ++count;
  closedir(tasks);
  return count;
}

TEST(ConvfitBatch, AnInterruptEndsALongBatchWithItsError) {
  // Some seconds of fits on two threads; the interrupt, made before the
  // call, is seen at the first poll.
  const CurveSet s = curveset::MakeCurveSet(40, 200, 28, 3);
  std::vector<double> measured;
  for (int copy = 0; copy < 500; ++copy) measured.insert(measured.end(), s.measured.begin(), s.measured.end());
  for (const char *threads : {"2", "1"}) {
    ThreadsVariable variable(threads);
    const int32_t before = ThreadsOfThisProcess();
    ehost::Counts counts = ehost::CurrentCounts();
    auto begun = std::chrono::steady_clock::now();
    {
      ehost::RequestInterrupt();
      ehost::CallResult result = CallBuilt(
          "convfit", BatchArgs(s, Row({0.3, 0.1, 0.05}), Matrix(s.frames, 20000, measured)));
      double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
      EXPECT_FALSE(result.ok) << threads;
      EXPECT_EQ(result.errorId, "curvetools:convfit:interrupted") << threads;
      EXPECT_EQ(result.error, "Interrupted.") << threads;
      EXPECT_LT(seconds, 1.0) << threads;
    }
    EXPECT_EQ(ThreadsOfThisProcess(), before) << threads;
    EXPECT_EQ(ehost::CurrentCounts().liveBlocks, counts.liveBlocks) << threads;
    EXPECT_EQ(ehost::CurrentCounts().liveArrays, counts.liveArrays) << threads;
    // The next call works.
    ehost::CallResult next = CallBuilt("convfit", BatchArgs(s, Row({0.3, 0.1, 0.05}), AllMeasured(s)));
    EXPECT_TRUE(next.ok) << next.error;
  }
}

}  // namespace

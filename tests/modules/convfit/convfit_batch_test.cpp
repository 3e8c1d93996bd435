// convfit with a matrix of measured values, on the embedded host: 500
// held-out curves whose rows (and every extra output's entries) equal
// single calls bit for bit at 1, 3 and all threads, set by the Threads
// option or CURVETOOLS_THREADS; the shapes a batch takes and refuses; the
// progress line and the summary; an interrupt that ends a long batch with
// its error and leaves no thread behind.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/modules/convfit/convfit_usage.h"
#include "tests/support/bits.h"
#include "tests/support/curve_set.h"
#include "tests/support/module_test.h"
#include "tests/support/process_threads.h"
#include "tests/support/threads_variable.h"

namespace {

using curveset::CurveSet;
using namespace moduletest::names;
using moduletest::ThreadsVariable;
using processthreads::ThreadsOfThisProcess;
using testbits::SameBits;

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

// Every output of one call: p, fval, exitflag, and of the output struct
// the counts, the model curve and the frame means.
struct Outputs {
  std::vector<double> p, fval, exitflag, iterations, funcCount, modelCurve, frameMeans;
};

Outputs AllOutputs(const ehost::CallResult &result) {
  Outputs o;
  o.p = ehost::Values(result.Output(0));
  o.fval = ehost::Values(result.Output(1));
  o.exitflag = ehost::Values(result.Output(2));
  const mxArray *output = result.Output(3);
  o.iterations = ehost::Values(ehost::FieldValue(output, "iterations"));
  o.funcCount = ehost::Values(ehost::FieldValue(output, "funcCount"));
  o.modelCurve = ehost::Values(ehost::FieldValue(output, "modelCurve"));
  o.frameMeans = ehost::Values(ehost::FieldValue(output, "frameMeans"));
  return o;
}

void ExpectSameBits(const std::vector<double> &a, const std::vector<double> &b, const char *what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); ++i)
    ASSERT_TRUE(SameBits(a[i], b[i])) << what << " element " << i << ": " << a[i] << " vs " << b[i];
}

TEST(ConvfitBatch, EveryEntryIsTheSingleCallOnItsColumn) {
  const CurveSet s = curveset::MakeCurveSet(500, 200, 28, 4711);
  for (bool perCurve : {false, true}) {
    // The single calls' outputs, laid out as the batch lays them out: p
    // curves x 3, one value per curve, a column of curve and means each.
    Outputs alone;
    alone.p.resize(static_cast<size_t>(s.curves) * 3);
    for (int32_t k = 0; k < s.curves; ++k) {
      Array start = perCurve ? Row(s.StartOf(k)) : Row({0.3, 0.1, 0.05});
      ehost::CallResult one =
          CallBuilt("convfit", BatchArgs(s, std::move(start), Column(s.Column(k))), 4);
      ASSERT_TRUE(one.ok) << one.error;
      Outputs o = AllOutputs(one);
      for (size_t j = 0; j < 3; ++j) alone.p[k + j * s.curves] = o.p[j];
      for (auto field : {&Outputs::fval, &Outputs::exitflag, &Outputs::iterations,
                         &Outputs::funcCount, &Outputs::modelCurve, &Outputs::frameMeans})
        (alone.*field).insert((alone.*field).end(), (o.*field).begin(), (o.*field).end());
    }
    struct Run {
      const char *name;
      const char *variable;  // CURVETOOLS_THREADS
      double option;         // the Threads option, 0: none
    };
    const Run runs[] = {{"Threads 1", nullptr, 1}, {"Threads 3", nullptr, 3},
                        {"CURVETOOLS_THREADS 3", "3", 0}, {"every core", nullptr, 0}};
    for (const Run &run : runs) {
      SCOPED_TRACE(::testing::Message() << (perCurve ? "start per curve, " : "shared start, ")
                                        << run.name);
      ThreadsVariable variable(run.variable);
      ehost::Counts before = ehost::CurrentCounts();
      {
        Array start = perCurve ? StartRows(s) : Row({0.3, 0.1, 0.05});
        std::vector<Array> inputs = BatchArgs(s, std::move(start), AllMeasured(s));
        if (run.option > 0) inputs.push_back(ehost::Struct({{"Threads", Scalar(run.option)}}));
        ehost::CallResult result = CallBuilt("convfit", inputs, 4);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.printed, "");
        EXPECT_EQ(ehost::Rows(result.Output(0)), static_cast<size_t>(s.curves));
        EXPECT_EQ(ehost::Rows(result.Output(1)), static_cast<size_t>(s.curves));
        EXPECT_EQ(ehost::Rows(ehost::FieldValue(result.Output(3), "modelCurve")),
                  static_cast<size_t>(s.samples));
        Outputs batch = AllOutputs(result);
        ExpectSameBits(batch.p, alone.p, "p");
        ExpectSameBits(batch.fval, alone.fval, "fval");
        ExpectSameBits(batch.exitflag, alone.exitflag, "exitflag");
        ExpectSameBits(batch.iterations, alone.iterations, "iterations");
        ExpectSameBits(batch.funcCount, alone.funcCount, "funcCount");
        ExpectSameBits(batch.modelCurve, alone.modelCurve, "modelCurve");
        ExpectSameBits(batch.frameMeans, alone.frameMeans, "frameMeans");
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

TEST(ConvfitBatch, AsManyOutputsAsAskedFor) {
  const CurveSet s = curveset::MakeCurveSet(4, 30, 6, 8);
  for (int outputs : {0, 1, 2, 3, 4}) {
    ehost::CallResult result =
        CallBuilt("convfit", BatchArgs(s, Row({0.3, 0.1, 0.05}), AllMeasured(s)), outputs);
    ASSERT_TRUE(result.ok) << outputs << ": " << result.error;
    EXPECT_EQ(ehost::Rows(result.Output(0)), 4u) << outputs;
    for (int slot = 1; slot < 4; ++slot)
      EXPECT_EQ(result.Output(slot) != nullptr, slot < outputs) << outputs << ", slot " << slot;
  }
}

// The summary of a batch, and the progress line of one that runs longer
// than two seconds (on one thread): drawn in place on a terminal, a plain
// line otherwise, and closed before the summary.
TEST(ConvfitBatch, DisplayShowsTheProgressAndASummary) {
  const CurveSet s = curveset::MakeCurveSet(3, 30, 6, 8);  // no NaN frame among them
  const std::string summary =
      "3 curves: the tolerances stopped 3 fits, the cap (MaxFunEvals or MaxIter) 0, and 0 had no "
      "finite cost at any vertex (p and fval NaN).\n";
  struct Case {
    const char *display;
    std::string printed;
  };
  const Case cases[] = {{"off", ""}, {"notify", ""}, {"final", summary}, {"iter", summary}};
  for (const Case &c : cases) {
    std::vector<Array> inputs = BatchArgs(s, Row({0.3, 0.1, 0.05}), AllMeasured(s));
    inputs.push_back(ehost::Struct({{"Display", ehost::Text(c.display)}}));
    ehost::CallResult result = CallBuilt("convfit", inputs);
    ASSERT_TRUE(result.ok) << c.display << ": " << result.error;
    EXPECT_EQ(result.printed, c.printed) << c.display;
  }
  // A cap no fit meets: notify tells.
  std::vector<Array> capped = BatchArgs(s, Row({0.3, 0.1, 0.05}), AllMeasured(s));
  capped.push_back(ehost::Struct({{"Display", ehost::Text("notify")}, {"MaxFunEvals", Scalar(5)}}));
  ehost::CallResult notified = CallBuilt("convfit", capped);
  ASSERT_TRUE(notified.ok) << notified.error;
  EXPECT_EQ(notified.printed.rfind("3 curves: the tolerances stopped 0 fits, the cap (MaxFunEvals or MaxIter) 3", 0), 0u)
      << notified.printed;

  // As many copies of 40 curves as take some 2.6 s here: timed first, so
  // that a slow build (a sanitizer's) waits no longer than a fast one.
  const CurveSet big = curveset::MakeCurveSet(40, 200, 28, 3);
  auto batchOf = [&](int32_t copies, const char *display) {
    std::vector<double> measured;
    for (int32_t copy = 0; copy < copies; ++copy)
      measured.insert(measured.end(), big.measured.begin(), big.measured.end());
    std::vector<Array> inputs =
        BatchArgs(big, Row({0.3, 0.1, 0.05}), Matrix(big.frames, 40 * copies, measured));
    inputs.push_back(ehost::Struct({{"Display", ehost::Text(display)}, {"Threads", Scalar(1)}}));
    return CallBuilt("convfit", inputs);
  };
  auto begun = std::chrono::steady_clock::now();
  ASSERT_TRUE(batchOf(5, "off").ok);
  double perCopy = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count() / 5;
  int32_t copies = static_cast<int32_t>(2.6 / perCopy) + 1;
  // The timing run may have been slowed by other work on the machine: a run
  // that ends before the line is due is made again, twice as long.
  ehost::CallResult result;
  std::string total;
  for (int attempt = 0; attempt < 4; ++attempt, copies *= 2) {
    auto started = std::chrono::steady_clock::now();
    result = batchOf(copies, "final");
    ASSERT_TRUE(result.ok) << result.error;
    total = std::to_string(40 * copies);
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() > 2.5) break;
  }
  const std::string &printed = result.printed;
  EXPECT_NE(printed.find("/" + total + " curves  "), std::string::npos) << printed;
  EXPECT_NE(printed.find("/s  "), std::string::npos) << printed;
  EXPECT_NE(printed.find(" left"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" " + total + "/" + total + " curves"), std::string::npos) << printed;  // the closing line
  EXPECT_NE(printed.find("\n" + total + " curves: the tolerances stopped"), std::string::npos) << printed;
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
      EXPECT_EQ(result.error, "Interrupted (Ctrl-C): no result.") << threads;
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

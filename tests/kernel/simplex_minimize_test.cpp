// The simplex iteration: the exact sequence of evaluated points, the step
// each iteration takes (read from the trace), the evaluation counter, the
// ties and NaN values at every test, the cap and converged exits, the trace
// text, and refused trial vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "embedded_host.h"
#include "simplex.h"
#include "simplex_recorder.h"

namespace {

using simplextest::Record;
using simplextest::Recorder;
using simplextest::RunTraced;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The step labels of the iterations, in order, from a trace.
std::vector<std::string> Steps(const std::string &printed) {
  std::vector<std::string> steps;
  const std::string mark = "\n-----------------------\nIteration: ";
  for (size_t at = printed.find(mark); at != std::string::npos; at = printed.find(mark, at + 1)) {
    size_t begin = at + mark.size();
    steps.push_back(printed.substr(begin, printed.find('\n', begin) + 1 - begin));
  }
  return steps;
}

struct Outcome {
  Recorder recorder;
  std::vector<std::vector<double>> rows;  // the table afterwards, value last
  std::vector<double> best;
  double bestValue = kNaN;
  std::string printed;  // the trace of MinimizeSimplex alone
};

// Builds the starting simplex around start and minimises from it.
Outcome Minimize(const std::vector<double> &start, Recorder recorder, int32_t cap,
             double coordinateTolerance = 0.0001, double valueTolerance = 0.0001) {
  Outcome run;
  run.recorder = std::move(recorder);
  int32_t n = static_cast<int32_t>(start.size());
  run.recorder.n = n;
  run.best.assign(n, kNaN);
  std::string printed = RunTraced([&] {
    SimplexTable table = AllocRowTable(n + 1, n + 1);
    Verbose = 0;
    MakeStartingSimplex(start.data(), n, Record, &run.recorder, table);
    Verbose = 1;
    MinimizeSimplex(table, Record, &run.recorder, n, cap, coordinateTolerance, valueTolerance,
                    run.best.data(), &run.bestValue);
    for (int32_t i = 0; i <= n; ++i) run.rows.emplace_back(table[i], table[i] + n + 1);
  });
  run.printed = printed;
  return run;
}

Recorder Scripted(const std::vector<double> &values) {
  Recorder recorder;
  recorder.script = values;
  return recorder;
}

TEST(MinimizeSimplex, SquareWithCapSix) {
  // The second expansion is taken because 0.09 is below the best value 0.25,
  // though the reflected point 0.1 had the value 0.01.
  Recorder square;
  square.value = [](double x[]) { return x[0] * x[0]; };
  Outcome run = Minimize({1}, square, 6);
  const std::vector<std::vector<double>> points = {
      {0.9}, {1.1}, {0.7}, {0.4999999999999999}, {0.09999999999999976}, {-0.3000000000000004}};
  EXPECT_EQ(run.recorder.points, points);
  EXPECT_EQ(Steps(run.printed), (std::vector<std::string>{"Expand.\n", "Expand.\n"}));
  EXPECT_EQ(run.best, std::vector<double>{-0.3000000000000004});
  EXPECT_EQ(run.bestValue, 0.09000000000000023);
  EXPECT_NE(run.printed.find("Maximum number of iterations exceeded!\n"), std::string::npos);
}

struct SequenceCase {
  const char *name;
  std::vector<double> start;
  std::vector<double> script;
  int32_t cap;
  std::vector<std::vector<double>> points;  // every evaluated point, in order
  std::vector<std::string> steps;
  std::vector<std::vector<double>> rows;    // the table afterwards; empty: not checked
};

TEST(MinimizeSimplex, ScriptedSequences) {
  const std::vector<SequenceCase> table = {
      {"shrink with one coordinate moves only the worst vertex", {1}, {1, 2, 3, 1.5, 0.5}, 5,
       {{0.9}, {1.1}, {0.7}, {1.0}, {1.0}}, {"Shrink\n"},
       {{1.0, 0.5}, {0.9, 1}}},
      {"shrink with two coordinates", {1, 1}, {1, 2, 3, 4, 5, 0.5, 6}, 7,
       {{0.9, 0.9}, {1.1, 1}, {1, 1.1}, {1, 0.7999999999999998}, {1, 1.025}, {1, 0.95}, {0.95, 1}},
       {"Shrink\n"},
       {{1, 0.95, 0.5}, {0.9, 0.9, 1}, {0.95, 1, 6}}},
      {"reflection, then an inside contraction", {1, 1}, {1, 2, 3, 1.5, 2.5, 0.5}, 6,
       {{0.9, 0.9}, {1.1, 1}, {1, 1.1}, {1, 0.7999999999999998},
        {0.7999999999999998, 0.6999999999999997}, {1.025, 0.9249999999999999}},
       {"Reflect.\n", "Contract.\n"}, {}},
  };
  for (const SequenceCase &c : table) {
    Outcome run = Minimize(c.start, Scripted(c.script), c.cap);
    EXPECT_EQ(run.recorder.points, c.points) << c.name;
    EXPECT_EQ(Steps(run.printed), c.steps) << c.name;
    if (!c.rows.empty()) {
      EXPECT_EQ(run.rows, c.rows) << c.name;
    }
    EXPECT_EQ(run.best, std::vector<double>(run.rows[0].begin(), run.rows[0].end() - 1)) << c.name;
    EXPECT_EQ(run.bestValue, run.rows[0].back()) << c.name;
  }
}

struct StepCase {
  const char *name;
  std::vector<double> iterationValues;  // after the starting values 1, 2, 3
  std::vector<std::vector<double>> points;  // evaluated in the iteration
  const char *step;
};

// Start (1, 1) with values 1, 2, 3: the rows stay in order, the centroid is
// (1, 0.95), the reflection (1, 0.8), the expansion (1, 0.65), the inside
// contraction (1, 1.025) and the outside one (1, 0.875).
TEST(MinimizeSimplex, TiesAndNaNAtEveryTest) {
  const std::vector<double> r = {1, 0.7999999999999998}, e = {1, 0.6499999999999997};
  const std::vector<double> inside = {1, 1.025}, outside = {1, 0.8749999999999999};
  const std::vector<double> shrunkRow = {1, 0.95}, shrunkWorst = {0.95, 1};
  const std::vector<StepCase> table = {
      {"reflection between best and second worst is kept", {1.5}, {r}, "Reflect.\n"},
      {"reflection equal to the best is kept without an expansion", {1}, {r}, "Reflect.\n"},
      {"expansion below the best is taken", {0.5, 0.25}, {r, e}, "Expand.\n"},
      {"expansion equal to the best keeps the reflection", {0.5, 1}, {r, e}, "Reflect.\n"},
      {"NaN expansion keeps the reflection", {0.5, kNaN}, {r, e}, "Reflect.\n"},
      {"reflection equal to the second worst contracts outside", {2, 1.5}, {r, outside}, "Contract.\n"},
      {"reflection equal to the worst contracts inside", {3, 1.5}, {r, inside}, "Contract.\n"},
      {"NaN reflection contracts inside", {kNaN, 1.5}, {r, inside}, "Contract.\n"},
      {"contraction equal to the second worst shrinks", {2.5, 2, 0.7, 0.8},
       {r, outside, shrunkRow, shrunkWorst}, "Shrink\n"},
      {"NaN contraction shrinks", {2.5, kNaN, 0.7, 0.8}, {r, outside, shrunkRow, shrunkWorst}, "Shrink\n"},
  };
  for (const StepCase &c : table) {
    std::vector<double> script = {1, 2, 3};
    script.insert(script.end(), c.iterationValues.begin(), c.iterationValues.end());
    Outcome run = Minimize({1, 1}, Scripted(script), 4);  // one iteration
    std::vector<std::vector<double>> points(run.recorder.points.begin() + 3,
                                            run.recorder.points.end());
    EXPECT_EQ(points, c.points) << c.name;
    EXPECT_EQ(Steps(run.printed), std::vector<std::string>{c.step}) << c.name;
  }
}

TEST(MinimizeSimplex, CentroidIsTheOrderedSumTimesTheReciprocal) {
  // Coordinate 1 differs if the sum is divided by 3 or summed from the last
  // row, coordinate 2 if summed from the last row.
  Outcome run = Minimize({2.385, -1.7, 0.6}, Scripted({1, 2, 3, 4, 5, 0.5}), 5);
  ASSERT_EQ(run.recorder.points.size(), 6u);
  EXPECT_EQ(run.recorder.points[4],
            (std::vector<double>{2.385, -1.6999999999999995, 0.5000000000000001}));
  EXPECT_EQ(Steps(run.printed), std::vector<std::string>{"Contract.\n"});
}

TEST(MinimizeSimplex, ShrinkEvaluatesEachRowInItsOwnStorage) {
  Recorder recorder = Scripted({1, 2, 3, 4, 5, 6, 7, 8, 9});
  recorder.n = 3;
  const double start[] = {1, 2, 3};
  RunTraced(
      [&] {
        SimplexTable table = AllocRowTable(4, 4);
        MakeStartingSimplex(start, 3, Record, &recorder, table);
        double *rows[] = {table[0], table[1], table[2], table[3]};
        double best[3], value;
        MinimizeSimplex(table, Record, &recorder, 3, 5, 0, 0, best, &value);
        ASSERT_EQ(recorder.storage.size(), 9u);  // reflect, contract, 2 rows, worst
        EXPECT_EQ(recorder.storage[6], rows[1]);
        EXPECT_EQ(recorder.storage[7], rows[2]);
        for (int call : {4, 5, 8})
          for (double *row : rows) EXPECT_NE(recorder.storage[call], row) << call;
      },
      false);
}

TEST(MinimizeSimplex, KeepsWhatTheObjectiveWroteIntoATrialPoint) {
  // The objective raises a negative coordinate to 0 in place; the engine
  // must take the raised point as the vertex, so none is ever negative.
  Recorder recorder;
  recorder.value = [](double x[]) {
    if (x[0] < 0) x[0] = 0;
    return (x[0] + 1) * (x[0] + 1);
  };
  Outcome run = Minimize({1}, recorder, 100, 1e-12, 1e-12);
  EXPECT_EQ(run.best, std::vector<double>{0.0});
  EXPECT_EQ(run.bestValue, 1.0);
  for (const std::vector<double> &row : run.rows) EXPECT_GE(row[0], 0.0);
}

TEST(MinimizeSimplex, CapAtOrBelowTheStartingEvaluationsRunsNoIteration) {
  for (int32_t cap : {3, 2, 0, -3}) {
    Outcome run = Minimize({1, 1}, Scripted({2, 1, 3}), cap);
    EXPECT_EQ(run.recorder.points.size(), 3u) << cap;
    EXPECT_EQ(run.printed, "Maximum number of iterations exceeded!\n") << cap;
    EXPECT_EQ(run.best, (std::vector<double>{1.1, 1})) << cap;
    EXPECT_EQ(run.bestValue, 1.0) << cap;
  }
}

TEST(MinimizeSimplex, TraceOfTheCapExit) {
  Outcome run = Minimize({1}, Scripted({1, 2, 3, 1.5, 0.5}), 5);
  EXPECT_EQ(run.printed,
            "Current simplex:\n"
            "Vertices:\n"
            "0.900000  \n"
            "1.100000  \n"
            "Function Values:\n"
            "1.000000\n"
            "2.000000\n"
            "\n-----------------------\nIteration: Shrink\n"
            "Maximum number of iterations exceeded!\n");
}

TEST(MinimizeSimplex, TraceOfTheConvergedExitReportsTheCounter) {
  Recorder square;
  square.value = [](double x[]) { return x[0] * x[0]; };
  Outcome run = Minimize({1}, square, 10, 0.25, 0.5);  // converged from the start
  EXPECT_EQ(run.printed,
            "Current simplex:\n"
            "Vertices:\n"
            "0.900000  \n"
            "1.100000  \n"
            "Function Values:\n"
            "0.810000\n"
            "1.210000\n"
            "Terminated after 2 iterations.\n");
  EXPECT_EQ(run.best, std::vector<double>{0.9});
}

TEST(MinimizeSimplex, NoCoordinatesConvergeAtOnce) {
  Outcome run = Minimize({}, Scripted({2.385}), 2);
  EXPECT_EQ(run.recorder.points.size(), 1u);
  EXPECT_EQ(run.printed,
            "Current simplex:\nVertices:\n\nFunction Values:\n2.385000\n"
            "Terminated after 1 iterations.\n");
  EXPECT_EQ(run.bestValue, 2.385);
}

TEST(MinimizeSimplex, ConvergesOnASmoothBowl) {
  Recorder bowl;
  bowl.value = [](double x[]) { return (x[0] - 3) * (x[0] - 3) + 10 * (x[1] + 1) * (x[1] + 1); };
  Outcome run = Minimize({0.5, 0.5}, bowl, 2000, 1e-6, 1e-12);
  EXPECT_NEAR(run.best[0], 3, 1e-5);
  EXPECT_NEAR(run.best[1], -1, 1e-5);
  std::string last = "Terminated after " + std::to_string(run.recorder.points.size()) +
                     " iterations.\n";
  EXPECT_EQ(run.printed.substr(run.printed.size() - last.size()), last);
  EXPECT_EQ(run.printed.find("Maximum number"), std::string::npos);
}

TEST(MinimizeSimplex, RefusedTrialVectorEndsTheCallWithOutOfMemory) {
  for (long successes = 0; successes <= 7; ++successes) {
    Recorder recorder = Scripted({1, 2, 3, 1.5});
    recorder.n = 2;
    const double start[] = {1, 1};
    double best[2] = {0, 0}, value = 0;
    bool finished = false;
    ehost::CallResult result = ehost::RunInCall([&] {
      SimplexTable table = AllocRowTable(3, 3);
      MakeStartingSimplex(start, 2, Record, &recorder, table);
      ehost::LimitAllocations(successes);
      MinimizeSimplex(table, Record, &recorder, 2, 4, 0, 0, best, &value);
      finished = true;
    });
    ehost::LimitAllocations(-1);
    if (successes < 7) {
      EXPECT_EQ(result.error, "Out of memory!") << successes;
      EXPECT_FALSE(finished) << successes;
      EXPECT_EQ(recorder.points.size(), 3u) << successes;  // no trial point evaluated
    } else {
      EXPECT_TRUE(result.ok) << result.error;
      EXPECT_EQ(recorder.points.size(), 4u);
    }
    EXPECT_EQ(ehost::CurrentCounts().liveBlocks, 0) << successes;
  }
}

}  // namespace

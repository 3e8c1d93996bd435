// The simplex iteration: the exact sequence of evaluated points, the step
// each iteration takes (read from the trace), the evaluation counter, the
// ties and NaN values at every test, the cap and converged exits, the trace
// text, the counts and the exit reason, and the workspace the fit stays in.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kernel/simplex.h"
#include "tests/kernel/simplex_recorder.h"

using namespace curvetools;

namespace {

using simplextest::Record;
using simplextest::Recorder;
using simplextest::NewTable;
using simplextest::RunTraced;
using simplextest::Settings;
using simplextest::Trace;

// Drives the simplex engine with objectives that are either scripted value lists or real
// functions, and compares its results exactly nearly everywhere. Most tests go through Minimize,
// which builds a starting simplex, runs MinimizeSimplex on it and returns the recorded points,
// final table, best vertex and trace in one Outcome; Steps then cuts the step labels out of that
// trace. Scripted values force a chosen branch whatever the coordinates are, while computed ones
// test whole runs. The last tests call SimplexMinimize directly with a workspace of their own, to
// check counts, exit reasons, the stop request and memory bounds.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The step labels of the iterations, in order, from a trace.
std::vector<std::string> Steps(const std::string &printed) {
  // Each label runs from the end of the mark through its newline, which is why the expected labels
  // are written as "Expand.\n" and not "Expand.". A trace with no iteration gives an empty list.
  std::vector<std::string> steps;
  const std::string mark = "\n-----------------------\nIteration: ";
  for (size_t at = printed.find(mark); at != std::string::npos; at = printed.find(mark, at + 1)) {
    size_t begin = at + mark.size();
    steps.push_back(printed.substr(begin, printed.find('\n', begin) + 1 - begin));
  }
  return steps;
}

// What one run leaves behind, copied out so that a test can inspect it after the table is gone
// from scope. Row i of rows has n + 1 numbers: n coordinates, then the vertex's value, so back()
// is the value.
struct Outcome {
  Recorder recorder;
  std::vector<std::vector<double>> rows;  // the table afterwards, value last
  std::vector<double> best;
  double bestValue = kNaN;
  std::string printed;  // the trace of MinimizeSimplex alone
  SimplexResult result;
};

// Builds the starting simplex around start and minimises from it.
Outcome Minimize(const std::vector<double> &start, Recorder recorder, int32_t cap,
             double coordinateTolerance = 0.0001, double valueTolerance = 0.0001) {
  Outcome run;
  run.recorder = std::move(recorder);
  int32_t n = static_cast<int32_t>(start.size());
  run.recorder.n = n;
  // NaN equals nothing, so a coordinate the engine failed to write would fail every later equality
  // check.
  run.best.assign(n, kNaN);
  std::string printed = RunTraced([&] {
    double *trial = nullptr;
    SimplexTable table = NewTable(n, &trial);
    // The starting simplex gets no observer, so the captured trace begins with MinimizeSimplex.
    // The recorder does see these n + 1 evaluations, and they count towards the cap.
    MakeStartingSimplex(start.data(), n, Record, &run.recorder, table, nullptr);
    SimplexSettings settings = Settings(cap, coordinateTolerance, valueTolerance);
    MinimizeSimplex(table, Record, &run.recorder, n, &settings, trial, Trace(), run.best.data(),
                    &run.result);
    run.bestValue = run.result.bestValue;
    // The value sits at index n of a row, so the end pointer is table[i] + n + 1.
    for (int32_t i = 0; i <= n; ++i) run.rows.emplace_back(table[i], table[i] + n + 1);
  });
  run.printed = printed;
  return run;
}

// Sets the script only. Minimize fills in the recorder's n from the start point; a test that
// bypasses Minimize must set n itself.
Recorder Scripted(const std::vector<double> &values) {
  Recorder recorder;
  recorder.script = values;
  return recorder;
}

// Traced by hand: the start 1 gives vertices 0.9 and 1.1, with values 0.81 and 1.21. Reflecting
// gives 0.7 (0.49), expanding gives 0.5 (0.25), which replaces 1.1. The next reflection is 0.1 and
// its expansion -0.3. That makes six evaluations, so the cap ends the run.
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

// One scripted run: script[k] is the value handed out for points[k], so the two lists have equal
// length. The points are compared with ==, so digits such as 0.7999999999999998 also pin the order
// of the arithmetic.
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
  // In the first case the contraction's 1.5 beats the worst value 2 and still shrinks: with one
  // coordinate the second worst vertex is the best one, with value 1. The worst vertex then moves
  // halfway to the best, (0.9 + 1.1) / 2 = 1.0, the point the contraction had just tried.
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
    // The table ends sorted, so the reported best must be row 0 without its trailing value. In the
    // first case that is the shrunk vertex 1.0 with 0.5, now ahead of 0.9 with 1.
    EXPECT_EQ(run.best, std::vector<double>(run.rows[0].begin(), run.rows[0].end() - 1)) << c.name;
    EXPECT_EQ(run.bestValue, run.rows[0].back()) << c.name;
  }
}

// One iteration from a fixed start. The number of iterationValues tells how many evaluations the
// branch needs: one for a kept reflection, two for an expansion or contraction, four for a shrink.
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
  // With centroid 0.95 and worst vertex 1.1 in the second coordinate, the reflection is 0.95 -
  // 0.15 = 0.8 and the expansion goes twice as far, 0.95 - 0.3 = 0.65.
  const std::vector<double> r = {1, 0.7999999999999998}, e = {1, 0.6499999999999997};
  // Each contraction is a midpoint with the centroid: inside with the worst vertex, (0.95 + 1.1) /
  // 2 = 1.025; outside with the reflection, (0.95 + 0.8) / 2 = 0.875.
  const std::vector<double> inside = {1, 1.025}, outside = {1, 0.8749999999999999};
  // A shrink halves the distance to the best vertex (0.9, 0.9): (1.1, 1) becomes (1, 0.95) and (1,
  // 1.1) becomes (0.95, 1).
  const std::vector<double> shrunkRow = {1, 0.95}, shrunkWorst = {0.95, 1};
  // The comparisons are strict, against best 1, second worst 2 and worst 3. A reflection below 1
  // tries the expansion, which must itself be below 1; from 1 to below 2 it is kept; from 2 to
  // below 3 it contracts outside; otherwise inside. A contraction must be below 2 or the simplex
  // shrinks. NaN is below nothing, so it takes the last choice at each test.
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
    // The three starting evaluations are below the cap of 4, so one iteration begins. The cap is
    // not checked inside it: a shrink still makes all four evaluations, seven in total.
    Outcome run = Minimize({1, 1}, Scripted(script), 4);  // one iteration
    // Drops the three starting vertices, which are the same in every case.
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
  // Stops here if the count is wrong, because the next check indexes point 4. Points 0 to 3 are
  // the starting vertices, 4 is the reflection and 5 the contraction.
  ASSERT_EQ(run.recorder.points.size(), 6u);
  EXPECT_EQ(run.recorder.points[4],
            (std::vector<double>{2.385, -1.6999999999999995, 0.5000000000000001}));
  EXPECT_EQ(Steps(run.printed), std::vector<std::string>{"Contract.\n"});
}

// Pins where each evaluation happens, not only its value. An objective may write into its point,
// so a shrunk middle row has to be evaluated in the table itself for that change to stay.
TEST(MinimizeSimplex, ShrinkEvaluatesEachRowInItsOwnStorage) {
  Recorder recorder = Scripted({1, 2, 3, 4, 5, 6, 7, 8, 9});
  // Needed here because this test calls the engine without Minimize.
  recorder.n = 3;
  const double start[] = {1, 2, 3};
  RunTraced(
      [&] {
        double *trial = nullptr;
        SimplexTable table = NewTable(3, &trial);
        MakeStartingSimplex(start, 3, Record, &recorder, table, nullptr);
        // Row addresses are saved before the run, since the engine receives the table and may
        // reorder it.
        double *rows[] = {table[0], table[1], table[2], table[3]};
        double best[3];
        SimplexSettings settings = Settings(5, 0, 0);
        SimplexResult result;
        MinimizeSimplex(table, Record, &recorder, 3, &settings, trial, nullptr, best, &result);
        ASSERT_EQ(recorder.storage.size(), 9u);  // reflect, contract, 2 rows, worst
        EXPECT_EQ(recorder.storage[6], rows[1]);
        EXPECT_EQ(recorder.storage[7], rows[2]);
        // Calls 4 and 5 are the reflection and contraction, call 8 the shrunk worst vertex; all
        // three are evaluated outside the table's rows.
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
  // Tight tolerances and room for 100 evaluations let the search reach the boundary at 0, where
  // the value is (0 + 1) squared, exactly 1.
  Outcome run = Minimize({1}, recorder, 100, 1e-12, 1e-12);
  EXPECT_EQ(run.best, std::vector<double>{0.0});
  EXPECT_EQ(run.bestValue, 1.0);
  for (const std::vector<double> &row : run.rows) EXPECT_GE(row[0], 0.0);
}

// The starting simplex is evaluated in full before the cap is first looked at, so even a cap of -3
// gives three evaluations. The script puts the lowest value on the second vertex: the best point
// must be (1.1, 1), not simply the first row.
TEST(MinimizeSimplex, CapAtOrBelowTheStartingEvaluationsRunsNoIteration) {
  for (int32_t cap : {3, 2, 0, -3}) {
    Outcome run = Minimize({1, 1}, Scripted({2, 1, 3}), cap);
    EXPECT_EQ(run.recorder.points.size(), 3u) << cap;
    EXPECT_EQ(run.printed, "Maximum number of iterations exceeded!\n") << cap;
    EXPECT_EQ(run.best, (std::vector<double>{1.1, 1})) << cap;
    EXPECT_EQ(run.bestValue, 1.0) << cap;
  }
}

// The table is printed before the iteration and not again after the shrink, because the cap check
// comes ahead of the next printout.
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
  // The vertices are 0.2 apart, within 0.25, and their values 0.81 and 1.21 are 0.4 apart, within
  // 0.5, so no step is taken. The trace's "2 iterations" is the evaluation count.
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

// With no coordinates the simplex is a single vertex, evaluated once. The cap of 2 leaves room for
// the convergence check to end the run rather than the cap.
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
  // Ties the number in the closing message to the evaluations the recorder saw, and requires that
  // message to be the last text in the trace.
  std::string last = "Terminated after " + std::to_string(run.recorder.points.size()) +
                     " iterations.\n";
  EXPECT_EQ(run.printed.substr(run.printed.size() - last.size()), last);
  EXPECT_EQ(run.printed.find("Maximum number"), std::string::npos);
}

// Expected counts for one fit. An evaluations of -1 means the number is not fixed by the case and
// is compared only with the recorder's.
struct CountCase {
  const char *name;
  std::vector<double> start;
  int32_t evaluationCap, iterationCap;
  double tolerance;
  SimplexExit exit;
  int32_t evaluations, iterations;
};

// The counts the result reports are those the trace and the recorder see.
TEST(SimplexMinimize, ReportsCountsAndWhatStoppedIt) {
  const std::vector<CountCase> table = {
      {"converged at once", {1}, 10, INT32_MAX, 0.5, SimplexExitConverged, 2, 0},
      {"evaluation cap", {1}, 6, INT32_MAX, 1e-12, SimplexExitCap, 6, 2},
      {"iteration cap", {1, 1}, 1000, 3, 1e-12, SimplexExitCap, -1, 3},
      {"cap below the start", {1, 1}, 2, INT32_MAX, 1e-12, SimplexExitCap, 3, 0},
  };
  for (const CountCase &c : table) {
    Recorder square;
    square.n = static_cast<int32_t>(c.start.size());
    square.value = [](double x[]) { return x[0] * x[0]; };
    std::vector<double> workspace(static_cast<size_t>(SimplexWorkspaceDoubles(square.n)));
    std::vector<double> best(c.start.size());
    SimplexSettings settings = Settings(c.evaluationCap, c.tolerance, c.tolerance);
    // Set after Settings so that each case chooses its own iteration cap; INT32_MAX leaves the
    // evaluation cap or convergence to end the fit.
    settings.iterationCap = c.iterationCap;
    SimplexResult result;
    SimplexMinimize(c.start.data(), square.n, Record, &square, &settings, workspace.data(),
                    nullptr, best.data(), &result);
    EXPECT_EQ(result.exit, c.exit) << c.name;
    EXPECT_EQ(result.evaluations, static_cast<int32_t>(square.points.size())) << c.name;
    if (c.evaluations >= 0) {
      EXPECT_EQ(result.evaluations, c.evaluations) << c.name;
    }
    EXPECT_EQ(result.iterations, c.iterations) << c.name;
    // The objective uses the first coordinate alone, so recomputing it from the best point must
    // give the reported value exactly. This catches a point and a value taken from different
    // vertices.
    EXPECT_EQ(best[0] * best[0], result.bestValue) << c.name;
  }
}

// Zero tolerances and a large cap keep the other exits out of the way. An iteration with two
// coordinates evaluates at most four points: reflection, contraction and two shrunk vertices. If
// the request comes at the first of them, three more may follow, hence 10 + 3.
TEST(SimplexMinimize, StopsBetweenIterationsWhenAsked) {
  Recorder bowl;
  bowl.n = 2;
  int32_t stop = 0;
  bowl.value = [&](double x[]) {
    if (bowl.points.size() == 10) __atomic_store_n(&stop, 1, __ATOMIC_RELAXED);
    return x[0] * x[0] + x[1] * x[1];
  };
  std::vector<double> workspace(static_cast<size_t>(SimplexWorkspaceDoubles(2)));
  double start[] = {3, 4}, best[2];
  SimplexSettings settings = Settings(100000, 0, 0);
  settings.stopRequest = &stop;
  SimplexResult result;
  SimplexMinimize(start, 2, Record, &bowl, &settings, workspace.data(), nullptr, best, &result);
  EXPECT_EQ(result.exit, SimplexExitStopped);
  EXPECT_LE(result.evaluations, 10 + 3);  // the iteration under way ends first
}

// A whole fit lives in exactly the workspace the engine asks for: a guard
// behind it stays as it was, and the result equals the steps run by hand.
TEST(SimplexMinimize, StaysInItsWorkspaceAndMatchesItsSteps) {
  for (int32_t n : {1, 2, 5}) {
    Recorder bowl;
    bowl.n = n;
    bowl.value = [n](double x[]) {
      double sum = 0;
      for (int32_t i = 0; i < n; ++i) sum = sum + (x[i] - i) * (x[i] - i) * (i + 1.5);
      return sum;
    };
    std::vector<double> start(static_cast<size_t>(n), 2.385);
    const double kGuard = -9.5;
    size_t size = static_cast<size_t>(SimplexWorkspaceDoubles(n));
    // Eight extra doubles behind the requested size hold the guard value; a write just past the
    // workspace would change one of them.
    std::vector<double> workspace(size + 8, kGuard), best(static_cast<size_t>(n));
    SimplexSettings settings = Settings(500, 1e-9, 1e-9);
    SimplexResult result;
    SimplexMinimize(start.data(), n, Record, &bowl, &settings, workspace.data(), nullptr,
                    best.data(), &result);
    for (size_t k = size; k < workspace.size(); ++k) EXPECT_EQ(workspace[k], kGuard) << n;

    // The copied recorder still holds the first fit's points, so the evaluation counts are
    // compared through the results and not through the recorder. This run is traced and the first
    // was not, so the equality also shows that tracing leaves the fit unchanged.
    Outcome run = Minimize(start, bowl, 500, 1e-9, 1e-9);
    EXPECT_EQ(run.best, best) << n;
    EXPECT_EQ(run.bestValue, result.bestValue) << n;
    EXPECT_EQ(run.result.evaluations, result.evaluations) << n;
  }
}

}  // namespace

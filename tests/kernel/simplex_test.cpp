// The simplex store and starting simplex: the row table and its allocation
// failures, the vertices around a start point and the order of their
// evaluations, the bubble sort on row pointers (NaN included), the
// convergence test, the printout and the trace.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/bits.h"
#include "kernel/simplex.h"
#include "tests/kernel/simplex_recorder.h"

using namespace curvetools;

namespace {

using testbits::kNaN;
using testbits::SameBits;

using simplextest::Record;
using simplextest::Recorder;
using simplextest::NewTable;
using simplextest::RunTraced;
using simplextest::Trace;

// The block is one double longer than the engine's size, and a pointer into that extra slot counts
// as out of bounds. Together the checks fix the size: n+1 row pointers, (n+1)(n+1) row doubles and
// 7n trial doubles, so 4 + 16 + 21 = 41 for n = 3.
TEST(LayOutSimplexTable, RowsAndTrialVectorsFillTheWorkspaceWithoutOverlap) {
  for (int32_t n : {0, 1, 3, 7}) {
    std::vector<double> block(static_cast<size_t>(SimplexWorkspaceDoubles(n)) + 1, -3.5);
    double *trial = nullptr;
    SimplexTable table = LayOutSimplexTable(block.data(), n, &trial);
    // Every row and every trial double written once: each lies inside the
    // block, after the row pointers, and none shares a slot with another.
    std::vector<int> uses(block.size(), 0);
    // A failed ASSERT leaves only this lambda, not the test. That is enough to skip the increment,
    // so a pointer outside the block is reported but never used as an index into uses.
    auto mark = [&](const double *p) {
      ptrdiff_t at = p - block.data();
      ASSERT_GE(at, n + 1) << n;
      ASSERT_LT(at, static_cast<ptrdiff_t>(block.size()) - 1) << n;
      ++uses[static_cast<size_t>(at)];
    };
    for (int32_t i = 0; i <= n; ++i)
      for (int32_t j = 0; j <= n; ++j) mark(&table[i][j]);
    for (int32_t k = 0; k < 7 * n; ++k) mark(&trial[k]);
    // Exactly one use per slot rules out gaps as well as overlaps: a workspace larger than the
    // layout needs would leave a 0 here.
    for (size_t k = static_cast<size_t>(n) + 1; k + 1 < block.size(); ++k)
      EXPECT_EQ(uses[k], 1) << "n " << n << ", slot " << k;
  }
}

TEST(CopyVector, CopiesCountDoublesAndNothingForCountsBelowOne) {
  const double source[] = {2.385, -0.0, kNaN};
  double destination[] = {7, 7, 7, 7};
  CopyVector(destination, source, 0);
  CopyVector(destination, source, -1);
  EXPECT_EQ(destination[0], 7.0);
  CopyVector(destination, source, 3);
  EXPECT_EQ(destination[0], 2.385);
  // -0.0 == 0.0 holds, so only a comparison of the bits shows that the sign was copied.
  EXPECT_TRUE(SameBits(destination[1], -0.0));
  EXPECT_TRUE(std::isnan(destination[2]));
  EXPECT_EQ(destination[3], 7.0);
}

TEST(MakeStartingSimplex, VerticesAroundTheStartPointInOrderOfEvaluation) {
  // Vertex 0 is 0.9 s; vertex j is s with coordinate j-1 times 1.1, or 0.1
  // where it is zero.  -3 * 1.1 rounds above 3.3.
  const double start[] = {2, 0, -3};
  const std::vector<std::vector<double>> vertices = {
      {1.8, 0, -2.7}, {2.2, 0, -3}, {2, 0.1, -3}, {2, 0, -3.3000000000000003}};
  Recorder recorder;
  recorder.n = 3;
  recorder.script = {4, 1, 3, 2};
  // Whatever reads the table stays inside the body, because RunTraced frees the workspaces once
  // the body returns. The recorder outlives them, but its storage pointers are then no longer
  // valid.
  RunTraced(
      [&] {
        SimplexTable table = NewTable(3);
        // Taken before the call: the sort exchanges the pointers in table, so afterwards table[j]
        // need not be vertex j's storage.
        double *rows[4] = {table[0], table[1], table[2], table[3]};
        MakeStartingSimplex(start, 3, Record, &recorder, table, Trace());

        ASSERT_EQ(recorder.points.size(), 4u);
        for (int j = 0; j < 4; ++j) {
          EXPECT_EQ(recorder.points[j], vertices[j]) << "vertex " << j;
          // Each evaluation is made on the row's own storage, not a copy.
          EXPECT_EQ(recorder.storage[j], rows[j]) << "vertex " << j;
        }
        // Sorted by value 4, 1, 3, 2 through the row pointers.
        const double *order[] = {rows[1], rows[3], rows[2], rows[0]};
        const double values[] = {1, 2, 3, 4};
        for (int i = 0; i < 4; ++i) {
          EXPECT_EQ(table[i], order[i]) << i;
          // The value sits in column n, after coordinates 0 to n-1, and so travels with its row.
          EXPECT_EQ(table[i][3], values[i]) << i;
        }
      },
      false);
  const double unchanged[] = {2, 0, -3};
  EXPECT_EQ(std::memcmp(start, unchanged, sizeof start), 0);
}

// With n = 1, vertex 0 is 0.9 times the start whatever that is, so only vertex 1 shows whether the
// zero rule was applied.
struct CoordinateCase {
  const char *name;
  double start;
  double changed;  // the coordinate of vertex 1; NaN: any NaN
};

TEST(MakeStartingSimplex, WhatCountsAsAZeroCoordinate) {
  const std::vector<CoordinateCase> table = {
      {"zero becomes 0.1", 0.0, 0.1},
      {"negative zero counts as zero", -0.0, 0.1},
      {"NaN is not zero", kNaN, kNaN},
      {"tiny is not zero", 1e-300, 1e-300 * 1.1},
      {"non-round value", 2.385, 2.6235},
  };
  for (const CoordinateCase &c : table) {
    Recorder recorder;
    recorder.n = 1;
    recorder.script = {1, 2};
    RunTraced(
        [&] {
          SimplexTable simplex = NewTable(1);
          MakeStartingSimplex(&c.start, 1, Record, &recorder, simplex, Trace());
        },
        false);
    // Record copied the points, so they can still be read after the table is freed. The count is
    // asserted first because points[1] is indexed below.
    ASSERT_EQ(recorder.points.size(), 2u) << c.name;
    if (std::isnan(c.changed)) {
      EXPECT_TRUE(std::isnan(recorder.points[1][0])) << c.name;
    } else {
      EXPECT_EQ(recorder.points[1][0], c.changed) << c.name;
    }
  }
}

// Coordinate 1 is negative in all three vertices when they are evaluated: -1.8, -2 and -2.2. The
// objective sets it to 0 in the row itself, and neither building a later vertex nor sorting may
// bring the old value back. Every row is checked, so the sorted order does not matter.
TEST(MakeStartingSimplex, KeepsWhatTheObjectiveWroteIntoTheRow) {
  const double start[] = {1.5, -2};
  Recorder recorder;
  recorder.n = 2;
  recorder.value = [](double point[]) {
    if (point[1] < 0) point[1] = 0;  // raised in place, as a model objective may
    return point[0];
  };
  RunTraced(
      [&] {
        SimplexTable table = NewTable(2);
        MakeStartingSimplex(start, 2, Record, &recorder, table, Trace());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(table[i][1], 0.0) << i;
      },
      false);
}

// With n = 0 a row is a single double, the value, at index 0. The null start must not be read, and
// a second evaluation would run past the script and fail in Record.
TEST(MakeStartingSimplex, NoCoordinatesOneEvaluation) {
  Recorder recorder;
  recorder.script = {2.385};
  RunTraced(
      [&] {
        SimplexTable table = NewTable(0);
        MakeStartingSimplex(nullptr, 0, Record, &recorder, table, Trace());
        EXPECT_EQ(table[0][0], 2.385);
        // A negative tolerance fails as soon as two numbers are compared, so true here shows that
        // row 0 is not compared with itself.
        EXPECT_TRUE(SimplexConverged(table, 0, -1, -1));
      },
      false);
  EXPECT_EQ(recorder.points.size(), 1u);
}

// From start 5, vertex 0 is 4.5 with value 2.385 and vertex 1 is 5.5 with value -1. The simplex is
// printed after the sort, hence 5.5 first. Element (1,0) is vertex 1, coordinate 0.
TEST(MakeStartingSimplex, TraceWhenVerboseAndSilenceOtherwise) {
  const char expected[] =
      "Filling the first vertex.\n"
      "Filling the first function value.\n"
      "Filling the remaining vertices.\n"
      "Copying a starting vector.\n"
      "Comparing element (1,0) to zero.\n"
      "Okay, set it equal to 1.1 times itself.\n"
      "Get the function value for this vertex.\n"
      "Starting simplex:\n"
      "Vertices:\n"
      "5.500000  \n"
      "4.500000  \n"
      "Function Values:\n"
      "-1.000000\n"
      "2.385000\n";
  // With verbose false Trace() returns null, and the same call must then print nothing.
  for (bool verbose : {true, false}) {
    Recorder recorder;
    recorder.n = 1;
    recorder.script = {2.385, -1};
    const double start = 5;
    std::string printed = RunTraced(
        [&] {
          SimplexTable table = NewTable(1);
          MakeStartingSimplex(&start, 1, Record, &recorder, table, Trace());
        },
        verbose);
    EXPECT_EQ(printed, verbose ? expected : "");
  }
}

TEST(MakeStartingSimplex, TraceOfAZeroCoordinate) {
  Recorder recorder;
  recorder.n = 1;
  recorder.script = {1, 2};
  const double start = 0;
  std::string printed = RunTraced([&] {
    SimplexTable table = NewTable(1);
    MakeStartingSimplex(&start, 1, Record, &recorder, table, Trace());
  });
  // Searched for as one string, so the three lines must follow each other directly, with no line
  // from the scaling branch between them.
  EXPECT_NE(printed.find("Comparing element (1,0) to zero.\nSet it equal to 0.1.\n"
                         "Get the function value for this vertex.\n"),
            std::string::npos)
      << printed;
}

// A case needs at least two rows: the row number goes in column 0 and the value in column n, which
// would be the same slot for n = 0.
struct SortCase {
  const char *name;
  std::vector<double> values;  // row i's value; its coordinate 0 is its number i
  std::vector<int> order;      // row numbers after the sort
};

// Rows are exchanged only when the upper value is strictly greater, so ties keep their order and a
// comparison with NaN changes nothing. In {3, 1, NaN, 2, 0}, 3 and 1 change places, 2 and 0 change
// places, and nothing passes the NaN in row 2, which gives 1, 0, 2, 4, 3.
TEST(SortSimplex, OrdersRowPointersByValue) {
  const std::vector<SortCase> table = {
      {"three rows", {3, 1, 2}, {1, 2, 0}},
      {"already sorted", {1, 2, 3}, {0, 1, 2}},
      {"large value travels in one pass", {5, 1, 2, 3}, {1, 2, 3, 0}},
      {"reversed", {4, 3, 2, 1}, {3, 2, 1, 0}},
      {"NaN in the middle stops exchanges", {2, kNaN, 1}, {0, 1, 2}},
      {"rows on each side of a NaN sorted among themselves", {3, 1, kNaN, 2, 0}, {1, 0, 2, 4, 3}},
      {"equal values keep their order", {2, 1, 2, 1}, {1, 3, 0, 2}},
      {"infinities", {INFINITY, -INFINITY, 0}, {1, 2, 0}},
  };
  for (const SortCase &c : table) {
    int32_t n = static_cast<int32_t>(c.values.size()) - 1;
    RunTraced(
        [&] {
          SimplexTable simplex = NewTable(n);
          std::vector<double *> rows(simplex, simplex + n + 1);
          for (int32_t i = 0; i <= n; ++i) {
            simplex[i][0] = i;
            simplex[i][n] = c.values[i];
          }
          SortSimplex(simplex, n);
          for (int32_t i = 0; i <= n; ++i) {
            // Pointers exchanged; the doubles of each row never move.
            EXPECT_EQ(simplex[i], rows[c.order[i]]) << c.name << ", row " << i;
            EXPECT_EQ(simplex[i][0], c.order[i]) << c.name << ", row " << i;
          }
        },
        false);
  }
}

TEST(SortSimplexLastRow, GivesTheFullSortsOrderWhenOnlyTheLastRowChanged) {
  // Every table of 1 to 3 coordinates over these values (NaN, infinities,
  // both zeros, ties), sorted, then its last value replaced by each value.
  const double values[] = {kNaN, -INFINITY, -1, -0.0, 0.0, 1, 2, INFINITY};
  const int32_t kinds = 8;
  for (int32_t n = 1; n <= 3; ++n) {
    int32_t tables = 1;
    for (int32_t i = 0; i <= n; ++i) tables *= kinds;
    // These workspaces must last through the loop below, so RunTraced, which would free them, may
    // not be called inside it.
    SimplexTable full = NewTable(n), once = NewTable(n);
    // The code is read in base 8, lowest digit first: n+1 digits pick the rows' values and one
    // more picks the replacement. For n = 1, code 83 has the digits 3, 2, 1, so the values are
    // -0.0 and -1, and the last row then gets -INFINITY.
    for (int32_t code = 0; code < tables * kinds; ++code) {
      std::vector<double *> fullRows(full, full + n + 1), onceRows(once, once + n + 1);
      int32_t rest = code;
      for (int32_t i = 0; i <= n; ++i, rest /= kinds) full[i][n] = once[i][n] = values[rest % kinds];
      SortSimplex(full, n);
      SortSimplex(once, n);
      // Row n is now whichever row the sort left last, not the one filled last. Both tables had
      // the full sort's order before this single change, which is the state SortSimplexLastRow is
      // tested from.
      full[n][n] = once[n][n] = values[rest % kinds];
      SortSimplex(full, n);
      SortSimplexLastRow(once, n);
      for (int32_t i = 0; i <= n; ++i) {
        // The tables have separate storage, so rows are compared by their distance from their own
        // table's first row. This also tells tied rows apart, such as -0.0 and 0.0, which a
        // comparison of values would not.
        ASSERT_EQ(full[i] - fullRows[0], once[i] - onceRows[0]) << "n " << n << ", case " << code;
      }
      // Puts the pointers back in their first order, so each case starts with row i in its own
      // storage.
      for (int32_t i = 0; i <= n; ++i) full[i] = fullRows[i], once[i] = onceRows[i];
    }
  }
}

struct ConvergedCase {
  const char *name;
  std::vector<std::vector<double>> rows;  // n = 2: two coordinates and a value
  double coordinateTolerance, valueTolerance;
  bool converged;
};

// A row fails when an absolute difference from row 0 is greater than its tolerance. 1.75 against
// 1.5 gives 0.25, which is not above 0.25, so it passes. A NaN difference is not greater than
// anything and passes too, while equal rows fail at tolerance -1 because 0 > -1.
TEST(SimplexConverged, EveryRowAgainstRowZeroStrictly) {
  const std::vector<double> r0 = {1.5, -2.385, 7};
  const std::vector<ConvergedCase> table = {
      {"all equal, tolerances 0", {r0, r0, r0}, 0, 0, true},
      {"coordinate difference equal to the tolerance", {r0, {1.75, -2.385, 7}, r0}, 0.25, 0, true},
      {"negative difference equal to the tolerance", {r0, r0, {1.25, -2.385, 7}}, 0.25, 0, true},
      {"coordinate difference above the tolerance", {r0, r0, {1.5, -2.135, 7}}, 0.125, 1, false},
      {"only the last row and coordinate differ", {r0, r0, {1.5, -2.375, 7}}, 0.001, 1, false},
      {"value difference equal to the tolerance", {r0, {1.5, -2.385, 7.5}, r0}, 0, 0.5, true},
      {"value difference above the tolerance", {r0, {1.5, -2.385, 6.5}, r0}, 0, 0.25, false},
      {"NaN differences never fail", {r0, {kNaN, -2.385, kNaN}, r0}, 0, 0, true},
      {"NaN in row zero never fails", {{kNaN, -2.385, kNaN}, {3, -2.385, 9}, r0}, 0, 0, true},
      {"negative tolerance fails on any number", {r0, r0, r0}, -1, 1, false},
      {"negative value tolerance fails on any value", {r0, r0, r0}, 1, -1, false},
  };
  for (const ConvergedCase &c : table) {
    RunTraced(
        [&] {
          SimplexTable simplex = NewTable(2);
          for (int i = 0; i < 3; ++i) CopyVector(simplex[i], c.rows[i].data(), 3);
          EXPECT_EQ(SimplexConverged(simplex, 2, c.coordinateTolerance, c.valueTolerance),
                    c.converged)
              << c.name;
        },
        false);
  }
}

// The third entry of each row is its value, printed only in the second part. Rows come out as they
// stand, so 0.1, -0.5, 2 stays unsorted. Six decimals turn 1e-7 into 0.000000, while -0.0 keeps
// its sign.
TEST(PrintSimplex, VerticesThenValuesInFixedNotation) {
  std::string printed = RunTraced(
      [] {
        SimplexTable table = NewTable(2);
        const double rows[3][3] = {{1.5, -2.385, 0.1}, {1e6, 1e-7, -0.5}, {kNaN, -0.0, 2}};
        for (int i = 0; i < 3; ++i) CopyVector(table[i], rows[i], 3);
        PrintSimplex(table, 2, simplextest::Always());
      },
      false);  // prints to its observer, traced or not
  EXPECT_EQ(printed,
            "Vertices:\n"
            "1.500000  -2.385000  \n"
            "1000000.000000  0.000000  \n"
            "nan  -0.000000  \n"
            "Function Values:\n"
            "0.100000\n"
            "-0.500000\n"
            "2.000000\n");
}

}  // namespace

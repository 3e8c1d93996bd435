// areasum on the embedded host: results and shapes, every argument rule with
// its usage text and message, rejected classes, and memory after each call.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/module_test.h"

namespace {

using namespace moduletest::names;

// Compared whole with what a rejected call printed, so the line breaks at both ends count.
const char kUsage[] = "\nUsage:\narea = areasum (x, y, [weight])\n";

// One accepted call. The inputs are a function, not ready arrays, so that a case builds its arrays
// after the memory counts are taken and drops them before the counts are compared.
struct ResultCase {
  const char *name;
  std::function<std::vector<Array>()> inputs;
  size_t rows, columns;
  // Compared with ==, so the table keeps to areas that are exact in binary, such as 2.5.
  std::vector<double> areas;
};

// Without a weight each column of a matrix y is a curve; with one each row is, and the result is a
// column. Matrix values are listed column by column: {1, 0, 1, 1, 1, 2} as 2-by-3 has the rows 1 1
// 1 and 0 1 2. Times the weights 1 1 2 they are 1 1 2 and 0 1 4, with trapezoid areas 1 + 1.5 =
// 2.5 and 0.5 + 2.5 = 3.
TEST(Areasum, ResultsAndShapes) {
  const std::vector<ResultCase> table = {
      {"row x, row y",
       [] { return Args(Row({0, 1, 2}), Row({1, 1, 1})); }, 1, 1, {2}},
      {"row x, column y",
       [] { return Args(Row({0, 1, 2}), Column({1, 1, 1})); }, 1, 1, {2}},
      {"columns of a matrix",
       [] { return Args(Column({0, 1, 2}), Matrix(3, 2, {1, 1, 1, 0, 1, 2})); }, 1, 2, {2, 2}},
      {"weighted rows",
       [] { return Args(Column({0, 1, 2}), Matrix(2, 3, {1, 0, 1, 1, 1, 2}), Column({1, 1, 2})); }, 2, 1, {2.5, 3}},
      {"weighted vector",
       [] { return Args(Row({0, 1}), Row({2, 4}), Row({1, 0.5})); }, 1, 1, {2}},
      {"only the first weight column is read",
       [] { return Args(Column({0, 1, 2}), Matrix(2, 3, {1, 0, 1, 1, 1, 2}), Matrix(3, 4, {1, 1, 2, 9, 9, 9, 9, 9, 9, 9, 9, 9})); }, 2, 1, {2.5, 3}},
      {"empty x",
       [] { return Args(Matrix(0, 0), Row({1, 2})); }, 1, 1, {0}},
      {"empty y, 2x2 x", [] { return Args(Matrix(2, 2), Matrix(1, 0)); }, 1, 1, {0}},
      {"empty y with a weight",
       [] { return Args(Row({1}), Matrix(0, 3), Matrix(0, 0)); }, 1, 1, {0}},
      {"one sample", [] { return Args(Row({4}), Row({7})); }, 1, 1, {0}},
  };
  for (const ResultCase &c : table) {
    // Taken outside the inner block, whose end destroys the inputs and the result: what is still
    // counted after it was left behind by the call.
    ehost::Counts before = ehost::CurrentCounts();
    {
      std::vector<Array> inputs = c.inputs();
      ehost::CallResult result = CallBuilt("areasum", inputs);
      ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
      EXPECT_EQ(result.printed, "") << c.name;
      ASSERT_EQ(ehost::Rows(result.out.get()), c.rows) << c.name;
      ASSERT_EQ(ehost::Columns(result.out.get()), c.columns) << c.name;
      EXPECT_EQ(ehost::Values(result.out.get()), c.areas) << c.name;
    }
    EXPECT_EQ(ehost::CurrentCounts().liveBlocks, before.liveBlocks) << c.name;
    EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays) << c.name;
  }
}

using moduletest::ErrorCase;

// A case can break two rules, and its message then fixes which one is reported: with 3 x rows, a
// 3-by-2 y and 3 weight rows, both counts differ from the 2 y columns, and the x message is
// expected. The 1-by-2-by-2 x has four values like its y, so only its third dimension can refuse
// it.
TEST(Areasum, RejectedCallsPrintTheUsageAndTheirMessage) {
  // Lambdas in the table hold this by reference, so the table must not outlive the test.
  auto three = [] { return Row({0, 1, 2}); };
  const std::vector<ErrorCase> table = {
      {"one input", [&] { return Args(three()); }, "Incorrect number of input arguments!"},
      {"four inputs", [&] { return Args(three(), three(), three(), three()); },
       "Incorrect number of input arguments!"},
      {"matrix x", [] { return Args(Matrix(2, 2), Row({1, 2})); },
       "X must be a vector."},
      {"lengths differ", [&] { return Args(three(), Row({1, 2})); },
       "X and Y must be vectors of the same length."},
      {"x rows against y columns", [] { return Args(Column({0, 1, 2}), Matrix(3, 2), Column({1, 1, 1})); },
       "Number of X rows must equal number of Y columns\n if a weight was given."},
      {"y columns against weight rows", [] { return Args(Column({0, 1, 2}), Matrix(2, 3), Column({1, 1})); },
       "Number of Y columns must equal number of Weight rows."},
      {"row x with a matrix y", [] { return Args(Row({0, 1}), Matrix(2, 2)); },
       "X must be a column vector if Y is a matrix."},
      {"rows differ", [] { return Args(Column({0, 1, 2}), Matrix(2, 2)); },
       "X and Y must have the same number of rows."},
      // The weight must hold the values that are read.
      {"weight shorter than y", [&] { return Args(three(), three(), Row({1, 1})); },
       "Weight must hold one value for each sample."},
      {"weight with rows but no columns", [] { return Args(Column({0, 1, 2}), Matrix(2, 3), Matrix(3, 0)); },
       "Weight must hold one value for each sample."},
      {"weight with no rows and a matrix y", [] { return Args(Column({0, 1}), Matrix(2, 2), Matrix(0, 2)); },
       "Weight must hold one value for each sample."},
      // Ones (2, 2, 2) was read as 2-by-4 (a 1-by-4 result).
      {"y of three dimensions", [] { return Args(Column({0, 1}), ehost::DoubleArray({2, 2, 2})); },
       "Y must not have more than two dimensions."},
      {"x of three dimensions", [] { return Args(ehost::DoubleArray({1, 2, 2}), Row({1, 2, 3, 4})); },
       "X must not have more than two dimensions."},
      {"weight of three dimensions",
       [] { return Args(Column({0, 1}), Matrix(2, 2), ehost::DoubleArray({2, 1, 2})); },
       "Weight must not have more than two dimensions."},
  };
  moduletest::ExpectRejected("areasum", table, kUsage);
}

TEST(Areasum, ArgumentsThatAreNotRealDoubleArraysAreRejectedUnread) {
  // Each kind would be read past its end or as garbage if taken as doubles.
  const auto kinds = moduletest::NotRealDoubleKinds(1, 3);
  // Indexed by the position of the bad argument, so the order must stay x, y, weight.
  const char *messages[] = {"X must be a real double array.", "Y must be a real double array.",
                            "Weight must be a real double array."};
  for (size_t kind = 0; kind < kinds.size(); ++kind) {
    for (int position = 0; position < 3; ++position) {
      std::vector<Array> inputs;
      // The other two arguments are valid rows of three values, so only the replaced one can be at
      // fault: position 1 gives row, bad kind, row.
      for (int i = 0; i < 3; ++i) inputs.push_back(i == position ? kinds[kind]() : Row({0, 1, 2}));
      ehost::CallResult result = CallBuilt("areasum", inputs);
      EXPECT_FALSE(result.ok) << "kind " << kind << " at " << position;
      EXPECT_EQ(result.error, messages[position]) << "kind " << kind << " at " << position;
      EXPECT_EQ(result.printed, kUsage);
    }
  }
}

// A MATLAB statement that assigns nothing asks for no outputs, yet the first one becomes ans, so
// the area must be there: height 1 from 0 to 2 is 2.
TEST(Areasum, NoRequestedOutputStillFillsSlotZero) {
  std::vector<Array> inputs = Args(Row({0, 1, 2}), Row({1, 1, 1}));
  ehost::CallResult result = CallBuilt("areasum", inputs, 0);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(ehost::Values(result.out.get()), std::vector<double>{2});
}

}  // namespace

// simplexfit on the embedded host, with registered host functions that
// record every call: the result against the engine run directly, what the
// host function receives, the options of every length, the trace, the
// messages, allocation failures, and memory after each call.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/module_test.h"
#include "tests/modules/simplexfit/rosenbrock.h"
#include "kernel/simplex.h"
#include "kernel/simplex_steps.h"

using namespace curvetools;

namespace {

using namespace moduletest::names;

// The usage goes to the printed output, while the reason for a refusal is the error message, so
// tests compare the two separately. Comparing the whole printed text also shows that no trace line
// came before it.
const char kUsage[] = "Usage: simplexfit ('F', X0)\nCompatible with MATLAB's fmins function.\n";

// What one call of a host function received.
struct HostCallRecord {
  // The two vectors run in parallel: rows[i] and columns[i] belong to input i.
  std::vector<size_t> rows, columns;  // of every input
  // A copy made before the function's value is computed, so it shows the point as received even
  // when the function then writes into it.
  std::vector<double> point;          // input 1's values
  // Kept for comparing addresses, not for reading. The tests compare the entries after the point,
  // whose arrays they still own once the call has returned.
  std::vector<const mxArray *> inputs;
};

// Registers `name` as a host function that records its calls into *calls
// and returns value(point, extra inputs).
void RegisterRecorded(const std::string &name, std::vector<HostCallRecord> *calls,
                      std::function<double(double point[], int count, mxArray *inputs[])> value) {
  // The lambda keeps the calls pointer, so the vector must live until the name is unregistered.
  ehost::RegisterFunction(name, [calls, value](int, mxArray *outputs[], int inputCount,
                                               mxArray *inputs[]) {
    HostCallRecord record;
    for (int i = 0; i < inputCount; ++i) {
      record.rows.push_back(mxGetM(inputs[i]));
      record.columns.push_back(mxGetN(inputs[i]));
      record.inputs.push_back(inputs[i]);
    }
    if (inputCount > 0) record.point = ehost::Values(inputs[0]);
    // Recorded before value runs, so a call whose value function fails is still counted.
    calls->push_back(record);
    outputs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(outputs[0])[0] = value(mxGetPr(inputs[0]), inputCount, inputs);
  });
}

// The engine run directly on Rosenbrock, with its trace when verbose: the
// part printed while building the starting simplex, and the rest.
struct EngineRun {
  std::vector<double> best;
  std::string startTrace, minimizeTrace;
};
// The context is the std::string that the observer was set up with; each piece of trace text is
// appended to it.
void AppendTrace(const char *text, void *context) {
  *static_cast<std::string *>(context) += text;
}

// Runs the engine in its two stages instead of through SimplexMinimize, because the module prints
// a line of its own between them and the trace test has to insert it at that point.
EngineRun RunEngine(const std::vector<double> &start, int32_t cap, double tolerance1,
                    double tolerance2, bool verbose) {
  EngineRun run;
  int32_t n = static_cast<int32_t>(start.size());
  // Filled with NaN, which equals nothing, itself included: a coordinate the engine failed to
  // write makes a comparison fail instead of passing by chance.
  run.best.assign(n, kNaN);
  std::string printed;
  const SimplexObserver observer = {AppendTrace, &printed};
  const SimplexObserver *trace = verbose ? &observer : nullptr;
  std::vector<double> workspace(static_cast<size_t>(SimplexWorkspaceDoubles(n)));
  double *trial = nullptr;
  // The table and trial point into workspace, so the vector has to outlive both stages.
  SimplexTable table = LayOutSimplexTable(workspace.data(), n, &trial);
  MakeStartingSimplex(start.data(), n, RosenbrockObjective, nullptr, table, trace);
  // The mark is added even when the run is silent, so the search for it below finds it in either
  // case; both trace parts are then empty.
  printed += "|";  // no trace line holds this
  SimplexSettings settings = {cap, INT32_MAX, tolerance1, tolerance2, nullptr};
  SimplexResult result;
  MinimizeSimplex(table, RosenbrockObjective, nullptr, n, &settings, trial, trace,
                  run.best.data(), &result);
  // The first mark is the one added above. What comes before it was printed while the vertices
  // were filled, what follows comes from the minimization, and the mark itself is dropped.
  size_t split = printed.find('|');
  run.startTrace = printed.substr(0, split);
  run.minimizeTrace = printed.substr(split + 1);
  return run;
}

class Simplexfit : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reads two coordinates only when it is given two or more.
    RegisterRecorded("rosen", &calls_, [](double x[], int, mxArray *inputs[]) {
      // Rosenbrock reads x[1], which lies past the end of a point with one column or none. Such
      // points get the constant 0, so the empty start can be tested with the same function.
      return mxGetN(inputs[0]) >= 2 ? Rosenbrock(x) : 0.0;
    });
  }
  void TearDown() override { ehost::UnregisterFunction("rosen"); }

  // Calls simplexfit and checks that the call gave back all its memory.
  ehost::CallResult Call(const std::vector<Array> &inputs, int outputCount = 1) {
    // Cleared so that calls_ describes the latest call alone, which lets the table tests compare
    // counts from row to row.
    calls_.clear();
    // The inputs already exist at this point, so they count the same before and after and cancel
    // out.
    ehost::Counts before = ehost::CurrentCounts();
    ehost::CallResult result = CallBuilt("simplexfit", inputs, outputCount);
    ehost::Counts after = ehost::CurrentCounts();
    EXPECT_EQ(after.liveBlocks, before.liveBlocks);
    // The one array that may remain is the returned output, and a failed call may leave none. This
    // Call therefore suits zero or one output; a call with more would leave more arrays than the
    // check allows.
    EXPECT_EQ(after.liveArrays, before.liveArrays + (result.out != nullptr ? 1 : 0));
    return result;
  }

  std::vector<HostCallRecord> calls_;
};

TEST_F(Simplexfit, ReturnsTheEngineResultForTheNamedFunction) {
  ehost::CallResult result = Call(Args(Text("rosen"), Row({-1.2, 1})));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.printed, "");
  EXPECT_EQ(ehost::Rows(result.out.get()), 1u);
  // Exact equality: going through the host must not change a single bit. The cap of 400 is the
  // default of 200 evaluations for each of the two variables.
  EXPECT_EQ(ehost::Values(result.out.get()), RunEngine({-1.2, 1}, 400, 1e-4, 1e-4, false).best);
  // The default cap is 200 n evaluations, exceeded by at most n+1.
  EXPECT_LE(calls_.size(), 403u);
  // The starting simplex alone takes n + 1 = 3 calls, so more than 3 shows that the search went on
  // from there.
  EXPECT_GT(calls_.size(), 3u);
}

TEST_F(Simplexfit, FunctionHandleGoesThroughFevalWithTheExtraArguments) {
  std::vector<HostCallRecord> shifted;
  // The three inputs are the point and the two extra arguments. With 3 and 7 passed below, the
  // value is (x - 3)^2 + 7, whose minimum lies at x = 3.
  RegisterRecorded("shifted", &shifted, [](double x[], int count, mxArray *inputs[]) {
    EXPECT_EQ(count, 3);
    return (x[0] - mxGetScalar(inputs[1])) * (x[0] - mxGetScalar(inputs[1])) + mxGetScalar(inputs[2]);
  });
  // Input 4, the 9, is skipped. Were it passed on, the function would receive four inputs, and the
  // minimum would move to 9.
  std::vector<Array> inputs =
      Args(ehost::FunctionHandle("shifted"), Scalar(1), Row({0}), Scalar(9), Scalar(3), Scalar(7));
  ehost::CallResult result = Call(inputs);
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_FALSE(shifted.empty());
  for (const HostCallRecord &call : shifted) {
    ASSERT_EQ(call.inputs.size(), 3u);
    // The addresses are compared, not the values: the function gets the caller's own arrays and no
    // copies of them.
    EXPECT_EQ(call.inputs[1], inputs[4].get());  // input 5, then input 6
    EXPECT_EQ(call.inputs[2], inputs[5].get());
  }
  EXPECT_NEAR(ehost::Values(result.out.get())[0], 3, 1e-3);
  ehost::UnregisterFunction("shifted");
}

struct ArgumentCase {
  const char *name;
  int extraInputs;       // after the function, X0 and options
  // This is the point plus the extra inputs less the skipped one, and at least 1: with 2 extra
  // inputs the function receives 2, with none it still receives the point.
  size_t received;       // inputs of every host function call
  const char *countLine;
};

TEST_F(Simplexfit, InputFourIsSkippedAndTheRestFollowThePoint) {
  const std::vector<ArgumentCase> table = {
      {"three inputs", 0, 1, "Number of function arguments: 1\n"},
      {"four inputs", 1, 1, "Number of function arguments: 1\n"},
      {"five inputs", 2, 2, "Number of function arguments: 2\n"},
      {"six inputs", 3, 3, "Number of function arguments: 3\n"},
      {"fourteen inputs", 11, 11, "Number of function arguments: 11\n"},
  };
  for (const ArgumentCase &c : table) {
    // Element 14 caps the evaluations at 5, which ends each row's fit after one iteration and
    // makes the number of calls predictable. Element 1 turns on the trace, where the argument
    // count is printed.
    std::vector<Array> inputs = Args(Text("rosen"), Row({-1.2, 1}),
                                     Row({1, 1e-4, 1e-4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}));
    // Each extra input has its own value, starting at 10 for the skipped one.
    for (int i = 0; i < c.extraInputs; ++i) inputs.push_back(Scalar(10 + i));
    ehost::CallResult result = Call(inputs);
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_NE(result.printed.find(c.countLine), std::string::npos) << c.name;
    ASSERT_EQ(calls_.size(), 5u) << c.name;  // 3 + one iteration of 1 or 2
    for (const HostCallRecord &call : calls_) {
      ASSERT_EQ(call.inputs.size(), c.received) << c.name;
      // Index 0 is the point, so k starts at 1. Three inputs (function, X0, options) and the
      // skipped fourth come before the extras, hence the shift: k = 1 is inputs[4], the fifth
      // input.
      for (size_t k = 1; k < c.received; ++k) EXPECT_EQ(call.inputs[k], inputs[k + 3].get()) << c.name;
    }
  }
}

TEST_F(Simplexfit, TheFunctionSeesARowOfTheFirstNValues) {
  // A 2-by-3 X0: n = 3, its first three values in column-major order.
  ehost::CallResult result = Call(Args(Text("rosen"), Matrix(2, 3, {1, 2, 3, 4, 5, 6})));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(ehost::Rows(result.out.get()), 1u);
  // The number of variables is the column count of X0, 3, and not its 6 elements.
  EXPECT_EQ(ehost::Columns(result.out.get()), 3u);
  ASSERT_GE(calls_.size(), 4u);
  // The first vertex is the start scaled by 0.9. The values are written as products so that they
  // carry the rounding of a multiplication and can be compared exactly.
  EXPECT_EQ(calls_[0].point, (std::vector<double>{1 * 0.9, 2 * 0.9, 3 * 0.9}));
  // The second vertex takes the start itself and raises its first coordinate by a tenth, from 1 to
  // 1.1, leaving the others alone.
  EXPECT_EQ(calls_[1].point, (std::vector<double>{1.1, 2, 3}));
  for (const HostCallRecord &call : calls_) {
    EXPECT_EQ(call.rows[0], 1u);
    EXPECT_EQ(call.columns[0], 3u);
  }
}

TEST_F(Simplexfit, EmptyStartPointCallsTheFunctionOnceOnAnEmptyRow) {
  ehost::CallResult result = Call(Args(Text("rosen"), Matrix(0, 0)));
  ASSERT_TRUE(result.ok) << result.error;
  // With n = 0 the simplex has n + 1 = 1 vertex, which is evaluated once, and there is nothing to
  // search.
  ASSERT_EQ(calls_.size(), 1u);
  // The 0-by-0 start reaches the function as a 1-by-0 row, and the result below has the same
  // shape.
  EXPECT_EQ(calls_[0].rows[0], 1u);
  EXPECT_EQ(calls_[0].columns[0], 0u);
  EXPECT_EQ(ehost::Rows(result.out.get()), 1u);
  EXPECT_EQ(ehost::Columns(result.out.get()), 0u);
}

TEST_F(Simplexfit, WhatTheFunctionWritesIntoThePointIsKept) {
  // The point matrix is the engine's own storage: a coordinate raised to 0
  // there becomes the vertex, so the best point is exactly 0.
  std::vector<HostCallRecord> raised;
  RegisterRecorded("raised", &raised, [](double x[], int, mxArray *[]) {
    // Without this line the minimum would be at -1. With it a trial at -0.3, for example, is
    // stored as 0 and gives the value 1, the lowest the function can return.
    if (x[0] < 0) x[0] = 0;
    return (x[0] + 1) * (x[0] + 1);
  });
  ehost::CallResult result = Call(Args(Text("raised"), Scalar(1)));
  ASSERT_TRUE(result.ok) << result.error;
  // Exactly 0, not merely near it. Had the function written into a copy, the engine would have
  // kept a negative coordinate with the value 1 as its best vertex.
  EXPECT_EQ(ehost::Values(result.out.get()), std::vector<double>{0.0});
  ehost::UnregisterFunction("raised");
}

struct OptionsCase {
  const char *name;
  std::vector<double> options;
  bool traced;
  const char *capLine;  // null: not traced
  size_t calls;         // 0: not checked
};

TEST_F(Simplexfit, OptionsOfEveryLength) {
  // Thirteen elements come before the cap, which puts it at index 13, element 14 in MATLAB's
  // counting.
  auto with13 = [](double cap) {
    std::vector<double> options = {1, 1e-4, 1e-4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, cap};
    return options;
  };
  std::vector<double> fifteen = with13(7);
  fifteen.push_back(99);
  // The trace is on when element 1 differs from 0: NaN does, while -0 compares equal to 0. A cap
  // beyond 32 bits leaves the default of 400 in place and is not cut to the largest one. With a
  // cap of 1 the function is still called 3 times, because the starting simplex needs its n + 1
  // vertices whatever the cap is.
  const std::vector<OptionsCase> table = {
      {"one element 0: no trace", {0}, false, nullptr, 0},
      {"one element 1: trace", {1}, true, "   Max. Iteration: 400\n", 0},
      {"one element NaN: trace", {kNaN}, true, "   Max. Iteration: 400\n", 0},
      {"one element -0: no trace", {-0.0}, false, nullptr, 0},
      {"two elements", {1, 0.01}, true, "   Max. Iteration: 400\n", 0},
      {"three elements keep the default cap", {1, 0.01, 0.001}, true, "   Max. Iteration: 400\n", 0},
      {"thirteen elements keep the default cap", {1, 0.01, 0.001, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, true,
       "   Max. Iteration: 400\n", 0},
      {"cap 7", with13(7), true, "   Max. Iteration: 7\n", 0},
      {"cap 1: no iteration", with13(1), true, "   Max. Iteration: 1\n", 3},
      {"cap above 32 bits keeps the default", with13(3e9), true, "   Max. Iteration: 400\n", 0},
      {"cap infinite keeps the default", with13(INFINITY), true, "   Max. Iteration: 400\n", 0},
      {"largest cap", with13(2147483647), true, "   Max. Iteration: 2147483647\n", 0},
      {"elements after 13 are not read", fifteen, true, "   Max. Iteration: 7\n", 0},
  };
  for (const OptionsCase &c : table) {
    // An even length goes in as a column and an odd one as a row: the caps of 14 elements are
    // columns, and the vector of 15 is a row.
    bool column = c.options.size() % 2 == 0;  // rows and columns both are vectors
    Array options = column ? ehost::Column(c.options) : Row(c.options);
    ehost::CallResult result = Call(Args(Text("rosen"), Row({-1.2, 1}), std::move(options)));
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_EQ(!result.printed.empty(), c.traced) << c.name;
    if (c.capLine != nullptr) {
      EXPECT_NE(result.printed.find(c.capLine), std::string::npos) << c.name;
    }
    if (c.calls != 0) {
      EXPECT_EQ(calls_.size(), c.calls) << c.name;
    }
  }
}

// Element 14 was truncated toward zero, and a NaN or a negative value out
// of 32 bits kept the default: a cap of 0, -3 or 7.9 ran a search of
// nothing, or not the one asked for.  Each is refused, named, unread.
TEST_F(Simplexfit, CapsThatAreNotCountsAreRefused) {
  // The limits are not symmetric: -3e9 and -Inf are refused, while 3e9 and +Inf keep the default
  // in the table above. 2147483647.9 would fit 32 bits once truncated, but its fraction is enough
  // to refuse it.
  const std::vector<double> caps = {7.9,  -3.5, 0.0,          -0.0,         kNaN,
                                    -3e9, 0.5,  2147483647.9, -2147483648.9, -INFINITY};
  for (double cap : caps) {
    std::vector<double> options = {1, 1e-4, 1e-4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, cap};
    ehost::CallResult result = Call(Args(Text("rosen"), Row({-1.2, 1}), Row(options)));
    EXPECT_FALSE(result.ok) << cap;
    EXPECT_EQ(result.errorId, "curvetools:simplexfit:badOption") << cap;
    EXPECT_EQ(result.error, "Option 'options(14)' must be a whole number >= 1.") << cap;
    // Element 1 asks for the trace, yet nothing but the usage was printed, so the cap is checked
    // before the first trace line.
    EXPECT_EQ(result.printed, kUsage) << cap;
    EXPECT_TRUE(calls_.empty()) << cap;
  }
}

TEST_F(Simplexfit, TolerancesAndCapReachTheEngine) {
  // The tolerances and the cap all differ from the defaults (1e-4, 1e-4 and 400), and the two
  // tolerances differ from each other. The direct run below is given the same three.
  std::vector<double> options = {0, 0.01, 0.001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 37};
  ehost::CallResult result = Call(Args(Text("rosen"), Row({-1.2, 1}), Row(options)));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(ehost::Values(result.out.get()), RunEngine({-1.2, 1}, 37, 0.01, 0.001, false).best);
}

TEST_F(Simplexfit, TraceLineForLine) {
  ehost::CallResult result = Call(Args(Text("rosen"), Row({-1.2, 1}), Row({1, 0.001, 0.001})));
  ASSERT_TRUE(result.ok) << result.error;
  EngineRun engine = RunEngine({-1.2, 1}, 400, 0.001, 0.001, true);
  // The module's own lines frame the two parts of the engine's trace. The tolerances appear with
  // six decimals, so 0.001 reads 0.001000.
  std::string expected =
      "Got the input arguments:\n"
      "   Number of vars: 2\n"
      "   Max. Iteration: 400\n"
      "   Tolerance 1   : 0.001000\n"
      "   Tolerance 2   : 0.001000\n"
      "   Function name : rosen\n"
      "Number of function arguments: 1\n"
      "Getting the starting simplex.\n"
      "Creating a matrix for the function return.\n" +
      engine.startTrace + "Minimizing the simplex.\n" + engine.minimizeTrace;
  EXPECT_EQ(result.printed, expected);
  EXPECT_EQ(ehost::Values(result.out.get()), engine.best);
  // The engine's own trace starts and ends as it should.
  EXPECT_EQ(engine.startTrace.rfind("Filling the first vertex.\n", 0), 0u);
  // The expected text is built from the engine's own trace, so a trace empty on both sides would
  // still match; these two checks rule that out.
  EXPECT_NE(engine.minimizeTrace.find("Terminated after"), std::string::npos);
}

using moduletest::ErrorCase;

TEST_F(Simplexfit, RejectedCallsPrintTheUsageLinesAndTheirMessage) {
  // The rows below capture these helpers by reference, so both must stay in scope until the loop
  // over the table has finished.
  auto start = [] { return Row({-1.2, 1}); };
  auto name = [] { return Text("rosen"); };
  const char kCount[] = "Incorrect number of arguments.";
  const char kVector[] = "Argument 3 must be a vector.";
  const std::vector<ErrorCase> table = {
      {"no inputs", [] { return std::vector<Array>{}; }, kCount},
      {"one input", [&] { return Args(name()); }, kCount},
      {"fifteen inputs",
       [&] {
         std::vector<Array> inputs = Args(name(), start());
         // The function and the start point plus 13 more make 15 inputs, one above the limit of
         // 14.
         for (int i = 0; i < 13; ++i) inputs.push_back(Scalar(0));
         return inputs;
       },
       kCount},
      {"options 2-by-3", [&] { return Args(name(), start(), Matrix(2, 3)); }, kVector},
      {"function given as a number", [&] { return Args(Scalar(3), start()); },
       "Argument 1 must be a function name or a function handle."},
      {"start point 0-by-3", [&] { return Args(name(), Matrix(0, 3)); },
       "Argument 2 must be 0-by-0 when it is empty."},
      {"start point 2-by-0", [&] { return Args(name(), Matrix(2, 0)); },
       "Argument 2 must be 0-by-0 when it is empty."},
  };
  for (const ErrorCase &c : table) {
    std::vector<Array> inputs = c.inputs();
    ehost::CallResult result = Call(inputs);
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_EQ(result.error, c.message) << c.name;
    EXPECT_EQ(result.printed, kUsage) << c.name;
    // Each of these refusals comes before the first evaluation.
    EXPECT_TRUE(calls_.empty()) << c.name;
  }
}

TEST_F(Simplexfit, ArraysThatAreNotRealDoubleAreRejectedUnread) {
  std::vector<std::function<Array()>> kinds = {
      [] { return ehost::OfClass("int32", 1, 2); }, [] { return ehost::OfClass("single", 1, 2); },
      [] { return ehost::OfClass("logical", 1, 2); }, [] { return Text("ab"); },
      [] { return ehost::ComplexMatrix(1, 2); },     [] { return ehost::SparseMatrix(1, 2); },
      [] { return ehost::FunctionHandle("rosen"); },
  };
  for (size_t kind = 0; kind < kinds.size(); ++kind) {
    ehost::CallResult asStart = Call(Args(Text("rosen"), kinds[kind]()));
    EXPECT_EQ(asStart.error, "Argument 2 must be a real double array.") << kind;
    EXPECT_EQ(asStart.printed, kUsage) << kind;
    // The start point is a good one here, so the check gets past argument 2 and it is argument 3
    // that is named.
    ehost::CallResult asOptions = Call(Args(Text("rosen"), Row({1, 2}), kinds[kind]()));
    EXPECT_EQ(asOptions.error, "Argument 3 must be a real double array.") << kind;
    EXPECT_EQ(asOptions.printed, kUsage) << kind;
  }
}

TEST_F(Simplexfit, FailingHostFunctionEndsTheCall) {
  ehost::RegisterFunction("broken", [](int, mxArray *[], int, mxArray *[]) {
    mexErrMsgTxt("broken: no value here");
  });
  ehost::CallResult result = Call(Args(Text("broken"), Row({1, 2})));
  EXPECT_FALSE(result.ok);
  // The function's own message reaches the caller unchanged, without the module's text around it.
  // Call has also checked that the memory taken before the failure was given back.
  EXPECT_EQ(result.error, "broken: no value here");
  ehost::CallResult missing = Call(Args(Text("nosuchfunction"), Row({1, 2})));
  EXPECT_FALSE(missing.ok);
  // A name that is unknown to the host passes the argument checks; the error is the host's own,
  // raised when the function is to be called.
  EXPECT_EQ(missing.error, "Undefined function 'nosuchfunction'.");
  ehost::UnregisterFunction("broken");
}

TEST_F(Simplexfit, EveryRefusedBlockEndsTheCallWithOutOfMemory) {
  // A call takes a few blocks up front, none per evaluation: refusing any of
  // them ends the call with the message, and leaves nothing behind; from
  // some small count on, every call succeeds.
  long firstSuccess = -1;
  for (long successes = 0; successes <= 20; ++successes) {
    ehost::Counts before = ehost::CurrentCounts();
    ehost::LimitAllocations(successes);
    ehost::CallResult result = Call(Args(Text("rosen"), Row({-1.2, 1})));
    // The limit is lifted before anything is checked, so that it does not reach into the rest of
    // the test.
    ehost::LimitAllocations(-1);
    if (result.ok) {
      if (firstSuccess < 0) firstSuccess = successes;
    } else {
      // Once a call succeeds with some allowance, each larger one must succeed too. A later
      // refusal would mean that the number of blocks varies from call to call.
      EXPECT_LT(firstSuccess, 0) << "refused after success at " << successes;
      EXPECT_EQ(result.error, "Out of memory!") << successes;
      EXPECT_EQ(result.errorId, "curvetools:simplexfit:outOfMemory") << successes;
    }
    EXPECT_EQ(ehost::CurrentCounts().liveBlocks, before.liveBlocks) << successes;
  }
  // At least 1: with no block allowed the call must fail, which shows that the limit really
  // reaches the module.
  EXPECT_GE(firstSuccess, 1);
  // The bound is far below the number of evaluations, so a block taken for each evaluation would
  // push the first success beyond it.
  EXPECT_LE(firstSuccess, 8);
}

TEST_F(Simplexfit, NoRequestedOutputStillFillsSlotZero) {
  ehost::CallResult result = Call(Args(Text("rosen"), Row({-1.2, 1})), 0);
  ASSERT_TRUE(result.ok) << result.error;
  // MATLAB lets a function called without outputs still set the first one, which becomes ans; here
  // it holds the full row of two values.
  EXPECT_EQ(ehost::Columns(result.out.get()), 2u);
}

}  // namespace

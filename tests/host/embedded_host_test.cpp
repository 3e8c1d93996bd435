// The embedded host's promises: call-scoped memory released exactly once on
// every path, errors that end the call with their message, captured print
// text, and host functions reached through mexCallMATLAB (nested included).
// The sanitizer build runs these too, so a block released twice or never
// shows up there as well as in the counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "host/embedded/embedded_host.h"

namespace {

// A snapshot of the host's counters. Tests take one before they open a call and compare
// afterwards, so arrays that already existed do not show up as leaks.
ehost::Counts Now() { return ehost::CurrentCounts(); }

// Blocks and arrays are compared with the snapshot, but open calls with zero, so this must be
// called outside any RunInCall body.
void ExpectNothingLive(const ehost::Counts &before) {
  ehost::Counts after = Now();
  EXPECT_EQ(after.liveBlocks, before.liveBlocks);
  EXPECT_EQ(after.liveArrays, before.liveArrays);
  EXPECT_EQ(after.openCalls, 0);
}

TEST(EmbeddedHost, BlocksAndArraysAreReleasedAtTheEndOfACall) {
  ehost::Counts before = Now();
  ehost::CallResult result = ehost::RunInCall([] {
    // Neither this block nor the matrix below is freed by the body, so only the end of the call
    // can bring the counts back.
    auto *block = static_cast<double *>(mxCalloc(10, sizeof(double)));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(block[i], 0.0);  // zero-filled
    mxCreateDoubleMatrix(3, 4, mxREAL);
    mxFree(mxCalloc(5, 1));  // released at once, not again at the end
    // The count is 1 inside the body, which gives the zero that ExpectNothingLive asks for its
    // meaning.
    EXPECT_EQ(Now().openCalls, 1);
  });
  EXPECT_TRUE(result.ok);
  ExpectNothingLive(before);
}

TEST(EmbeddedHost, AnErrorEndsTheCallAndReleasesItsMemory) {
  ehost::Counts before = Now();
  bool ranPastError = false;
  ehost::CallResult result = ehost::RunInCall([&] {
    // Both pointers are dropped at once: after the error only the host's own record of the call
    // can find this memory.
    mxCalloc(100, sizeof(double));
    mxCreateDoubleMatrix(2, 2, mxREAL);
    mexPrintf("before %d\n", 1);
    // Control leaves the body here, so the flag below stays false, while the text printed earlier
    // is still delivered in result.printed.
    mexErrMsgTxt("Something is wrong.");
    ranPastError = true;
  });
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(ranPastError);
  EXPECT_EQ(result.error, "Something is wrong.");
  EXPECT_EQ(result.printed, "before 1\n");
  ExpectNothingLive(before);
}

TEST(EmbeddedHost, ABlockHandedToAnArrayIsReleasedOnce) {
  ehost::Counts before = Now();
  // The array keeps its own block and uses the handed one; both go once.
  ehost::CallResult result = ehost::RunInCall([] {
    mxArray *array = mxCreateDoubleMatrix(1, 1, mxREAL);
    auto *first = static_cast<double *>(mxCalloc(3, sizeof(double)));
    auto *second = static_cast<double *>(mxCalloc(3, sizeof(double)));
    mxSetPr(array, first);
    // This displaces first without an mxFree, so first is no longer reachable through the array
    // and the call itself has to release it.
    mxSetPr(array, second);
    // mxSetN changes only the shape and allocates nothing. It comes after the handover because the
    // array was made 1-by-1 and only the new block has room for 3 elements.
    mxSetN(array, 3);
    EXPECT_EQ(mxGetPr(array), second);
  });
  EXPECT_TRUE(result.ok);
  ExpectNothingLive(before);
}

TEST(EmbeddedHost, TheOutputKeepsAHandedBlockAfterTheCall) {
  ehost::Counts before = Now();
  ehost::RegisterFunction("handed", [](int, mxArray *outputs[], int, mxArray *[]) {
    outputs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    // The block is allocated in the nested call's scope but must outlive it: it has to move to the
    // caller together with the array, or the read after mexCallMATLAB would touch released memory.
    auto *data = static_cast<double *>(mxCalloc(2, sizeof(double)));
    data[0] = 2.5;
    data[1] = -1.0;
    mxSetPr(outputs[0], data);
    mxSetN(outputs[0], 2);
  });
  ehost::Array kept;
  ehost::CallResult result = ehost::RunInCall([&] {
    mxArray *out[1] = {nullptr};
    mexCallMATLAB(1, out, 0, nullptr, "handed");
    // The result belongs to this call now: readable until it ends.
    EXPECT_EQ(mxGetPr(out[0])[1], -1.0);
  });
  EXPECT_TRUE(result.ok);
  ExpectNothingLive(before);
  ehost::UnregisterFunction("handed");
}

TEST(EmbeddedHost, PrintedTextIsCapturedByteForByte) {
  // The pieces are joined with nothing added or trimmed: the two trailing spaces stay, the newline
  // comes from an argument, and the empty string leaves "||".
  ehost::CallResult result = ehost::RunInCall([] {
    mexPrintf("%lf  ", 1.25);
    mexPrintf("Iteration: %s", "Reflect.\n");
    mexPrintf("%d|%s|%g", -3, "", 1e-5);
  });
  EXPECT_EQ(result.printed, "1.250000  Iteration: Reflect.\n-3||1e-05");
}

TEST(EmbeddedHost, NaNIsBuiltIn) {
  ehost::CallResult result = ehost::RunInCall([] {
    mxArray *out[1] = {nullptr};
    mexCallMATLAB(1, out, 0, nullptr, "NaN");
    // A failed ASSERT returns from this lambda only, which keeps the reads below off a wrongly
    // shaped array; the test itself goes on.
    ASSERT_EQ(mxGetM(out[0]), 1u);
    ASSERT_EQ(mxGetN(out[0]), 1u);
    EXPECT_TRUE(std::isnan(mxGetPr(out[0])[0]));
  });
  EXPECT_TRUE(result.ok) << result.error;
}

// NaN(rows, columns) with counts that no array can have (a user's function
// named NaN is reached with whatever the caller passes) fails cleanly
// instead of converting them to sizes; negative counts give an empty array.
TEST(EmbeddedHost, NaNTakesOnlyCountsItCanMake) {
  const double kInf = HUGE_VAL;
  struct Case {
    double rows, columns;
    size_t m, n;          // the shape when it succeeds
    const char *message;  // the error otherwise
  };
  // Negative counts become 0, so (-1, 3) gives 0-by-3. 1e300 is a whole number as a double, so it
  // passes that check and fails on size instead. 65536 is fine alone, but 65536 by 65536 is 2^32
  // elements, or 2^35 bytes of doubles.
  const Case cases[] = {
      {2, 3, 2, 3, nullptr},
      {-1, 3, 0, 3, nullptr},
      {0, -1e300, 0, 0, nullptr},
      {std::nan(""), 1, 0, 0, "NaN: the counts must be whole numbers"},
      {1, kInf, 0, 0, "NaN: the counts must be whole numbers"},
      {-kInf, 1, 0, 0, "NaN: the counts must be whole numbers"},
      {1.5, 1, 0, 0, "NaN: the counts must be whole numbers"},
      {1e300, 1, 0, 0, "NaN: out of memory or dimension too large"},
      {65536, 65536, 0, 0, "NaN: out of memory or dimension too large"},
  };
  for (const Case &c : cases) {
    ehost::Counts before = Now();
    // No case expects 99, so a success that never filled in the shape would be noticed.
    size_t m = 99, n = 99;
    ehost::CallResult result = ehost::RunInCall([&] {
      mxArray *counts[2] = {mxCreateDoubleMatrix(1, 1, mxREAL), mxCreateDoubleMatrix(1, 1, mxREAL)};
      mxGetPr(counts[0])[0] = c.rows;
      mxGetPr(counts[1])[0] = c.columns;
      mxArray *out[1] = {nullptr};
      mexCallMATLAB(1, out, 2, counts, "NaN");
      m = mxGetM(out[0]);
      n = mxGetN(out[0]);
    });
    if (c.message == nullptr) {
      EXPECT_TRUE(result.ok) << c.rows << " " << c.columns << ": " << result.error;
      EXPECT_EQ(m, c.m);
      EXPECT_EQ(n, c.n);
    } else {
      EXPECT_FALSE(result.ok) << c.rows << " " << c.columns;
      EXPECT_EQ(result.error, c.message);
    }
    ExpectNothingLive(before);
  }
}

TEST(EmbeddedHost, NestedHostFunctionsAndFailuresEndEveryCallOnTheWay) {
  ehost::Counts before = Now();
  // outer calls inner, which doubles its argument or fails on a negative one.
  ehost::RegisterFunction("inner", [](int, mxArray *outputs[], int, mxArray *inputs[]) {
    double value = mxGetScalar(inputs[0]);
    mxCalloc(7, 8);  // released with inner's own scope
    // The error comes after the mxCalloc above, so the failing path also has a block to release.
    if (value < 0) mexErrMsgTxt("inner: negative");
    outputs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(outputs[0])[0] = 2 * value;
  });
  ehost::RegisterFunction("outer", [](int, mxArray *outputs[], int inputCount, mxArray *inputs[]) {
    mxArray *result[1] = {nullptr};
    // The inputs are passed on as they came; they belong to the caller's scope, not to this one.
    mexCallMATLAB(1, result, inputCount, inputs, "inner");
    outputs[0] = result[0];  // inner's output travels up two scopes
  });
  double seen = 0;
  ehost::CallResult ok = ehost::RunInCall([&] {
    mxArray *argument = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(argument)[0] = 1.5;
    mxArray *result[1] = {nullptr};
    mexCallMATLAB(1, result, 1, &argument, "outer");
    // The number is copied out here because the result array goes when the call ends. 1.5 doubled
    // gives the 3.0 checked below.
    seen = mxGetPr(result[0])[0];
  });
  EXPECT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(seen, 3.0);

  bool ranPastFailure = false;
  ehost::CallResult failed = ehost::RunInCall([&] {
    mxArray *argument = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(argument)[0] = -1.0;
    mxArray *result[1] = {nullptr};
    // The error raised in inner ends inner, outer and this body in turn, and its message arrives
    // unchanged.
    mexCallMATLAB(1, result, 1, &argument, "outer");
    ranPastFailure = true;
  });
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.error, "inner: negative");
  EXPECT_FALSE(ranPastFailure);

  ehost::CallResult unknown = ehost::RunInCall([] {
    mxArray *result[1] = {nullptr};
    mexCallMATLAB(1, result, 0, nullptr, "nosuchfunction");
  });
  EXPECT_EQ(unknown.error, "Undefined function 'nosuchfunction'.");
  // One check covers all three calls above: the success, the nested failure and the unknown name.
  ExpectNothingLive(before);
  // Registrations outlast the calls, so they are removed by hand to keep the names from reaching
  // later tests.
  ehost::UnregisterFunction("inner");
  ehost::UnregisterFunction("outer");
}

TEST(EmbeddedHost, FevalCallsAHandleWithTheRestOfItsArguments) {
  ehost::RegisterFunction("sumsq", [](int, mxArray *outputs[], int inputCount, mxArray *inputs[]) {
    double sum = 0;
    for (int i = 0; i < inputCount; ++i) sum += mxGetScalar(inputs[i]) * mxGetScalar(inputs[i]);
    outputs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(outputs[0])[0] = sum;
  });
  ehost::Array handle = ehost::FunctionHandle("sumsq");
  ehost::Array three = ehost::Scalar(3), four = ehost::Scalar(4);
  double seen = 0;
  ehost::CallResult result = ehost::RunInCall([&] {
    // The call only borrows these arrays; the ehost::Array objects outside still own them. feval
    // uses the first as the function and passes on the other two, so sumsq returns 9 + 16 = 25.
    // Passing the handle along as well would give it three inputs.
    mxArray *inputs[3] = {handle.get(), three.get(), four.get()};
    mxArray *out[1] = {nullptr};
    mexCallMATLAB(1, out, 3, inputs, "feval");
    seen = mxGetScalar(out[0]);
  });
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(seen, 25.0);
  ehost::UnregisterFunction("sumsq");
}

TEST(EmbeddedHost, AllocationLimitMakesCallocReturnNull) {
  // One allocation is allowed and the next returns null. That null does not end the call, so
  // result.ok stays true.
  ehost::LimitAllocations(1);
  ehost::CallResult result = ehost::RunInCall([] {
    EXPECT_NE(mxCalloc(1, 8), nullptr);
    EXPECT_EQ(mxCalloc(1, 8), nullptr);
  });
  // The limit outlasts the call, so it is lifted before the next one, whose null must come from
  // the size alone: SIZE_MAX / 2 elements of 8 bytes overflow size_t.
  ehost::LimitAllocations(-1);
  EXPECT_TRUE(result.ok);
  ehost::CallResult huge = ehost::RunInCall([] { EXPECT_EQ(mxCalloc(SIZE_MAX / 2, 8), nullptr); });
  EXPECT_TRUE(huge.ok);
}

TEST(EmbeddedHost, ClassTestsAndStrings) {
  ehost::Array text = ehost::Text("rosen");
  ehost::Array int32 = ehost::OfClass("int32", 1, 3);
  ehost::Array complex = ehost::ComplexMatrix(2, 2);
  ehost::Array sparse = ehost::SparseMatrix(2, 2);
  ehost::Array real = ehost::Matrix(2, 2);
  EXPECT_TRUE(mxIsChar(text.get()));
  EXPECT_FALSE(mxIsDouble(text.get()));
  EXPECT_FALSE(mxIsDouble(int32.get()));
  EXPECT_TRUE(mxIsClass(int32.get(), "int32"));
  EXPECT_TRUE(mxIsComplex(complex.get()));
  EXPECT_TRUE(mxIsSparse(sparse.get()));
  // Complex and sparse are properties apart from the class, so a plain real matrix has to be
  // tested for all three.
  EXPECT_TRUE(mxIsDouble(real.get()) && !mxIsComplex(real.get()) && !mxIsSparse(real.get()));
  char buffer[8];
  EXPECT_EQ(mxGetString(text.get(), buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "rosen");
  // A size of 4 leaves room for three characters and the terminator, hence "ros" and the return
  // value 1; "rosen" needs 6 bytes and fits the full buffer of 8.
  EXPECT_EQ(mxGetString(text.get(), buffer, 4), 1);  // truncated, still ended
  EXPECT_STREQ(buffer, "ros");
}

}  // namespace

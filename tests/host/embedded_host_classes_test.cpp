// Array classes and shapes: what each way of making an array gives to the
// class tests, the shape queries and mxGetScalar; text in and out of a call;
// copies and early release of every kind, which leave the call's counts
// where they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/embedded/embedded_host.h"

namespace {

TEST(EmbeddedHostClasses, EachKindAnswersTheClassAndShapeQueries) {
  struct Case {
    const char *name;
    std::function<mxArray *()> make;  // inside a call
    mxClassID id;
    const char *className;
    bool numeric;
    std::vector<size_t> dims;
    double scalar;  // mxGetScalar
  };
  const mwSize volume[] = {2, 3, 4};
  const mwSize trailingOnes[] = {5, 1, 1};
  const Case cases[] = {
      {"double scalar", [] { return mxCreateDoubleScalar(-2.385); }, mxDOUBLE_CLASS, "double",
       true, {1, 1}, -2.385},
      {"int32 matrix",
       [] {
         mxArray *a = mxCreateNumericMatrix(2, 2, mxINT32_CLASS, mxREAL);
         static_cast<int32_t *>(mxGetData(a))[0] = -7;
         return a;
       },
       mxINT32_CLASS, "int32", true, {2, 2}, -7},
      {"single row",
       [] {
         mxArray *a = mxCreateNumericMatrix(1, 3, mxSINGLE_CLASS, mxREAL);
         static_cast<float *>(mxGetData(a))[0] = 0.5f;
         return a;
       },
       mxSINGLE_CLASS, "single", true, {1, 3}, 0.5},
      {"uint8 volume", [&] { return mxCreateNumericArray(3, volume, mxUINT8_CLASS, mxREAL); },
       mxUINT8_CLASS, "uint8", true, {2, 3, 4}, 0},
      {"trailing ones dropped",
       [&] { return mxCreateNumericArray(3, trailingOnes, mxDOUBLE_CLASS, mxREAL); },
       mxDOUBLE_CLASS, "double", true, {5, 1}, 0},
      {"logical true", [] { return mxCreateLogicalScalar(1); }, mxLOGICAL_CLASS, "logical", false,
       {1, 1}, 1},
      {"text", [] { return mxCreateString("off"); }, mxCHAR_CLASS, "char", false, {1, 3}, 'o'},
      {"empty cell", [] { return mxCreateCellMatrix(0, 3); }, mxCELL_CLASS, "cell", false,
       {0, 3}, 0},
      {"struct array",
       [] {
         const char *names[] = {"a"};
         return mxCreateStructMatrix(2, 1, 1, names);
       },
       mxSTRUCT_CLASS, "struct", false, {2, 1}, 0},
  };
  for (const Case &c : cases) {
    ehost::Counts before = ehost::CurrentCounts();
    ehost::CallResult result = ehost::RunInCall([&] {
      const mxArray *a = c.make();
      size_t elements = 1;
      for (size_t extent : c.dims) elements *= extent;
      EXPECT_EQ(mxGetClassID(a), c.id) << c.name;
      EXPECT_STREQ(mxGetClassName(a), c.className) << c.name;
      EXPECT_TRUE(mxIsClass(a, c.className)) << c.name;
      EXPECT_EQ(mxIsNumeric(a), c.numeric) << c.name;
      EXPECT_EQ(mxIsLogical(a), c.id == mxLOGICAL_CLASS) << c.name;
      EXPECT_EQ(mxIsCell(a), c.id == mxCELL_CLASS) << c.name;
      EXPECT_EQ(mxIsStruct(a), c.id == mxSTRUCT_CLASS) << c.name;
      EXPECT_EQ(mxIsDouble(a), c.id == mxDOUBLE_CLASS) << c.name;
      EXPECT_EQ(mxIsChar(a), c.id == mxCHAR_CLASS) << c.name;
      ASSERT_EQ(mxGetNumberOfDimensions(a), c.dims.size()) << c.name;
      const mwSize *dims = mxGetDimensions(a);
      EXPECT_EQ(std::vector<size_t>(dims, dims + c.dims.size()), c.dims) << c.name;
      EXPECT_EQ(mxGetNumberOfElements(a), elements) << c.name;
      EXPECT_EQ(mxIsEmpty(a), elements == 0) << c.name;
      EXPECT_EQ(mxGetM(a), c.dims[0]) << c.name;
      EXPECT_EQ(mxGetM(a) * mxGetN(a), elements) << c.name;  // N: every later dimension
      EXPECT_EQ(mxGetScalar(a), c.scalar) << c.name;
      EXPECT_EQ(mxIsLogicalScalarTrue(a), c.id == mxLOGICAL_CLASS) << c.name;
      EXPECT_EQ(mxGetLogicals(a) != nullptr, c.id == mxLOGICAL_CLASS) << c.name;
    });
    EXPECT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays) << c.name;
  }
}

// The test constructors make what a caller passes: N-d arrays of any class.
TEST(EmbeddedHostClasses, TestConstructorsMakeNdArrays) {
  ehost::Array volume = ehost::DoubleArray({2, 1, 3}, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(mxGetNumberOfDimensions(volume.get()), 3u);
  EXPECT_EQ(mxGetN(volume.get()), 3u);
  EXPECT_EQ(ehost::Values(volume.get()), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  ehost::Array int16 = ehost::OfClass("int16", std::vector<size_t>{4, 4, 2});
  EXPECT_EQ(mxGetClassID(int16.get()), mxINT16_CLASS);
  EXPECT_EQ(mxGetNumberOfElements(int16.get()), 32u);
  ehost::Array no = ehost::Logical(false);
  EXPECT_TRUE(mxIsLogicalScalar(no.get()) && !mxIsLogicalScalarTrue(no.get()));
}

// mxArrayToString's text is a call block: released at the end of the call,
// or earlier with mxFree; null for what is not text, or when memory runs out.
TEST(EmbeddedHostClasses, TextLeavesAsACallBlock) {
  ehost::Array number = ehost::Scalar(1);
  ehost::Counts before = ehost::CurrentCounts();
  ehost::CallResult result = ehost::RunInCall([&] {
    char *kept = mxArrayToString(mxCreateString("fminsearch"));
    EXPECT_STREQ(kept, "fminsearch");
    EXPECT_EQ(ehost::CurrentCounts().liveBlocks, before.liveBlocks + 1);
    char *freed = mxArrayToString(mxCreateString(""));
    EXPECT_STREQ(freed, "");
    mxFree(freed);
    EXPECT_EQ(mxArrayToString(number.get()), nullptr);
    ehost::LimitAllocations(0);
    EXPECT_EQ(mxArrayToString(mxCreateString("x")), nullptr);
    ehost::LimitAllocations(-1);
  });
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(ehost::CurrentCounts().liveBlocks, before.liveBlocks);
  EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays);
}

// A copy is deep; releasing an array early releases what it holds and a call
// block it uses as data, so a loop that releases what it made stays flat.
TEST(EmbeddedHostClasses, CopiesAreDeepAndEarlyReleaseLeavesNothing) {
  const std::vector<std::function<mxArray *()>> kinds = {
      [] { return mxCreateDoubleMatrix(3, 2, mxCOMPLEX); },
      [] {
        mxArray *a = mxCreateDoubleMatrix(1, 1, mxREAL);
        mxSetPr(a, static_cast<double *>(mxCalloc(4, sizeof(double))));
        mxSetN(a, 4);
        return a;
      },
      [] {
        const char *names[] = {"inner", "list"};
        mxArray *s = mxCreateStructMatrix(1, 1, 2, names);
        mxArray *inner = mxCreateStructMatrix(1, 1, 1, names);
        mxSetField(inner, 0, "inner", mxCreateString("deep"));
        mxSetField(s, 0, "inner", inner);
        mxArray *list = mxCreateCellMatrix(2, 1);
        mxSetCell(list, 1, mxCreateNumericMatrix(1, 5, mxUINT8_CLASS, mxREAL));
        mxSetField(s, 0, "list", list);
        return s;
      },
  };
  ehost::CallResult result = ehost::RunInCall([&] {
    ehost::Counts flat = ehost::CurrentCounts();
    for (const auto &make : kinds) {
      mxArray *original = make();
      mxArray *copy = mxDuplicateArray(original);
      EXPECT_EQ(ehost::Dims(copy), ehost::Dims(original));
      EXPECT_NE(mxGetData(copy), mxGetData(original));
      mxDestroyArray(original);
      mxDestroyArray(copy);
      EXPECT_EQ(ehost::CurrentCounts().liveArrays, flat.liveArrays);
      EXPECT_EQ(ehost::CurrentCounts().liveBlocks, flat.liveBlocks);
    }
    // A held value released early leaves its field unset.
    const char *names[] = {"x"};
    mxArray *s = mxCreateStructMatrix(1, 1, 1, names);
    mxSetField(s, 0, "x", mxCreateDoubleScalar(1));
    mxDestroyArray(mxGetField(s, 0, "x"));
    EXPECT_EQ(mxGetField(s, 0, "x"), nullptr);
    mxDestroyArray(nullptr);  // nothing, as in the hosts
  });
  EXPECT_TRUE(result.ok) << result.error;
}

}  // namespace

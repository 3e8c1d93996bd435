// Structs and cells: an options struct read field by field, an info struct
// built with nested structs and a cell of texts, and the ownership rules of
// the real hosts, which the embedded host enforces (a break ends the test
// process with a line on stderr, shown here by death tests).
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/embedded/embedded_host.h"

namespace {

// An options struct as a caller passes it: fields empty, text, double, logical.
TEST(EmbeddedHostStructs, AnOptionsStructReadsFieldByField) {
  ehost::Array options = ehost::Struct({{"TolX", ehost::Scalar(2.5e-3)},
                                        {"Display", ehost::Text("iter")},
                                        {"MaxIter", nullptr},
                                        {"MaxFunEvals", ehost::Matrix(0, 0)},
                                        {"Parallel", ehost::Logical(true)}});
  const mxArray *s = options.get();
  ASSERT_TRUE(mxIsStruct(s));
  ASSERT_EQ(mxGetNumberOfFields(s), 5);
  EXPECT_STREQ(mxGetFieldNameByNumber(s, 1), "Display");
  EXPECT_EQ(mxGetFieldNameByNumber(s, 5), nullptr);
  EXPECT_EQ(mxGetFieldNumber(s, "Parallel"), 4);
  EXPECT_EQ(mxGetFieldNumber(s, "parallel"), -1);  // names are case-sensitive
  EXPECT_EQ(mxGetScalar(mxGetField(s, 0, "TolX")), 2.5e-3);
  EXPECT_EQ(mxGetFieldByNumber(s, 0, 0), mxGetField(s, 0, "TolX"));
  EXPECT_TRUE(mxIsLogicalScalarTrue(mxGetField(s, 0, "Parallel")));
  EXPECT_EQ(mxGetField(s, 0, "MaxIter"), nullptr);          // unset
  EXPECT_TRUE(mxIsEmpty(mxGetField(s, 0, "MaxFunEvals")));  // set to []
  EXPECT_EQ(mxGetField(s, 0, "NoSuchField"), nullptr);
  EXPECT_EQ(mxGetField(s, 1, "TolX"), nullptr);  // beyond the 1-by-1 struct
  ehost::CallResult result = ehost::RunInCall([&] {
    char *display = mxArrayToString(mxGetField(s, 0, "Display"));
    EXPECT_STREQ(display, "iter");
  });
  EXPECT_TRUE(result.ok) << result.error;
}

// An info struct of a file: nested structs, a 1-by-2 struct array, a cell of
// texts, a field added later.  Built by a module and handed out; everything
// it holds comes out with it and goes with it.
void MakeInfo(int, mxArray *outputs[], int, const mxArray *[]) {
  const char *top[] = {"Filename", "Dimensions", "Attributes"};
  mxArray *s = mxCreateStructMatrix(1, 1, 3, top);
  mxSetField(s, 0, "Filename", mxCreateString("scan.mnc"));
  const char *dimension[] = {"Name", "Length"};
  mxArray *dims = mxCreateStructMatrix(1, 2, 2, dimension);
  const char *names[] = {"xspace", "time"};
  for (mwIndex i = 0; i < 2; ++i) {
    mxSetField(dims, i, "Name", mxCreateString(names[i]));
    mxSetField(dims, i, "Length", mxCreateDoubleScalar(128.0 / (i + 1)));
  }
  mxSetField(s, 0, "Dimensions", dims);
  mxArray *attributes = mxCreateCellMatrix(1, 2);
  mxSetCell(attributes, 0, mxCreateString("history"));
  mxSetCell(attributes, 1, mxCreateString("patient"));
  mxSetField(s, 0, "Attributes", attributes);
  if (mxAddField(s, "Version") != 3 || mxAddField(s, "Version") != -1)
    mexErrMsgTxt("mxAddField numbered the field wrongly");
  mxSetField(s, 0, "Version", mxCreateDoubleScalar(2));
  // A value held by a copy is a copy: replacing it leaves s as it was.
  mxArray *copy = mxDuplicateArray(s);
  mxDestroyArray(mxGetField(copy, 0, "Filename"));
  mxSetField(copy, 0, "Filename", mxCreateString("other.mnc"));
  outputs[0] = s;
  outputs[1] = copy;
}

TEST(EmbeddedHostStructs, ANestedInfoStructSurvivesTheCallAndGoesWithIt) {
  ehost::Counts before = ehost::CurrentCounts();
  {
    ehost::CallResult result = ehost::Call({"/nowhere/info.so", &MakeInfo}, {}, 2);
    ASSERT_TRUE(result.ok) << result.error;
    const mxArray *info = result.out.get();
    EXPECT_EQ(ehost::FieldNames(info),
              (std::vector<std::string>{"Filename", "Dimensions", "Attributes", "Version"}));
    EXPECT_EQ(ehost::TextOf(ehost::FieldValue(info, "Filename")), "scan.mnc");
    EXPECT_EQ(ehost::TextOf(ehost::FieldValue(result.Output(1), "Filename")), "other.mnc");
    const mxArray *dims = ehost::FieldValue(info, "Dimensions");
    EXPECT_EQ(ehost::Dims(dims), (std::vector<size_t>{1, 2}));
    EXPECT_EQ(ehost::TextOf(ehost::FieldValue(dims, "Name", 1)), "time");
    EXPECT_EQ(mxGetScalar(ehost::FieldValue(dims, "Length", 1)), 64.0);
    EXPECT_EQ(ehost::CellTexts(ehost::FieldValue(info, "Attributes")),
              (std::vector<std::string>{"history", "patient"}));
    EXPECT_EQ(mxGetScalar(ehost::FieldValue(info, "Version")), 2.0);
    EXPECT_THROW(ehost::FieldValue(info, "Missing"), std::runtime_error);
  }
  EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays);
  EXPECT_EQ(ehost::CurrentCounts().liveBlocks, before.liveBlocks);
}

// Field names a struct may not have end the call, as in the hosts.
TEST(EmbeddedHostStructs, FieldNamesMustBeIdentifiers) {
  struct Case {
    std::vector<const char *> names;
    const char *error;  // null: accepted
  };
  const std::string tooLong(64, 'x');
  const Case cases[] = {
      {{"TolX", "max_iter2"}, nullptr},
      {{"a-b"}, "mxCreateStructMatrix: a field name is not a valid identifier"},
      {{"2nd"}, "mxCreateStructMatrix: a field name is not a valid identifier"},
      {{""}, "mxCreateStructMatrix: a field name is not a valid identifier"},
      {{tooLong.c_str()}, "mxCreateStructMatrix: a field name is not a valid identifier"},
      {{"x", "x"}, "mxCreateStructMatrix: a field name is repeated"},
  };
  for (const Case &c : cases) {
    ehost::Counts before = ehost::CurrentCounts();
    std::vector<const char *> names = c.names;
    ehost::CallResult result = ehost::RunInCall([&] {
      mxCreateStructMatrix(1, 1, static_cast<int>(names.size()), names.data());
    });
    EXPECT_EQ(result.ok, c.error == nullptr) << names[0];
    EXPECT_EQ(result.error, c.error != nullptr ? c.error : "") << names[0];
    EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays);
  }
}

// What a real host would leak on, crash on or change its caller's data with.
TEST(EmbeddedHostStructsDeathTest, BreakingAnOwnershipRuleEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ehost::Array input = ehost::Struct({{"x", ehost::Scalar(1)}});
  struct Case {
    const char *name;
    std::function<void()> body;
    const char *stderrPattern;
  };
  const Case cases[] = {
      {"a held field overwritten (the old value would leak)",
       [] {
         const char *names[] = {"x"};
         mxArray *s = mxCreateStructMatrix(1, 1, 1, names);
         mxSetField(s, 0, "x", mxCreateDoubleScalar(1));
         mxSetField(s, 0, "x", mxCreateDoubleScalar(2));
       },
       "over a value still held"},
      {"an input released",
       [&] { mxDestroyArray(const_cast<mxArray *>(ehost::FieldValue(input.get(), "x"))); },
       "does not own"},
      {"an input put into a struct",
       [&] {
         mxArray *cell = mxCreateCellMatrix(1, 1);
         mxSetCell(cell, 0, input.get());
       },
       "does not own or that is held already"},
      {"an array released twice",
       [] {
         mxArray *a = mxCreateDoubleScalar(1);
         mxDestroyArray(a);
         mxDestroyArray(a);
       },
       "not live"},
      {"a field that the struct does not have",
       [] {
         const char *names[] = {"x"};
         mxSetField(mxCreateStructMatrix(1, 1, 1, names), 0, "y", mxCreateDoubleScalar(1));
       },
       "no such field"},
  };
  for (const Case &c : cases) {
    EXPECT_DEATH(ehost::RunInCall(c.body), c.stderrPattern) << c.name;
  }
}

}  // namespace

// simplexfit's fminsearch forms on the embedded host: the four outputs
// against the engine, optimset structs, and the faults that were mended:
// each result released once read, Ctrl-C between evaluations, results
// that are not real numeric scalars and char-matrix names, a nested call's
// trace, and NaN everywhere.
#include <gtest/gtest.h>
#include <math.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/support/module_test.h"
#include "tests/modules/simplexfit/rosenbrock.h"
#include "kernel/simplex.h"

using namespace curvetools;

namespace {

using namespace moduletest::names;

// A registered host function whose value is value(x); counts its calls.
struct Registered {
  std::string name;
  int calls = 0;
  // The lambda holds this, so the object must stay where it was built until the destructor
  // unregisters the name. The count goes up before value runs, so a value that reads self->calls
  // sees 1 on the first call and 10 on the tenth.
  Registered(const std::string &n, std::function<mxArray *(const double *x, Registered *)> value)
      : name(n) {
    ehost::RegisterFunction(name, [this, value](int, mxArray *outputs[], int, mxArray *inputs[]) {
      ++calls;
      outputs[0] = value(mxGetPr(inputs[0]), this);
    });
  }
  ~Registered() { ehost::UnregisterFunction(name); }
};

// The new 1-by-1 array belongs to whoever receives it: a host function hands it over through
// outputs[0].
mxArray *NewScalar(double v) {
  mxArray *a = mxCreateDoubleMatrix(1, 1, mxREAL);
  mxGetPr(a)[0] = v;
  return a;
}

// The output count defaults to 1, so a test that reads the value, the exitflag or the output
// struct has to ask for 2, 3 or 4.
ehost::CallResult Fit(const std::vector<Array> &inputs, int outputCount = 1) {
  return moduletest::CallLeavingOnlyOutputs("simplexfit", inputs, outputCount);
}

TEST(SimplexfitOutputs, FourOutputsAreTheEnginesResult) {
  Registered rosen("rosen", [](const double *x, Registered *) { return NewScalar(Rosenbrock(x)); });
  std::vector<double> start = {-1.2, 1};
  std::vector<double> workspace(static_cast<size_t>(SimplexWorkspaceDoubles(2)));
  // The same limits the module uses without options: a cap of 200 evaluations per variable, 200 *
  // 2 = 400 here, and both tolerances 1e-4. INT32_MAX leaves the iterations in effect unlimited.
  // Should a default change, these numbers must follow or the comparison below breaks.
  SimplexSettings settings = {400, INT32_MAX, 1e-4, 1e-4, nullptr};
  double best[2];
  SimplexResult engine;
  SimplexMinimize(start.data(), 2, RosenbrockObjective, nullptr, &settings, workspace.data(),
                  nullptr, best, &engine);

  ehost::CallResult result = Fit(Args(Text("rosen"), Row(start)), 4);
  ASSERT_TRUE(result.ok) << result.error;
  // Compared bit for bit, without a tolerance. This works because both sides evaluate the same
  // inline Rosenbrock, with its operations in the same order.
  EXPECT_EQ(ehost::Values(result.Output(0)), (std::vector<double>{best[0], best[1]}));
  EXPECT_EQ(ehost::Values(result.Output(1)), std::vector<double>{engine.bestValue});
  // Exitflag 1 goes with the message checked further down, that the tolerances stopped the search;
  // a search ended by its cap gives 0.
  EXPECT_EQ(ehost::Values(result.Output(2)), std::vector<double>{1});
  const mxArray *output = result.Output(3);
  EXPECT_EQ(ehost::FieldNames(output),
            (std::vector<std::string>{"iterations", "funcCount", "algorithm", "message"}));
  EXPECT_EQ(ehost::Values(ehost::FieldValue(output, "iterations")),
            std::vector<double>{static_cast<double>(engine.iterations)});
  EXPECT_EQ(ehost::Values(ehost::FieldValue(output, "funcCount")),
            std::vector<double>{static_cast<double>(engine.evaluations)});
  // The engine's own count must agree with what the host function saw, so funcCount is a true
  // number of calls and not an estimate.
  EXPECT_EQ(rosen.calls, engine.evaluations);
  EXPECT_EQ(ehost::TextOf(ehost::FieldValue(output, "algorithm")),
            "Nelder-Mead simplex direct search");
  EXPECT_NE(ehost::TextOf(ehost::FieldValue(output, "message")).find("tolerances stopped"),
            std::string::npos);
  EXPECT_EQ(result.printed, "");
}

TEST(SimplexfitOutputs, TwoOrThreeOutputsFillOnlyTheirSlots) {
  Registered bowl("bowl", [](const double *x, Registered *) { return NewScalar((x[0] - 3) * (x[0] - 3)); });
  for (int count : {2, 3}) {
    ehost::CallResult result = Fit(Args(Text("bowl"), Scalar(1)), count);
    ASSERT_TRUE(result.ok) << result.error;
    // Slots below the requested count are filled and the others stay null: for a count of 2, slots
    // 0 and 1 are set and slots 2 and 3 are not.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(result.Output(k) != nullptr, k < count) << count << " " << k;
  }
  ehost::CallResult five = Fit(Args(Text("bowl"), Scalar(1)), 5);
  EXPECT_FALSE(five.ok);
  EXPECT_EQ(five.errorId, "curvetools:simplexfit:wrongOutputCount");
  // One fit of this bowl from 1 takes 45 evaluations and the loop made two fits, so 90 in all. A
  // refusal that came after the search had started would raise the number. A change in the
  // engine's steps changes the 45.
  EXPECT_EQ(bowl.calls, 2 * 45);  // the five-output call never ran
}

TEST(SimplexfitOutputs, OptimsetStructs) {
  Registered bowl("bowl", [](const double *x, Registered *) { return NewScalar((x[0] - 3) * (x[0] - 3)); });
  // The reference for this test: the option sets below that amount to the defaults must give
  // exactly this x.
  ehost::CallResult plain = Fit(Args(Text("bowl"), Scalar(1)), 3);
  // Unset fields are the defaults: the same bits as no options.
  ehost::CallResult unset = Fit(
      Args(Text("bowl"), Scalar(1),
           ehost::Struct({{"TolX", nullptr}, {"TolFun", nullptr}, {"MaxFunEvals", nullptr},
                          {"MaxIter", nullptr}, {"Display", nullptr}, {"OutputFcn", nullptr},
                          {"Jacobian", nullptr}, {"UseParallel", nullptr}})),
      3);
  ASSERT_TRUE(unset.ok) << unset.error;
  // A null field value stands for an option left unset, so fields such as OutputFcn, Jacobian and
  // UseParallel do no harm when they are present but empty.
  EXPECT_EQ(ehost::Values(unset.Output(0)), ehost::Values(plain.Output(0)));
  // The cap as a struct field, names in any case.
  ehost::CallResult capped =
      Fit(Args(Text("bowl"), Scalar(1), ehost::Struct({{"maxfunevals", Scalar(5)}})), 4);
  ASSERT_TRUE(capped.ok) << capped.error;
  // Exitflag 0 tells a search ended by its cap from one ended by its tolerances (1) and from one
  // that found no finite value (-1).
  EXPECT_EQ(ehost::Values(capped.Output(2)), std::vector<double>{0});
  EXPECT_NE(ehost::TextOf(ehost::FieldValue(capped.Output(3), "message")).find("MaxFunEvals = 5"),
            std::string::npos);
  // MATLAB's default text for the cap is the default.
  ehost::CallResult text = Fit(
      Args(Text("bowl"), Scalar(1), ehost::Struct({{"MaxFunEvals", Text("200*numberOfVariables")}})));
  ASSERT_TRUE(text.ok) << text.error;
  EXPECT_EQ(ehost::Values(text.Output(0)), ehost::Values(plain.Output(0)));

  struct Refused {
    const char *name;
    // A function instead of an array, so that each row builds its options afresh just before its
    // own call.
    std::function<Array()> options;
    const char *id;
    const char *message;
  };
  // In the first row TolX is a good field, yet the one unknown name refuses the whole struct, and
  // the message quotes it. In the last row true would convert to 1, a valid count, but the class
  // alone is enough to refuse it.
  const std::vector<Refused> table = {
      {"unknown field", [] { return ehost::Struct({{"TolX", Scalar(1)}, {"Colour", Scalar(2)}}); },
       "curvetools:simplexfit:unknownOption",
       "Unknown option field 'Colour': optimset does not know it."},
      {"text tolerance", [] { return ehost::Struct({{"TolFun", Text("tiny")}}); },
       "curvetools:simplexfit:badOption", "Option 'TolFun' must be a real number."},
      {"display", [] { return ehost::Struct({{"Display", Text("everything")}}); },
       "curvetools:simplexfit:badOption",
       "Option 'Display' must be 'off', 'none', 'notify', 'final' or 'iter'."},
      {"logical cap", [] { return ehost::Struct({{"MaxIter", ehost::Logical(true)}}); },
       "curvetools:simplexfit:badOption", "Option 'MaxIter' must be a real number."},
  };
  for (const Refused &c : table) {
    ehost::CallResult result = Fit(Args(Text("bowl"), Scalar(1), c.options()));
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_EQ(result.errorId, c.id) << c.name;
    EXPECT_EQ(result.error, c.message) << c.name;
  }
}

// Each result was kept until the call ended.
TEST(SimplexfitOutputs, EachResultIsReleasedOnceRead) {
  std::vector<long> live;
  Registered bowl("bowl", [&live](const double *x, Registered *) {
    // Taken on entry, before this call creates its own result. If the module held on to earlier
    // results, evaluation k would find k more live arrays than evaluation 0.
    live.push_back(ehost::CurrentCounts().liveArrays);
    return NewScalar((x[0] - 3) * (x[0] - 3));
  });
  ehost::CallResult result = Fit(Args(Text("bowl"), Scalar(1)));
  ASSERT_TRUE(result.ok) << result.error;
  // Guards the loop below, which would pass without comparing anything if the function had been
  // called just once.
  ASSERT_GT(live.size(), 40u);
  for (size_t k = 1; k < live.size(); ++k) EXPECT_EQ(live[k], live[0]) << "evaluation " << k;
}

// Ctrl-C was ignored.  The check comes before every
// evaluation: the one after the request is never made.
TEST(SimplexfitOutputs, InterruptEndsTheCallBeforeTheNextEvaluation) {
  Registered bowl("bowl", [](const double *x, Registered *self) {
    // The tenth call still returns its value normally; the request takes effect at the check
    // before evaluation 11. The test is for equality, so when the second fit carries the count on
    // from 10 no new request is made.
    if (self->calls == 10) ehost::RequestInterrupt();
    return NewScalar((x[0] - 3) * (x[0] - 3));
  });
  ehost::CallResult result = Fit(Args(Text("bowl"), Scalar(1)), 4);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.errorId, "curvetools:simplexfit:interrupted");
  EXPECT_EQ(result.error, "Interrupted (Ctrl-C): no result.");
  EXPECT_EQ(bowl.calls, 10);
  // Four outputs were asked for, but an interrupted call hands back no partial result.
  EXPECT_EQ(result.Output(0), nullptr);
  // The host is usable again.
  ehost::CallResult again = Fit(Args(Text("bowl"), Scalar(1)));
  // This also shows that the first call used up the request: one still pending would end this fit
  // before its first evaluation.
  EXPECT_TRUE(again.ok) << again.error;
}

// "abc" was read as 97, a char matrix as a name gave
// "function '' not found".
TEST(SimplexfitOutputs, ResultsThatAreNotRealNumericScalarsAreRefused) {
  struct Case {
    const char *name;
    std::function<mxArray *()> value;
  };
  const std::vector<Case> table = {
      {"text", [] { return mxCreateString("abc"); }},
      {"two numbers", [] { return mxCreateDoubleMatrix(1, 2, mxREAL); }},
      {"empty", [] { return mxCreateDoubleMatrix(0, 0, mxREAL); }},
      {"logical", [] { return mxCreateLogicalScalar(true); }},
      {"complex", [] { return mxCreateDoubleMatrix(1, 1, mxCOMPLEX); }},
      {"cell", [] { return mxCreateCellMatrix(1, 1); }},
  };
  for (const Case &c : table) {
    // The lambda refers to c, which outlives odd: the destructor at the end of each pass
    // unregisters the name before the next row registers it again.
    Registered odd("odd", [&c](const double *, Registered *) { return c.value(); });
    ehost::CallResult result = Fit(Args(Text("odd"), Scalar(1)));
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_EQ(result.errorId, "curvetools:simplexfit:notRealScalar") << c.name;
    // The first result is refused at once, so the search does not go on with a value it could not
    // read.
    EXPECT_EQ(odd.calls, 1) << c.name;
  }
  // Other numeric classes are converted.
  Registered integer("integer", [](const double *x, Registered *) {
    mxArray *a = mxCreateNumericMatrix(1, 1, mxINT32_CLASS, mxREAL);
    // Truncation gives the function a flat floor: at x = 1 the value is 2000, but at x = 2.9995
    // the product is about 0.5 and becomes 0. Points less than 0.001 from 3 therefore look equally
    // good.
    static_cast<int32_t *>(mxGetData(a))[0] = static_cast<int32_t>(1000 * fabs(x[0] - 3));
    return a;
  });
  ehost::CallResult result = Fit(Args(Text("integer"), Scalar(1), Row({0, 1e-4, 1})));
  ASSERT_TRUE(result.ok) << result.error;
  // The wide margin follows from that flat floor, on which the search cannot tell one point from
  // another.
  EXPECT_NEAR(ehost::Values(result.out.get())[0], 3, 1e-2);
}

TEST(SimplexfitOutputs, NamesMustBeOneRowOfText) {
  // The third array is 1-by-2-by-2. mxGetM gives 1 for it and mxGetN gives 4, so a check of the
  // row count alone would take it for a name of four characters. The std::function wrappers give
  // the three lambdas one common type, which the braced list needs.
  for (auto name : {std::function<Array()>([] { return ehost::OfClass("char", 2, 2); }),
                    std::function<Array()>([] { return ehost::OfClass("char", 0, 0); }),
                    std::function<Array()>([] { return ehost::OfClass("char", {1, 2, 2}); })}) {
    ehost::CallResult result = Fit(Args(name(), Scalar(1)));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorId, "curvetools:simplexfit:nameNotRow");
    EXPECT_EQ(result.error, "Argument 1 must be one row of text when it is a name.");
  }
}

// A function NaN everywhere gave 0.9 times the start.
TEST(SimplexfitOutputs, NaNEverywhereIsNoMinimum) {
  Registered nan("nan", [](const double *, Registered *) { return NewScalar(kNaN); });
  ehost::CallResult result = Fit(Args(Text("nan"), Row({4, 5})), 4);
  // Finding no minimum is not an error in itself: the call succeeds, and the NaN outputs and
  // exitflag -1 carry the news.
  ASSERT_TRUE(result.ok) << result.error;
  for (double v : ehost::Values(result.Output(0))) EXPECT_TRUE(std::isnan(v));
  EXPECT_TRUE(std::isnan(ehost::Values(result.Output(1))[0]));
  EXPECT_EQ(ehost::Values(result.Output(2)), std::vector<double>{-1});
  // FunValCheck on ends the call at the first NaN instead.
  nan.calls = 0;
  ehost::CallResult checked =
      Fit(Args(Text("nan"), Row({4, 5}), ehost::Struct({{"FunValCheck", Text("on")}})));
  EXPECT_EQ(checked.errorId, "curvetools:simplexfit:valueNotFinite");
  // The count was set back to 0 before this fit, so 1 means that the first NaN ended it.
  EXPECT_EQ(nan.calls, 1);
}

// A nested simplexfit switched off the outer trace.  The
// outer function calls simplexfit itself (silent); the outer trace must be
// the one the same function gives without the inner call.
TEST(SimplexfitOutputs, NestedCallKeepsTheOuterTrace) {
  const ehost::Module &module = ehost::LoadBuiltModule("simplexfit");
  // Puts the module's own entry point under its own name, so that mexCallMATLAB can enter it again
  // while an outer call is still running. The const_cast is needed because C++ does not convert
  // mxArray ** to const mxArray ** by itself.
  ehost::RegisterFunction("simplexfit", [&module](int nout, mxArray *outputs[], int nin,
                                                  mxArray *inputs[]) {
    module.entry(nout, outputs, nin, const_cast<const mxArray **>(inputs));
  });
  Registered inner("inner", [](const double *x, Registered *) { return NewScalar((x[0] - 1) * (x[0] - 1)); });
  int innerFits = 0;
  Registered outer("outer", [&innerFits](const double *x, Registered *) {
    mxArray *args[2] = {mxCreateString("inner"), NewScalar(0.5)};
    mxArray *found[1] = {nullptr};
    mexCallMATLAB(1, found, 2, args, "simplexfit");
    ++innerFits;
    // The inner result is read but multiplied by 0, so with a finite inner x the value equals that
    // of plain. A NaN from the inner fit would survive the product and make the two traces differ.
    double v = (x[0] - 3) * (x[0] - 3) + 0 * mxGetPr(found[0])[0];
    mxDestroyArray(found[0]);
    return NewScalar(v);
  });
  Registered plain("plain", [](const double *x, Registered *) { return NewScalar((x[0] - 3) * (x[0] - 3)); });
  ehost::CallResult nested = Fit(Args(Text("outer"), Scalar(1), Row({1, 1e-3, 1e-3})));
  ehost::CallResult alone = Fit(Args(Text("plain"), Scalar(1), Row({1, 1e-3, 1e-3})));
  // Unregistered before the first ASSERT, since a failing ASSERT returns from the test and would
  // leave the name registered for later ones.
  ehost::UnregisterFunction("simplexfit");
  ASSERT_TRUE(nested.ok) << nested.error;
  ASSERT_TRUE(alone.ok) << alone.error;
  // Shows that nested calls really took place; without them the equal traces would prove nothing.
  EXPECT_GT(innerFits, 10);
  std::string expected = alone.printed;
  // "Function name : plain" is 21 characters long, and this line is where the two traces are meant
  // to differ. The names plain and outer have the same length.
  expected.replace(expected.find("Function name : plain"), 21, "Function name : outer");
  EXPECT_EQ(nested.printed, expected);
  EXPECT_EQ(ehost::Values(nested.out.get()), ehost::Values(alone.out.get()));
}

// With the trace on, func2str's result was read unchecked.
TEST(SimplexfitOutputs, AFunc2strWithoutTextNamesTheHandlePlainly) {
  Registered bowl("bowl", [](const double *x, Registered *) { return NewScalar((x[0] - 3) * (x[0] - 3)); });
  ehost::RegisterFunction("func2str", [](int, mxArray *outputs[], int, mxArray *[]) {
    outputs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);  // a number, not text
  });
  ehost::CallResult result =
      Fit(Args(ehost::FunctionHandle("bowl"), Scalar(1), Row({1, 1e-3, 1e-3})));
  // Comes before the ASSERT, so that a failed fit does not leave this odd func2str behind for
  // other tests.
  ehost::UnregisterFunction("func2str");
  ASSERT_TRUE(result.ok) << result.error;
  // A handle without a readable name is no reason to fail: the fit runs to its end, and a fixed
  // text takes the name's place in the trace.
  EXPECT_NE(result.printed.find("   Function name : (a function handle that func2str does not name)\n"),
            std::string::npos);
}

}  // namespace

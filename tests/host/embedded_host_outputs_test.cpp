// Several outputs: what a module hands back from each slot, and the calls
// that a real host would refuse (a requested slot left empty, an array that
// is not the call's own, one array in two slots).  Also the results of a
// host function, which a module may release as soon as it has read them.
#include <gtest/gtest.h>

#include <string>

#include "host/embedded/embedded_host.h"

namespace {

// What the fake module puts in each slot: s a scalar of value slot + 1,
// t a struct {name: text, count: scalar}, i its first input, r slot 0 again,
// - nothing.
std::string fillPlan;

void FillSlots(int, mxArray *outputs[], int, const mxArray *inputs[]) {
  for (size_t k = 0; k < fillPlan.size(); ++k) {
    switch (fillPlan[k]) {
      case 's':
        outputs[k] = mxCreateDoubleScalar(static_cast<double>(k + 1));
        break;
      case 't': {
        const char *names[] = {"name", "count"};
        outputs[k] = mxCreateStructMatrix(1, 1, 2, names);
        mxSetField(outputs[k], 0, "name", mxCreateString("simplex"));
        mxSetField(outputs[k], 0, "count", mxCreateDoubleScalar(42));
        break;
      }
      case 'i':
        outputs[k] = const_cast<mxArray *>(inputs[0]);
        break;
      case 'r':
        outputs[k] = outputs[0];
        break;
      default:
        break;
    }
  }
}

TEST(EmbeddedHostOutputs, EverySlotFilledComesBackAndAnUnfilledOneIsRefused) {
  struct Case {
    const char *name;
    int requested;
    const char *plan;
    const char *error;  // null: the call succeeds
  };
  const Case cases[] = {
      {"four asked, four filled, a struct last", 4, "ssst", nullptr},
      {"none asked, slot 0 filled (ans)", 0, "s", nullptr},
      {"one asked, none filled", 1, "", nullptr},
      {"three asked, the last left empty", 3, "ss-", "fill: output 3 of 3 was not assigned"},
      {"two asked, slot 0 left empty", 2, "-s", "fill: output 1 of 2 was not assigned"},
      {"an input handed back", 2, "si", "output 2 holds an array that the call did not create"},
      {"one array in two slots", 2, "sr", "output 2 repeats an earlier output"},
  };
  const ehost::Module module{"/nowhere/fill.so", &FillSlots};
  ehost::Array input = ehost::Scalar(7);
  for (const Case &c : cases) {
    ehost::Counts before = ehost::CurrentCounts();
    fillPlan = c.plan;
    {
      ehost::CallResult result = ehost::Call(module, {input.get()}, c.requested);
      if (c.error != nullptr) {
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.error, c.error) << c.name;
        EXPECT_EQ(result.out, nullptr) << c.name;
        continue;
      }
      ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
      for (size_t k = 0; k < fillPlan.size(); ++k) {
        const mxArray *slot = result.Output(k);
        ASSERT_NE(slot, nullptr) << c.name << " slot " << k;
        if (fillPlan[k] == 's') {
          EXPECT_EQ(mxGetScalar(slot), k + 1.0) << c.name;
        }
        if (fillPlan[k] == 't') {
          // What the struct holds survives the call with it.
          EXPECT_EQ(ehost::FieldNames(slot), (std::vector<std::string>{"name", "count"}));
          EXPECT_EQ(ehost::TextOf(ehost::FieldValue(slot, "name")), "simplex");
          EXPECT_EQ(mxGetScalar(ehost::FieldValue(slot, "count")), 42.0);
        }
      }
      if (fillPlan.empty()) {
        EXPECT_EQ(result.Output(0), nullptr) << c.name;
      }
    }
    EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays) << c.name;
    EXPECT_EQ(ehost::CurrentCounts().liveBlocks, before.liveBlocks) << c.name;
  }
}

// A search calls the user's function many times; releasing each result once
// read keeps the call's memory flat, and every requested result arrives.
TEST(EmbeddedHostOutputs, AHostFunctionsResultsArriveAndCanBeReleasedAtOnce) {
  ehost::RegisterFunction("three", [](int outputCount, mxArray *outputs[], int, mxArray *[]) {
    for (int k = 0; k < outputCount; ++k) outputs[k] = mxCreateDoubleScalar(10.0 * (k + 1));
  });
  ehost::Counts before = ehost::CurrentCounts();
  ehost::CallResult result = ehost::RunInCall([] {
    long flat = ehost::CurrentCounts().liveArrays;
    for (int round = 0; round < 100; ++round) {
      mxArray *results[3] = {nullptr, nullptr, nullptr};
      mexCallMATLAB(3, results, 0, nullptr, "three");
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(mxGetScalar(results[k]), 10.0 * (k + 1));
        mxDestroyArray(results[k]);
      }
    }
    EXPECT_EQ(ehost::CurrentCounts().liveArrays, flat);
  });
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(ehost::CurrentCounts().liveArrays, before.liveArrays);
  ehost::UnregisterFunction("three");
}

}  // namespace

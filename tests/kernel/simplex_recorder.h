// An objective for the simplex tests that records every call: the point's
// coordinates as they were passed, and the storage the engine handed over.
// It returns scripted values in turn, or the values of a function.
#ifndef CURVETOOLS_SIMPLEX_RECORDER_H
#define CURVETOOLS_SIMPLEX_RECORDER_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "embedded_host.h"
#include "simplex.h"

namespace simplextest {

struct Recorder {
  int32_t n = 0;
  std::vector<double> script;                   // returned in turn, when no function
  std::function<double(double point[])> value;  // may rewrite the point
  std::vector<std::vector<double>> points;
  std::vector<const double *> storage;
};

inline double Record(double point[], void *context) {
  Recorder *recorder = static_cast<Recorder *>(context);
  recorder->points.emplace_back(point, point + recorder->n);
  recorder->storage.push_back(point);
  if (recorder->value) return recorder->value(point);
  size_t call = recorder->points.size() - 1;
  if (call >= recorder->script.size()) {
    ADD_FAILURE() << "objective called more often than scripted: call " << call;
    return std::numeric_limits<double>::quiet_NaN();
  }
  return recorder->script[call];
}

// Runs body inside a host call (the engine's storage comes from mxCalloc)
// and hands back what the call printed; the call must end normally.
inline std::string RunTraced(const std::function<void()> &body, bool verbose = true) {
  Verbose = verbose ? 1 : 0;
  ehost::CallResult result = ehost::RunInCall(body);
  Verbose = 0;
  EXPECT_TRUE(result.ok) << result.error;
  return result.printed;
}

}  // namespace simplextest

#endif

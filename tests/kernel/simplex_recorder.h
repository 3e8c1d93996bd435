// An objective for the simplex tests that records every call: the point's
// coordinates as they were passed, and the storage the engine handed over.
// It returns scripted values in turn, or the values of a function.  Also
// the tables the tests lay out and the observer that captures the trace.
#ifndef CURVETOOLS_TESTS_KERNEL_SIMPLEX_RECORDER_H
#define CURVETOOLS_TESTS_KERNEL_SIMPLEX_RECORDER_H

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "kernel/simplex.h"
#include "kernel/simplex_steps.h"

using namespace curvetools;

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

// The trace of the running test, and whether it is being taken.
inline std::string &Captured() {
  static std::string text;
  return text;
}
inline bool &TracingOn() {
  static bool on = false;
  return on;
}
inline void Capture(const char *text, void *) { Captured() += text; }

// An observer that always captures, and one that captures while RunTraced
// runs with its trace on (null otherwise, as a module passes no observer).
inline const SimplexObserver *Always() {
  static const SimplexObserver observer = {Capture, nullptr};
  return &observer;
}
inline const SimplexObserver *Trace() { return TracingOn() ? Always() : nullptr; }

// Workspaces of the tables laid out in the running test; freed by RunTraced.
inline std::deque<std::vector<double>> &Workspaces() {
  static std::deque<std::vector<double>> blocks;
  return blocks;
}

// A table of n+1 rows laid out in a workspace of exactly the engine's size;
// *trial (when not null) receives its trial vectors.
inline SimplexTable NewTable(int32_t n, double **trial = nullptr) {
  Workspaces().emplace_back(static_cast<size_t>(SimplexWorkspaceDoubles(n)), 0.0);
  double *unused = nullptr;
  return LayOutSimplexTable(Workspaces().back().data(), n, trial != nullptr ? trial : &unused);
}

inline SimplexSettings Settings(int32_t cap, double coordinateTolerance, double valueTolerance) {
  SimplexSettings settings = {cap, INT32_MAX, coordinateTolerance, valueTolerance, nullptr};
  return settings;
}

// Runs body with the trace on or off and hands back what it printed.
inline std::string RunTraced(const std::function<void()> &body, bool verbose = true) {
  Captured().clear();
  TracingOn() = verbose;
  body();
  TracingOn() = false;
  Workspaces().clear();
  return Captured();
}

}  // namespace simplextest

#endif

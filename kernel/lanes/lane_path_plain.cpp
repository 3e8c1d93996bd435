// LaneCosts in portable C++: the lanes as plain doubles side by side.
#include "kernel/lanes/lane_path_entries.h"

namespace curvetools {

namespace {

struct PlainLanes {
  typedef double T;
  static const int W = 1;
  static T Load(const double *p) { return *p; }
  static void Store(double *p, T v) { *p = v; }
  static T Set1(double v) { return v; }
  static T Zero() { return 0.0; }
  static T Add(T a, T b) { return a + b; }
  static T Sub(T a, T b) { return a - b; }
  static T Mul(T a, T b) { return a * b; }
  static T Div(T a, T b) { return a / b; }
  static T ZeroNaN(T v) { return v != v ? 0.0 : v; }
  static void Transpose(T[1]) {}
};

}  // namespace

}  // namespace curvetools

#include "kernel/lanes/lane_steps.h"

namespace curvetools {

CURVETOOLS_LANE_COSTS_ENTRY(LaneCostsPlain, PlainLanes, 2, ExpPlain)

}  // namespace curvetools

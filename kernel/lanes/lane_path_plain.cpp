// LaneCosts in portable C++: the lanes as plain doubles side by side.
#include <stdint.h>

#include "kernel/convolution/exp_paths.h"
#include "kernel/lanes/lane_path_entries.h"
#include "kernel/lanes/lane_plan.h"
#include "kernel/lanes/lane_work.h"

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

void LaneCostsPlain(const LanePlan *plan, int32_t lanes, double *const points[],
                    const double *const measured[], double scratch[], double costs[]) {
  LaneCostsOn<PlainLanes, 2>(plan, lanes, points, measured, scratch, costs, ExpPlain);
}

}  // namespace curvetools

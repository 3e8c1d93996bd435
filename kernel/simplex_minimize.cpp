// The downhill simplex iteration (Nelder and Mead, Computer Journal 7 (1965)
// 308-313): with c the centroid of the n best vertices and w the worst,
// reflect r = 2c - w, expand e = 2r - c, contract halfway between c and w
// (or r when r beats w), or shrink every vertex halfway toward the best.
#include <math.h>

#include <limits>

#include "kernel/simplex_steps.h"

namespace curvetools {

namespace {

const char kReflect[] = "Reflect.\n";
const char kExpand[] = "Expand.\n";
const char kContract[] = "Contract.\n";
const char kShrink[] = "Shrink\n";

bool StopRequested(const int32_t *stopRequest) {
  return stopRequest != nullptr && __atomic_load_n(stopRequest, __ATOMIC_RELAXED) != 0;
}

int32_t Clamped(int64_t count) { return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count); }

}  // namespace

void MinimizeSimplex(SimplexTable table, Objective objective, void *context, int32_t n,
                     const SimplexSettings *settings, double trial[],
                     const SimplexObserver *observer, double bestPoint[], SimplexResult *result) {
  const bool trace = Tracing(observer);
  double *centroid = trial;
  double *reflected = trial + n;
  double *expanded = trial + 2 * int64_t{n};
  double *base = trial + 3 * int64_t{n};
  double *contracted = trial + 4 * int64_t{n};
  double *newPoint = trial + 5 * int64_t{n};
  double *scratch = trial + 6 * int64_t{n};

  // The starting simplex made n+1 evaluations.
  int64_t evaluations = int64_t{n} + 1;
  int64_t iterations = 0;
  SimplexExit exit = SimplexExitCap;
  while (evaluations < settings->evaluationCap && iterations < settings->iterationCap) {
    if (StopRequested(settings->stopRequest)) {
      exit = SimplexExitStopped;
      break;
    }
    if (trace) {
      TraceText(observer, "Current simplex:\n");
      PrintSimplex(table, n, observer);
    }
    if (SimplexConverged(table, n, settings->coordinateTolerance, settings->valueTolerance)) {
      exit = SimplexExitConverged;
      break;
    }

    double reciprocal = 1.0 / n;
    for (int32_t j = 0; j < n; ++j) {
      double sum = 0;
      for (int32_t i = 0; i < n; ++i) sum += table[i][j];
      centroid[j] = sum * reciprocal;
      reflected[j] = 2 * centroid[j] - table[n][j];  // r = 2c - w
    }
    double fR = objective(reflected, context);
    ++evaluations;

    CopyVector(newPoint, reflected, n);
    double newValue = fR;
    const char *step = kReflect;

    // Every test is strict and false on NaN; the values are read afresh.
    if (fR < table[n - 1][n]) {
      if (fR < table[0][n]) {
        for (int32_t j = 0; j < n; ++j) expanded[j] = 2 * reflected[j] - centroid[j];  // e = 2r - c
        double fE = objective(expanded, context);
        ++evaluations;
        // Against the best value, not against fR.
        if (fE < table[0][n]) {
          CopyVector(newPoint, expanded, n);
          newValue = fE;
          step = kExpand;
        }
      }
    } else {
      CopyVector(base, table[n], n);
      if (fR < table[n][n]) CopyVector(base, reflected, n);
      for (int32_t j = 0; j < n; ++j) contracted[j] = (base[j] + centroid[j]) * 0.5;
      double fC = objective(contracted, context);
      ++evaluations;
      if (fC < table[n - 1][n]) {
        CopyVector(newPoint, contracted, n);
        newValue = fC;
        step = kContract;
      } else {
        // Every vertex but the best and the worst moves halfway to the best
        // in its own row; the worst one goes to the new point.
        for (int32_t i = 1; i < n; ++i) {
          for (int32_t k = 0; k < n; ++k) scratch[k] = (table[i][k] + table[0][k]) * 0.5;
          CopyVector(table[i], scratch, n);
          table[i][n] = objective(table[i], context);
        }
        evaluations += n - 1;
        for (int32_t k = 0; k < n; ++k) newPoint[k] = (table[n][k] + table[0][k]) * 0.5;
        newValue = objective(newPoint, context);
        ++evaluations;
        step = kShrink;
      }
    }

    CopyVector(table[n], newPoint, n);
    table[n][n] = newValue;
    SortSimplex(table, n);
    ++iterations;
    if (trace) TraceText(observer, "\n-----------------------\nIteration: %s", step);
  }

  // The trace's wording predates the counters: what it calls iterations are
  // evaluations.
  if (trace) {
    if (exit == SimplexExitConverged)
      TraceText(observer, "Terminated after %d iterations.\n", Clamped(evaluations));
    else
      TraceText(observer, "Maximum number of iterations exceeded!\n");
  }
  // The sort leaves a NaN value where it is, so row 0 may hold one with
  // numbers below it: the lowest number is the best point then.  With no
  // finite value at all (NaN, +Inf or -Inf at every vertex) no point has
  // been a minimum: an Inf everywhere would pass the convergence test, as
  // its differences are NaN, and look like a fit.
  int32_t bestRow = 0;
  if (exit != SimplexExitStopped) {
    bool anyFinite = false;
    for (int32_t i = 0; i <= n && !anyFinite; ++i) anyFinite = isfinite(table[i][n]);
    if (!anyFinite) {
      bestRow = -1;
    } else if (isnan(table[0][n])) {
      bestRow = -1;
      for (int32_t i = 1; i <= n; ++i) {
        if (!isnan(table[i][n]) && (bestRow < 0 || table[i][n] < table[bestRow][n])) bestRow = i;
      }
    }
  }
  if (bestRow < 0) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int32_t k = 0; k < n; ++k) bestPoint[k] = nan;
    result->bestValue = nan;
    exit = SimplexExitNoValue;
  } else {
    CopyVector(bestPoint, table[bestRow], n);
    result->bestValue = table[bestRow][n];
  }
  result->evaluations = Clamped(evaluations);
  result->iterations = Clamped(iterations);
  result->exit = exit;
}

}  // namespace curvetools

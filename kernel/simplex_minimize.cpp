// The downhill simplex iteration (Nelder and Mead, Computer Journal 7 (1965)
// 308-313): with c the centroid of the n best vertices and w the worst,
// reflect r = 2c - w, expand e = 2r - c, contract halfway between c and w
// (or r when r beats w), or shrink every vertex halfway toward the best.
#include "simplex.h"

#include "host.h"
#include "simplex_storage.h"

namespace {

const char kReflect[] = "Reflect.\n";
const char kExpand[] = "Expand.\n";
const char kContract[] = "Contract.\n";
const char kShrink[] = "Shrink\n";

}  // namespace

void MinimizeSimplex(SimplexTable table, Objective objective, void *context, int32_t n,
                     int32_t evaluationCap, double coordinateTolerance, double valueTolerance,
                     double bestPoint[], double *bestValue) {
  // Taken once; every iteration reuses them.
  double *centroid = TakeDoubles(n);
  double *reflected = TakeDoubles(n);
  double *expanded = TakeDoubles(n);
  double *base = TakeDoubles(n);
  double *contracted = TakeDoubles(n);
  double *newPoint = TakeDoubles(n);
  double *scratch = TakeDoubles(n);

  // The starting simplex made n+1 evaluations.
  int32_t evaluations = n + 1;
  bool converged = false;
  while (evaluations < evaluationCap) {
    if (Verbose) {
      mexPrintf("Current simplex:\n");
      PrintSimplex(table, n);
    }
    if (SimplexConverged(table, n, coordinateTolerance, valueTolerance)) {
      converged = true;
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
    if (Verbose) mexPrintf("\n-----------------------\nIteration: %s", step);
  }

  if (converged) {
    if (Verbose) mexPrintf("Terminated after %d iterations.\n", evaluations);
  } else {
    if (Verbose) mexPrintf("Maximum number of iterations exceeded!\n");
  }
  CopyVector(bestPoint, table[0], n);
  *bestValue = table[0][n];
}

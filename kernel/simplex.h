// Downhill simplex (Nelder-Mead) minimiser: one call runs a whole fit.
// J. A. Nelder and R. Mead, Computer Journal 7 (1965) 308-313.
//
// The caller owns all memory: SimplexWorkspaceDoubles(n) tells how many
// doubles a fit of n coordinates needs, and the caller passes one block of
// that size (any content; it is overwritten).  The engine keeps no state of
// its own, allocates nothing and calls no host, so fits may run on many
// threads at once, each with its own workspace, objective context and
// observer.  The objective is called on the engine's own storage of a point
// (a table row or a trial vector, at least n doubles); it may rewrite
// coordinates in place and the engine keeps what it wrote.
#ifndef CURVETOOLS_KERNEL_SIMPLEX_H
#define CURVETOOLS_KERNEL_SIMPLEX_H

#include <stdint.h>

namespace curvetools {

// n+1 row pointers; row i holds n coordinates and, at index n, the value.
typedef double **SimplexTable;

// What the engine minimises: point is engine storage, context is the
// caller's own (a model record, a host-call description); returns the value.
typedef double (*Objective)(double point[], void *context);

// Receives the trace text, a line or a part of one at a time, on the thread
// that runs the fit.  A null observer (or a null print) means no trace.
struct SimplexObserver {
  void (*print)(const char *text, void *context);
  void *context;
};

struct SimplexSettings {
  int32_t evaluationCap;       // objective evaluations, the n+1 of the start included
  int32_t iterationCap;        // iterations (reflect, expand, contract or shrink steps)
  double coordinateTolerance;  // converged: every vertex within these of the best
  double valueTolerance;
  // When not null and non-zero (read atomically between iterations), the
  // fit stops with SimplexStopped: another thread may set it to cancel.
  const int32_t *stopRequest;
};

enum SimplexExit {
  SimplexExitConverged = 1,  // the tolerances stopped the search
  SimplexExitCap = 0,        // the evaluation or the iteration cap did
  SimplexExitNoValue = -1,   // no vertex's value was finite: no point is a minimum
  SimplexExitStopped = -2,   // *stopRequest was set
};

struct SimplexResult {
  double bestValue;     // the objective at the returned point
  int32_t evaluations;  // objective evaluations, the starting simplex's included
  int32_t iterations;
  enum SimplexExit exit;
};

// Doubles a fit of n >= 0 coordinates needs: the table, its row pointers
// and seven trial vectors.
int64_t SimplexWorkspaceDoubles(int32_t n);

// Builds the starting simplex around start (n doubles, only read) and
// iterates until it has converged or a cap is reached (both tested between
// iterations, so the evaluation count may pass its cap by up to n+1), then
// copies the best vertex into best (n doubles) and fills *result.  A best
// vertex whose value is NaN is never returned: the vertex of lowest value
// that is not NaN takes its place.  When no vertex's value is finite (NaN,
// +Inf or -Inf at each of them, in any mix: an objective that is NaN or
// Inf everywhere) best and the best value are NaN and the exit is
// SimplexExitNoValue, whatever stopped the iteration.  A table with one
// finite value or more returns as described above, an infinite best value
// included.  A stopped fit (SimplexExitStopped) returns row 0 as it is.
void SimplexMinimize(const double start[], int32_t n, Objective objective, void *context,
                     const struct SimplexSettings *settings, double workspace[],
                     const struct SimplexObserver *observer, double best[],
                     struct SimplexResult *result);

}  // namespace curvetools

#endif

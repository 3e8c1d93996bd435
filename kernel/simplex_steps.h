// The steps of a simplex fit, for the engine and its tests: the layout of
// the workspace, the starting simplex, the order, the convergence test, the
// printout and the iteration.  Same memory rules as simplex.h: nothing here
// allocates, and every trace line goes to the observer (none when it is
// null).
#ifndef CURVETOOLS_KERNEL_SIMPLEX_STEPS_H
#define CURVETOOLS_KERNEL_SIMPLEX_STEPS_H

#include <stdint.h>

#include "kernel/simplex.h"

namespace curvetools {

// The table of n+1 rows of n+1 doubles laid out in workspace (at least
// SimplexWorkspaceDoubles(n) doubles): its row pointers come first, then
// the rows, then the trial vectors that *trial receives (7 n doubles).
SimplexTable LayOutSimplexTable(double workspace[], int32_t n, double **trial);

// destination[i] = source[i] for i < count; nothing when count <= 0.
void CopyVector(double destination[], const double source[], int32_t count);

// Fills the n+1 rows of table around start (n doubles, only read), with
// n+1 evaluations, and sorts it.
void MakeStartingSimplex(const double start[], int32_t n, Objective objective, void *context,
                         SimplexTable table, const struct SimplexObserver *observer);

// Orders the rows by value, ascending, exchanging row pointers only.
void SortSimplex(SimplexTable table, int32_t n);

// SortSimplex's order when only row n has changed since the table was last
// sorted: the new row moves toward row 0 past every row whose value is greater
// (strictly, so never past or across a NaN), which is exactly what the
// bubble sort's passes do then, in at most n tests.
void SortSimplexLastRow(SimplexTable table, int32_t n);

// True when every row lies within coordinateTolerance of row 0 in each
// coordinate and within valueTolerance of its value.
bool SimplexConverged(SimplexTable table, int32_t n, double coordinateTolerance,
                      double valueTolerance);

// Prints the vertices and their values to the observer.
void PrintSimplex(SimplexTable table, int32_t n, const struct SimplexObserver *observer);

// Printf-style text to the observer (at most 511 bytes a call).
void TraceText(const struct SimplexObserver *observer, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// True when the observer wants the trace.
inline bool Tracing(const struct SimplexObserver *observer) {
  return observer != nullptr && observer->print != nullptr;
}

// Iterates on a table made by MakeStartingSimplex until it has converged or
// a cap is reached, then copies row 0 into bestPoint (n doubles) and fills
// *result (the n+1 starting evaluations included in its counts).  trial
// holds 7 n doubles of scratch.
void MinimizeSimplex(SimplexTable table, Objective objective, void *context, int32_t n,
                     const struct SimplexSettings *settings, double trial[],
                     const struct SimplexObserver *observer, double bestPoint[],
                     struct SimplexResult *result);

}  // namespace curvetools

#endif

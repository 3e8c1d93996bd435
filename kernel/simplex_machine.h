// The simplex fit as a machine that asks for one point's value at a time
// and is resumed with it: the one copy of the starting simplex and of the
// iteration.  SimplexMinimize drives it with an objective; the batch
// engine drives many side by side and evaluates their points together, so
// that every fit performs the same operations, in the same order, either
// way.
//
// Memory: the caller owns the machine record, the workspace (the table and
// the trial vectors, as simplex_steps.h lays them out) and the start point,
// which must stay in place until the starting simplex is filled (until the
// (n+1)th value has been given).  A point the machine returns is its own
// storage (a table row or a trial vector, n doubles): the caller writes
// nothing there but what an objective may write (simplex.h), and gives its
// value back before asking anything else.  No allocation, no state outside
// the record; one thread at a time per machine.
#ifndef CURVETOOLS_KERNEL_SIMPLEX_MACHINE_H
#define CURVETOOLS_KERNEL_SIMPLEX_MACHINE_H

#include <stdint.h>

#include "kernel/simplex.h"

namespace curvetools {

// Every field is the machine's own: set and read by simplex_machine.cpp only.
struct SimplexMachine {
  SimplexTable table;
  double *trial;  // 7 n doubles
  int32_t n;
  const struct SimplexSettings *settings;
  const struct SimplexObserver *observer;
  const double *start;
  int64_t evaluations;
  int64_t iterations;
  double newValue;
  const char *step;
  int32_t state;
  int32_t row;      // the row being filled or shrunk
  bool startOnly;   // end once the starting simplex is made
  enum SimplexExit exit;
  int32_t bestRow;  // -1: no finite value
};

// A whole fit (SimplexMinimize's): lays out workspace (SimplexWorkspaceDoubles(n)
// doubles) and returns the first point whose value the fit needs.
double *SimplexMachineStart(struct SimplexMachine *machine, const double start[], int32_t n,
                            const struct SimplexSettings *settings, double workspace[],
                            const struct SimplexObserver *observer);

// Only the starting simplex around start, in table (MakeStartingSimplex's).
double *SimplexMachineFill(struct SimplexMachine *machine, const double start[], int32_t n,
                           SimplexTable table, const struct SimplexObserver *observer);

// Only the iteration, on a table the fill made; trial holds 7 n doubles
// (MinimizeSimplex's).  May end at once (null).
double *SimplexMachineIterate(struct SimplexMachine *machine, SimplexTable table, int32_t n,
                              const struct SimplexSettings *settings, double trial[],
                              const struct SimplexObserver *observer);

// Gives the value of the point last returned; returns the next point whose
// value the fit needs, or null once it has ended.
double *SimplexMachineResume(struct SimplexMachine *machine, double value);

// After the end of a fit that iterated: the best point (n doubles) and the
// outcome, as simplex.h describes them.
void SimplexMachineResult(const struct SimplexMachine *machine, double best[],
                          struct SimplexResult *result);

}  // namespace curvetools

#endif

// The simplex fit with one objective: the machine (simplex_machine.h)
// driven to its end, each point's value from the objective at once.
#include "kernel/simplex.h"
#include "kernel/simplex_machine.h"
#include "kernel/simplex_steps.h"

namespace curvetools {

namespace {

// The objective receives the machine's own storage, so coordinates it rewrites stay rewritten in
// the fit. A point that is null on entry means the fit has already ended, and the objective is not
// called.
void Drive(SimplexMachine *machine, double *point, Objective objective, void *context) {
  while (point != nullptr) point = SimplexMachineResume(machine, objective(point, context));
}

}  // namespace

void MakeStartingSimplex(const double start[], int32_t n, Objective objective, void *context,
                         SimplexTable table, const SimplexObserver *observer) {
  SimplexMachine machine;
  // The n+1 rows, with their values at index n, end up sorted in the caller's table, so the local
  // machine record can be dropped.
  Drive(&machine, SimplexMachineFill(&machine, start, n, table, observer), objective, context);
}

// Counting starts at n+1 evaluations, those of the fill: with n = 2 and evaluationCap = 3 the fit
// ends before calling the objective.
void MinimizeSimplex(SimplexTable table, Objective objective, void *context, int32_t n,
                     const SimplexSettings *settings, double trial[],
                     const SimplexObserver *observer, double bestPoint[], SimplexResult *result) {
  SimplexMachine machine;
  Drive(&machine, SimplexMachineIterate(&machine, table, n, settings, trial, observer), objective,
        context);
  SimplexMachineResult(&machine, bestPoint, result);
}

void SimplexMinimize(const double start[], int32_t n, Objective objective, void *context,
                     const SimplexSettings *settings, double workspace[],
                     const SimplexObserver *observer, double best[], SimplexResult *result) {
  SimplexMachine machine;
  Drive(&machine, SimplexMachineStart(&machine, start, n, settings, workspace, observer),
        objective, context);
  // Copies out of the table inside workspace, which must therefore still be intact here.
  SimplexMachineResult(&machine, best, result);
}

}  // namespace curvetools

// The downhill simplex (Nelder and Mead, Computer Journal 7 (1965) 308-313)
// as a machine resumed with one value at a time.
//
// The starting simplex around a start point s: vertex 0 = 0.9 s; vertex j =
// s with coordinate j-1 scaled by 1.1, or set to 0.1 where it is zero.
// The iteration: with c the centroid of the n best vertices and w the
// worst, reflect r = 2c - w, expand e = 2r - c, contract halfway between c
// and w (or r when r beats w), or shrink every vertex halfway toward the
// best.  Each state below is where the fit waits for a value; the code
// between two waits is the straight-line code of one fit, in its order.
#include "kernel/simplex_machine.h"

#include <math.h>

#include <limits>

#include "kernel/simplex_steps.h"

namespace curvetools {

namespace {

const char kReflect[] = "Reflect.\n";
const char kExpand[] = "Expand.\n";
const char kContract[] = "Contract.\n";
const char kShrink[] = "Shrink\n";

// What the value being given is the value of.
enum State : int32_t {
  kFirstVertex,   // table[0]
  kVertex,        // table[row] of the starting simplex
  kReflected,     // the reflected point
  kExpanded,      // the expanded point
  kContracted,    // the contracted point
  kShrunkRow,     // table[row], shrunk
  kShrunkWorst,   // the worst vertex, shrunk, in the new point
  kEnded,
};

bool StopRequested(const int32_t *stopRequest) {
  return stopRequest != nullptr && __atomic_load_n(stopRequest, __ATOMIC_RELAXED) != 0;
}

int32_t Clamped(int64_t count) { return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count); }

// The trial vectors, in the workspace's order.
double *Centroid(SimplexMachine *m) { return m->trial; }
double *Reflected(SimplexMachine *m) { return m->trial + m->n; }
double *Expanded(SimplexMachine *m) { return m->trial + 2 * int64_t{m->n}; }
double *Base(SimplexMachine *m) { return m->trial + 3 * int64_t{m->n}; }
double *Contracted(SimplexMachine *m) { return m->trial + 4 * int64_t{m->n}; }
double *NewPoint(SimplexMachine *m) { return m->trial + 5 * int64_t{m->n}; }
double *Scratch(SimplexMachine *m) { return m->trial + 6 * int64_t{m->n}; }

double *Ask(SimplexMachine *m, State state, double *point) {
  m->state = state;
  return point;
}

void Begin(SimplexMachine *m, SimplexTable table, double *trial, int32_t n,
           const SimplexSettings *settings, const SimplexObserver *observer) {
  m->table = table;
  m->trial = trial;
  m->n = n;
  m->settings = settings;
  m->observer = observer;
  m->start = nullptr;
  m->evaluations = m->iterations = 0;
  m->newValue = 0;
  m->step = kReflect;
  m->row = 0;
  m->startOnly = false;
  m->exit = SimplexExitCap;
  m->bestRow = 0;
}

double *FirstVertex(SimplexMachine *m, const double start[]) {
  const SimplexObserver *observer = m->observer;
  const bool trace = Tracing(observer);
  m->start = start;
  if (trace) TraceText(observer, "Filling the first vertex.\n");
  for (int32_t i = 0; i < m->n; ++i) m->table[0][i] = start[i] * 0.9;
  if (trace) TraceText(observer, "Filling the first function value.\n");
  return Ask(m, kFirstVertex, m->table[0]);
}

// The end of a fit: the trace's last line and the row that is returned.
double *Finish(SimplexMachine *m) {
  const SimplexObserver *observer = m->observer;
  const int32_t n = m->n;
  SimplexTable table = m->table;
  // The trace's wording predates the counters: what it calls iterations are
  // evaluations.
  if (Tracing(observer)) {
    if (m->exit == SimplexExitConverged)
      TraceText(observer, "Terminated after %d iterations.\n", Clamped(m->evaluations));
    else
      TraceText(observer, "Maximum number of iterations exceeded!\n");
  }
  // The sort leaves a NaN value where it is, so row 0 may hold one with
  // numbers below it: the lowest number is the best point then.  With no
  // finite value at all (NaN, +Inf or -Inf at every vertex) no point has
  // been a minimum: an Inf everywhere would pass the convergence test, as
  // its differences are NaN, and look like a fit.
  int32_t bestRow = 0;
  if (m->exit != SimplexExitStopped) {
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
  if (bestRow < 0) m->exit = SimplexExitNoValue;
  m->bestRow = bestRow;
  m->state = kEnded;
  return nullptr;
}

// The top of an iteration: the caps, the stop request and the convergence
// test, then the reflected point.
double *IterationTop(SimplexMachine *m) {
  const SimplexSettings *settings = m->settings;
  const SimplexObserver *observer = m->observer;
  const int32_t n = m->n;
  SimplexTable table = m->table;
  if (!(m->evaluations < settings->evaluationCap && m->iterations < settings->iterationCap))
    return Finish(m);
  if (StopRequested(settings->stopRequest)) {
    m->exit = SimplexExitStopped;
    return Finish(m);
  }
  if (Tracing(observer)) {
    TraceText(observer, "Current simplex:\n");
    PrintSimplex(table, n, observer);
  }
  if (SimplexConverged(table, n, settings->coordinateTolerance, settings->valueTolerance)) {
    m->exit = SimplexExitConverged;
    return Finish(m);
  }
  double *centroid = Centroid(m), *reflected = Reflected(m);
  double reciprocal = 1.0 / n;
  for (int32_t j = 0; j < n; ++j) {
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += table[i][j];
    centroid[j] = sum * reciprocal;
    reflected[j] = 2 * centroid[j] - table[n][j];  // r = 2c - w
  }
  return Ask(m, kReflected, reflected);
}

double *BeginIterations(SimplexMachine *m) {
  // The starting simplex made n+1 evaluations.
  m->evaluations = int64_t{m->n} + 1;
  m->iterations = 0;
  m->exit = SimplexExitCap;
  return IterationTop(m);
}

// The next vertex of the starting simplex, or its end.
double *NextVertex(SimplexMachine *m) {
  const SimplexObserver *observer = m->observer;
  const bool trace = Tracing(observer);
  const int32_t n = m->n, j = m->row;
  SimplexTable table = m->table;
  if (j <= n) {
    if (trace) TraceText(observer, "Copying a starting vector.\n");
    CopyVector(table[j], m->start, n);
    if (trace) TraceText(observer, "Comparing element (%d,%d) to zero.\n", j, j - 1);
    // Exact: -0 is zero, NaN is not.
    if (table[j][j - 1] == 0.0) {
      if (trace) TraceText(observer, "Set it equal to 0.1.\n");
      table[j][j - 1] = 0.1;
    } else {
      if (trace) TraceText(observer, "Okay, set it equal to 1.1 times itself.\n");
      table[j][j - 1] = table[j][j - 1] * 1.1;
    }
    if (trace) TraceText(observer, "Get the function value for this vertex.\n");
    return Ask(m, kVertex, table[j]);
  }
  SortSimplex(table, n);
  if (trace) {
    TraceText(observer, "Starting simplex:\n");
    PrintSimplex(table, n, observer);
  }
  if (m->startOnly) {
    m->state = kEnded;
    return nullptr;
  }
  if (trace) TraceText(observer, "Minimizing the simplex.\n");
  return BeginIterations(m);
}

// The new point replaces the worst vertex: the end of an iteration.
double *EndIteration(SimplexMachine *m) {
  const int32_t n = m->n;
  SimplexTable table = m->table;
  CopyVector(table[n], NewPoint(m), n);
  table[n][n] = m->newValue;
  // A shrink moved every row; any other step only the worst.
  if (m->step == kShrink)
    SortSimplex(table, n);
  else
    SortSimplexLastRow(table, n);
  ++m->iterations;
  if (Tracing(m->observer)) TraceText(m->observer, "\n-----------------------\nIteration: %s", m->step);
  return IterationTop(m);
}

double *AfterReflect(SimplexMachine *m, double fR) {
  const int32_t n = m->n;
  SimplexTable table = m->table;
  double *reflected = Reflected(m), *centroid = Centroid(m);
  ++m->evaluations;
  CopyVector(NewPoint(m), reflected, n);
  m->newValue = fR;
  m->step = kReflect;
  // Every test is strict and false on NaN; the values are read afresh.
  if (fR < table[n - 1][n]) {
    if (!(fR < table[0][n])) return EndIteration(m);
    double *expanded = Expanded(m);
    for (int32_t j = 0; j < n; ++j) expanded[j] = 2 * reflected[j] - centroid[j];  // e = 2r - c
    return Ask(m, kExpanded, expanded);
  }
  double *base = Base(m), *contracted = Contracted(m);
  CopyVector(base, table[n], n);
  if (fR < table[n][n]) CopyVector(base, reflected, n);
  for (int32_t j = 0; j < n; ++j) contracted[j] = (base[j] + centroid[j]) * 0.5;
  return Ask(m, kContracted, contracted);
}

double *AfterExpand(SimplexMachine *m, double fE) {
  ++m->evaluations;
  // Against the best value, not against fR.
  if (fE < m->table[0][m->n]) {
    CopyVector(NewPoint(m), Expanded(m), m->n);
    m->newValue = fE;
    m->step = kExpand;
  }
  return EndIteration(m);
}

// Every vertex but the best and the worst moves halfway to the best in its
// own row; the worst one goes to the new point.
double *NextShrunkRow(SimplexMachine *m) {
  const int32_t n = m->n, i = m->row;
  SimplexTable table = m->table;
  if (i < n) {
    double *scratch = Scratch(m);
    for (int32_t k = 0; k < n; ++k) scratch[k] = (table[i][k] + table[0][k]) * 0.5;
    CopyVector(table[i], scratch, n);
    return Ask(m, kShrunkRow, table[i]);
  }
  m->evaluations += n - 1;
  double *newPoint = NewPoint(m);
  for (int32_t k = 0; k < n; ++k) newPoint[k] = (table[n][k] + table[0][k]) * 0.5;
  return Ask(m, kShrunkWorst, newPoint);
}

double *AfterContract(SimplexMachine *m, double fC) {
  ++m->evaluations;
  if (fC < m->table[m->n - 1][m->n]) {
    CopyVector(NewPoint(m), Contracted(m), m->n);
    m->newValue = fC;
    m->step = kContract;
    return EndIteration(m);
  }
  m->row = 1;
  return NextShrunkRow(m);
}

}  // namespace

double *SimplexMachineStart(SimplexMachine *machine, const double start[], int32_t n,
                            const SimplexSettings *settings, double workspace[],
                            const SimplexObserver *observer) {
  double *trial = nullptr;
  SimplexTable table = LayOutSimplexTable(workspace, n, &trial);
  Begin(machine, table, trial, n, settings, observer);
  return FirstVertex(machine, start);
}

double *SimplexMachineFill(SimplexMachine *machine, const double start[], int32_t n,
                           SimplexTable table, const SimplexObserver *observer) {
  Begin(machine, table, nullptr, n, nullptr, observer);
  machine->startOnly = true;
  return FirstVertex(machine, start);
}

double *SimplexMachineIterate(SimplexMachine *machine, SimplexTable table, int32_t n,
                              const SimplexSettings *settings, double trial[],
                              const SimplexObserver *observer) {
  Begin(machine, table, trial, n, settings, observer);
  return BeginIterations(machine);
}

double *SimplexMachineResume(SimplexMachine *m, double value) {
  switch (m->state) {
    case kFirstVertex:
      m->table[0][m->n] = value;
      if (Tracing(m->observer)) TraceText(m->observer, "Filling the remaining vertices.\n");
      m->row = 1;
      return NextVertex(m);
    case kVertex:
      m->table[m->row][m->n] = value;
      ++m->row;
      return NextVertex(m);
    case kReflected:
      return AfterReflect(m, value);
    case kExpanded:
      return AfterExpand(m, value);
    case kContracted:
      return AfterContract(m, value);
    case kShrunkRow:
      m->table[m->row][m->n] = value;
      ++m->row;
      return NextShrunkRow(m);
    case kShrunkWorst:
      m->newValue = value;
      ++m->evaluations;
      m->step = kShrink;
      return EndIteration(m);
  }
  return nullptr;
}

void SimplexMachineResult(const SimplexMachine *m, double best[], SimplexResult *result) {
  const int32_t n = m->n;
  if (m->bestRow < 0) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int32_t k = 0; k < n; ++k) best[k] = nan;
    result->bestValue = nan;
  } else {
    CopyVector(best, m->table[m->bestRow], n);
    result->bestValue = m->table[m->bestRow][n];
  }
  result->evaluations = Clamped(m->evaluations);
  result->iterations = Clamped(m->iterations);
  result->exit = m->exit;
}

}  // namespace curvetools

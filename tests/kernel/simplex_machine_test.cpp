// The simplex machine driven from outside, several at once and in turn (as
// the batch engine's lanes drive them): each gives SimplexMinimize's best
// point, value, counts, exit and trace text, to the bit and the byte,
// whatever the others do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "kernel/simplex.h"
#include "kernel/simplex_machine.h"

using namespace curvetools;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Problem {
  const char *name;
  int32_t n;
  std::vector<double> start;
  double (*value)(double x[]);
  int32_t evaluationCap, iterationCap;
  double tolerance;
};

double Bowl(double x[]) { return (x[0] - 1) * (x[0] - 1) + 3 * (x[1] + 2) * (x[1] + 2); }
double Rosenbrock(double x[]) {
  return 100 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]) + (1 - x[0]) * (1 - x[0]);
}
double NowhereFinite(double x[]) { return x[0] > 0 ? kNaN : INFINITY; }
// NaN on one side: the sort leaves NaN rows in place, the best row rule picks.
double HalfNaN(double x[]) { return x[2] > 0.25 ? kNaN : x[0] * x[0] + x[1] * x[1] + x[2]; }
// Rewrites its point, as the convolution cost does with a negative p2.
double Clamps(double x[]) {
  if (x[1] < 0) x[1] = 0;
  return (x[0] - 2) * (x[0] - 2) + (x[1] - 0.5) * (x[1] - 0.5);
}

const Problem kProblems[] = {
    {"bowl", 2, {3, 1}, Bowl, 600, INT32_MAX, 1e-9},
    {"Rosenbrock, evaluation cap", 2, {-1.2, 1}, Rosenbrock, 150, INT32_MAX, 1e-12},
    {"Rosenbrock, iteration cap", 2, {-1.2, 1}, Rosenbrock, 100000, 37, 1e-12},
    {"no finite value", 3, {1, 0, 2}, NowhereFinite, 80, INT32_MAX, 1e-6},
    {"NaN on one side", 3, {0.2, 0.1, 0.2}, HalfNaN, 300, INT32_MAX, 1e-8},
    {"a point rewritten", 2, {0.5, -0.3}, Clamps, 400, INT32_MAX, 1e-10},
    {"one coordinate", 1, {0}, [](double x[]) { return (x[0] - 0.3) * (x[0] - 0.3); }, 200,
     INT32_MAX, 1e-10},
};

double Objective(double point[], void *context) {
  const Problem *p = static_cast<const Problem *>(context);
  return p->value(point);
}

void Append(const char *text, void *context) { *static_cast<std::string *>(context) += text; }

struct Fit {
  std::vector<double> best;
  SimplexResult result;
  std::string trace;
};

SimplexSettings SettingsOf(const Problem &p) {
  return SimplexSettings{p.evaluationCap, p.iterationCap, p.tolerance, p.tolerance, nullptr};
}

Fit Alone(const Problem &p) {
  Fit f;
  f.best.assign(p.n, -1);
  std::vector<double> workspace(static_cast<size_t>(SimplexWorkspaceDoubles(p.n)), 5e200);
  SimplexObserver observer = {Append, &f.trace};
  SimplexSettings settings = SettingsOf(p);
  SimplexMinimize(p.start.data(), p.n, Objective, const_cast<Problem *>(&p), &settings,
                  workspace.data(), &observer, f.best.data(), &f.result);
  return f;
}

TEST(SimplexMachine, MachinesInTurnGiveEachItsOwnFit) {
  const size_t count = sizeof kProblems / sizeof kProblems[0];
  std::vector<Fit> alone;
  for (const Problem &p : kProblems) alone.push_back(Alone(p));
  // Every machine at once, each asked once a round, whatever the others do:
  // several run the same problem, offset by a few rounds.
  const int32_t copies = 2;
  std::vector<SimplexMachine> machines(count * copies);
  std::vector<std::vector<double>> workspaces(machines.size());
  std::vector<SimplexSettings> settings(machines.size());
  std::vector<SimplexObserver> observers(machines.size());
  std::vector<Fit> fits(machines.size());
  std::vector<double *> points(machines.size(), nullptr);
  std::vector<bool> begun(machines.size(), false);
  size_t running = machines.size();
  for (int32_t round = 0; running > 0; ++round) {
    for (size_t m = 0; m < machines.size(); ++m) {
      const Problem &p = kProblems[m % count];
      if (!begun[m]) {
        if (round < static_cast<int32_t>(m / count) * 3) continue;  // the copies start later
        begun[m] = true;
        workspaces[m].assign(static_cast<size_t>(SimplexWorkspaceDoubles(p.n)), -7e100);
        settings[m] = SettingsOf(p);
        observers[m] = SimplexObserver{Append, &fits[m].trace};
        points[m] = SimplexMachineStart(&machines[m], p.start.data(), p.n, &settings[m],
                                        workspaces[m].data(), &observers[m]);
        continue;
      }
      if (points[m] == nullptr) continue;
      points[m] = SimplexMachineResume(&machines[m], p.value(points[m]));
      if (points[m] != nullptr) continue;
      fits[m].best.assign(p.n, -1);
      SimplexMachineResult(&machines[m], fits[m].best.data(), &fits[m].result);
      --running;
    }
  }
  for (size_t m = 0; m < machines.size(); ++m) {
    const Fit &a = alone[m % count], &b = fits[m];
    SCOPED_TRACE(::testing::Message() << kProblems[m % count].name << ", copy " << m / count);
    for (size_t j = 0; j < a.best.size(); ++j) EXPECT_TRUE(SameBits(a.best[j], b.best[j])) << j;
    EXPECT_TRUE(SameBits(a.result.bestValue, b.result.bestValue));
    EXPECT_EQ(a.result.evaluations, b.result.evaluations);
    EXPECT_EQ(a.result.iterations, b.result.iterations);
    EXPECT_EQ(a.result.exit, b.result.exit);
    EXPECT_EQ(a.trace, b.trace);
  }
  // The table holds what it says.
  EXPECT_EQ(alone[0].result.exit, SimplexExitConverged);
  EXPECT_EQ(alone[1].result.exit, SimplexExitCap);
  EXPECT_EQ(alone[2].result.iterations, 37);
  EXPECT_EQ(alone[3].result.exit, SimplexExitNoValue);
}

// A stop request set between two values ends the fit at its next check,
// with SimplexExitStopped, as SimplexMinimize's.
TEST(SimplexMachine, AStopRequestEndsTheFitAtItsNextCheck) {
  const Problem &p = kProblems[1];
  int32_t stop = 0;
  SimplexSettings settings = SettingsOf(p);
  settings.stopRequest = &stop;
  std::vector<double> workspace(static_cast<size_t>(SimplexWorkspaceDoubles(p.n)));
  SimplexMachine machine;
  double *point = SimplexMachineStart(&machine, p.start.data(), p.n, &settings, workspace.data(), nullptr);
  int32_t given = 0;
  while (point != nullptr) {
    if (++given == 10) stop = 1;
    point = SimplexMachineResume(&machine, p.value(point));
  }
  SimplexResult result;
  double best[2];
  SimplexMachineResult(&machine, best, &result);
  EXPECT_EQ(result.exit, SimplexExitStopped);
  EXPECT_LE(given, 10 + 3);  // at most the rest of one iteration
  EXPECT_EQ(result.evaluations, given);
}

}  // namespace

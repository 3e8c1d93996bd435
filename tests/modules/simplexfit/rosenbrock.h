// The test function of the simplexfit tests, for the engine and for a
// registered host function alike.
#ifndef CURVETOOLS_TESTS_MODULES_SIMPLEXFIT_ROSENBROCK_H
#define CURVETOOLS_TESTS_MODULES_SIMPLEXFIT_ROSENBROCK_H

// 100 (x2 - x1^2)^2 + (1 - x1)^2, in the order a host function computes it.
inline double Rosenbrock(const double x[]) {
  double a = x[1] - x[0] * x[0];
  double b = 1 - x[0];
  return 100 * (a * a) + b * b;
}

inline double RosenbrockObjective(double point[], void *) { return Rosenbrock(point); }

#endif

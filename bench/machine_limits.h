// The machine's own limits, timed in the process that times the modules,
// interleaved with them, so that a ratio to a limit compares two things
// measured under the same load.  Built for this processor's widest vectors
// (-O3 -march=native).
#ifndef CURVETOOLS_BENCH_MACHINE_LIMITS_H
#define CURVETOOLS_BENCH_MACHINE_LIMITS_H

#include <stddef.h>
#include <stdint.h>

// Sum of a[0 .. n-1] in eight streams with a vector accumulator each: only
// the bytes read matter, not the order of the additions.  The memory read
// limit.
double ReadSum(const double a[], size_t n);

// The convolution's loop as written, out[j+k] = out[j+k] + (x[j] * y[k]) * h
// for j ascending, then k (no fused multiply-add), and a blocked form of it
// that gives every output the same terms in the same order; count outputs.
void PlainMulAdd(int32_t count, const double x[], const double y[], double h, double out[]);
void BlockedMulAdd(int32_t count, const double x[], const double y[], double h, double out[]);

// rounds * TermsPerRound terms s = s + (x * y) * h with x, y, h and the
// sums in registers, many sums side by side: the most terms per second this
// processor can form in the convolution's order of operations (two
// multiplies and an add each), with no memory traffic at all.  Returns a
// sum of the results so that nothing is optimised away.
double TermThroughput(int64_t rounds);
int64_t TermsPerRound(void);

// rounds steps of the recursion s = r * s + f * b (the recursive
// convolution's) in each of lanes independent lanes, packed in vectors of
// LimitVectorBits: a step waits for the one before it (a multiply, then
// the add), so this is the most steps per second that lanes recursions
// side by side can take, bound by latency rather than by the units.
// 1 <= lanes <= RecurrenceLanesMax(); the steps are rounds * lanes (a
// vector's spare lanes are not counted).  Returns a sum of the results.
double RecurrenceThroughput(int64_t rounds, int32_t lanes);
int32_t RecurrenceLanesMax(void);

// The width in bits of the vectors the limits above use (512 with AVX-512,
// 256 with AVX, else 128): the instruction set that the table names.
int32_t LimitVectorBits(void);

#endif

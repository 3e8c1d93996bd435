// Downhill simplex (Nelder-Mead) minimiser: the vertex table, the objective
// it evaluates, and the routines that build, order, test, print and iterate
// it.  J. A. Nelder and R. Mead, Computer Journal 7 (1965) 308-313.
//
// Memory: every table, row and trial vector comes from mxCalloc and lives
// until the host call ends; nothing here frees anything.  The objective is
// called on the engine's own storage of a point (a table row or a trial
// vector, at least n doubles); it may rewrite coordinates in place and the
// engine keeps what it wrote.  Traces go through mexPrintf, only while
// Verbose is non-zero.  One host call at a time (module-wide Verbose).
#ifndef CURVETOOLS_SIMPLEX_H
#define CURVETOOLS_SIMPLEX_H

#include <stdint.h>

// n+1 row pointers; row i holds n coordinates and, at index n, the value.
typedef double **SimplexTable;

// What the engine minimises: point is engine storage, context is the
// module's own (a record, a host-call description); returns the value.
typedef double (*Objective)(double point[], void *context);

// The module's trace flag: 0 is off, anything else on.  Set by each entry
// at the start of every call; the engine only reads it.
extern unsigned char Verbose;

// rowCount zero-filled rows of columnCount doubles behind an array of row
// pointers; ends the call with "Out of memory!" when a block is refused.
double **AllocRowTable(int32_t rowCount, int32_t columnCount);

// destination[i] = source[i] for i < count; nothing when count <= 0.
void CopyVector(double destination[], const double source[], int32_t count);

// Fills the n+1 rows of table (from AllocRowTable(n+1, n+1)) around start
// (n doubles, only read), with n+1 evaluations, and sorts it.
void MakeStartingSimplex(const double start[], int32_t n, Objective objective, void *context,
                         SimplexTable table);

// Orders the rows by value, ascending, exchanging row pointers only.
void SortSimplex(SimplexTable table, int32_t n);

// True when every row lies within coordinateTolerance of row 0 in each
// coordinate and within valueTolerance of its value.
bool SimplexConverged(SimplexTable table, int32_t n, double coordinateTolerance,
                      double valueTolerance);

// Prints the vertices and their values (unconditionally).
void PrintSimplex(SimplexTable table, int32_t n);

// Iterates until converged or until evaluationCap evaluations (the n+1 of
// the starting simplex included; tested between iterations only), then
// copies row 0 into bestPoint (n doubles) and its value into *bestValue.
// Its seven trial vectors of n doubles are taken once from mxCalloc; a
// refused one ends the call with "Out of memory!".
void MinimizeSimplex(SimplexTable table, Objective objective, void *context, int32_t n,
                     int32_t evaluationCap, double coordinateTolerance, double valueTolerance,
                     double bestPoint[], double *bestValue);

#endif

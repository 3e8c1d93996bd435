// Text files of numbers in columns: the input curve (time, value), the
// frames (start, length) and the weights (one per line).  Blank lines and
// text after '#' are ignored; numbers are separated by blanks, tabs or one
// comma.  Every other line holds exactly `columns` finite numbers.
//
// ReadColumns reads only a regular file of at most TextInputMaxBytes (a
// FIFO or a device is refused at once, never read from).  It fills
// columns[c] (std::vector per column, the caller's) and returns true, or
// false with one line in message[] naming the file, the line and what is
// wrong (memory that ran out included: it throws nothing).  Console-tool
// code: any thread.
#ifndef CURVETOOLS_TOOLS_VOXELFIT_CURVE_TEXT_H
#define CURVETOOLS_TOOLS_VOXELFIT_CURVE_TEXT_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

// The largest text input: far above any real curve or frame list (a few
// hundred lines), far below what would take long to read.
const int64_t TextInputMaxBytes = 32 << 20;

// The most samples an input curve may have, read or resampled: the direct
// convolution costs the square of it per evaluation.
const int64_t CurveMaxSamples = 1000000;

bool ReadColumns(const char *path, int32_t columns, std::vector<double> values[], char message[],
                 size_t size);

// Whether times[0 .. count-1] are equally spaced: every difference within
// 1e-9 of the first one, relative (the convolution takes h = t1 - t0).
bool EquallySpaced(const double times[], int32_t count);

// How many samples ResampleCurve makes from times first .. last every step
// (step > 0), as a double so that a tiny step cannot overflow it.
double ResampledCount(double first, double last, double step);

// The grid first, first + step, ... up to last (within 1e-9 step), and the
// curve's values on it by the kernel's linear lookup.  The caller checks
// ResampledCount first; may throw std::bad_alloc.
void ResampleCurve(const std::vector<double> &times, const std::vector<double> &values,
                   double step, std::vector<double> *gridTimes, std::vector<double> *gridValues);

#endif

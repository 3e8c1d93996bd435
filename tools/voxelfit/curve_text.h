// Text files of numbers in columns: the input curve (time, value), the
// frames (start, length) and the weights (one per line).  Blank lines and
// text after '#' are ignored; numbers are separated by blanks, tabs or one
// comma.  Every other line holds exactly `columns` finite numbers.
//
// ReadColumns fills columns[c] (std::vector per column, the caller's) and
// returns true, or false with one line in message[] naming the file, the
// line and what is wrong.  Console-tool code: any thread.
#ifndef CURVETOOLS_CURVE_TEXT_H
#define CURVETOOLS_CURVE_TEXT_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

bool ReadColumns(const char *path, int32_t columns, std::vector<double> values[], char message[],
                 size_t size);

// Whether times[0 .. count-1] are equally spaced: every difference within
// 1e-9 of the first one, relative (the convolution takes h = t1 - t0).
bool EquallySpaced(const double times[], int32_t count);

// The grid first, first + step, ... up to last (within 1e-9 step), and the
// curve's values on it by the kernel's linear lookup.
void ResampleCurve(const std::vector<double> &times, const std::vector<double> &values,
                   double step, std::vector<double> *gridTimes, std::vector<double> *gridValues);

#endif

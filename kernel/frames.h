// Mean of a sampled curve over frames (a start and a stop on the abscissa).
//
// The curve: n >= 1 ascending abscissae x and values y, borrowed and never
// written.  A frame's mean is the area under the curve's linear
// interpolant over the part of the frame that the samples cover, divided by
// the width of that part; a frame outside the curve gets MissingValue.
// IntAllFrames walks the samples with one cursor that only moves forward,
// so frames must come in ascending order of start for every frame to see
// all of its samples.  No allocation.
#ifndef CURVETOOLS_FRAMES_H
#define CURVETOOLS_FRAMES_H

#include <stdint.h>

// One frame; *cursor is the shared sample cursor (only ever increased).
// Writes *result and returns true, or sets MissingValue and returns false
// when the frame lies outside the curve.
bool IntOneFrame(const double x[], const double y[], int32_t n, int32_t *cursor, double start,
                 double stop, double *result);

// results[i] = mean over [starts[i], starts[i] + lengths[i]] for i < frames.
void IntAllFrames(int32_t n, const double x[], const double y[], int32_t frames,
                  const double starts[], const double lengths[], double results[]);

#endif

// Mean of a sampled curve over frames (a start and a stop on the abscissa).
//
// The curve: n ascending abscissae x and values y, borrowed and never
// written.  A frame's mean is the area under the curve's linear
// interpolant over the part of the frame that the samples cover, divided by
// the width of that part; a frame outside the curve (or any frame of a curve
// with n < 1, whose arrays are then not read) gets missing, the caller's
// quiet NaN.  The area is
// bit for bit the trapezoid rule over the frame's points in order: the start,
// every sample strictly inside the frame, the stop, less an end outside the
// curve (or at a NaN bound, or whose value is a NaN made from infinite
// samples).  An end's value is the linear lookup's (lookup.h), except on a
// sample whose neighbour on the lookup's segment is a NaN: it is then that
// sample's own value.  So a NaN sample inside a frame, or one that an end
// interpolates from or lies on, makes the mean a NaN, and a NaN beyond an
// end that lies on a finite sample does not.  There is no limit
// on the number of samples in a frame.  IntAllFrames walks the samples with
// one cursor: frames in ascending order of start cost, besides the sum over
// each frame's own samples, one pass over the curve plus O(log n) per
// frame.  Frames may come in any order: a frame that starts before a sample
// an earlier frame has passed moves the cursor back (a bisection, O(log n)),
// so every frame sees all of its samples.
// No allocation (IntAllFrames keeps its batch, about 100 KB, on the calling
// thread's stack), no printing; any thread may call, each with its own
// arrays.
#ifndef CURVETOOLS_KERNEL_FRAMES_H
#define CURVETOOLS_KERNEL_FRAMES_H

#include <stdint.h>

#include "kernel/instruction_sets.h"

namespace curvetools {

// One frame; *cursor is the shared sample cursor (0 <= *cursor < n on
// entry).  On a frame inside the curve it becomes the first sample after
// start (moved back when x[*cursor-1] > start, else only forward).
// Writes *result and returns true, or sets missing and returns false when
// the frame lies outside the curve (stop <= x[0] or start >= x[n-1]),
// leaving the cursor where it was.
bool IntOneFrame(const double x[], const double y[], int32_t n, int32_t *cursor, double start,
                 double stop, double missing, double *result);

// results[i] = mean over [starts[i], starts[i] + lengths[i]] for i < frames,
// on the widest path below that the processor has.
void IntAllFrames(int32_t n, const double x[], const double y[], int32_t frames,
                  const double starts[], const double lengths[], double missing,
                  double results[]);

// How the frames' sums are run: one frame at a time; (AVX2) runs of frames
// side by side in vector lanes; (AVX-512 F, DQ, BW and VL, with BMI1 and
// BMI2) the scans on mask registers, two runs of frames side by side, then
// eight frames to a vector for their ends and their sums, each sum with a
// fixed count of terms.  Every path gives the same bits; exposed so that
// tests can run each path the processor has.
// Numbered as InstructionSet; there is no SSE2 path.
enum FramesPath { FramesPlain = IsaPlain, FramesAvx2 = IsaAvx2, FramesAvx512 = IsaAvx512 };

// True when this build and this processor can run the path.
bool FramesPathAvailable(enum FramesPath path);

// IntAllFrames on the given path; the plain one when it is not available.
void IntAllFramesOnPath(enum FramesPath path, int32_t n, const double x[], const double y[],
                        int32_t frames, const double starts[], const double lengths[],
                        double missing, double results[]);

}  // namespace curvetools

#endif

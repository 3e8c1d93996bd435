// Reading and checking voxelfit's inputs; every failure is one line naming
// the file.
#include "tools/voxelfit/fit_inputs.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include "kernel/convolution/conv_fit.h"
#include "tools/voxelfit/curve_text.h"
#include "mincio/minc_volume_read.h"
#include "tools/voxelfit/voxelfit_status.h"

using namespace curvetools;

namespace {

// Formats into a stack buffer, so the report itself asks for no heap memory here.
int OutOfMemory(const char *path) {
  char text[700];
  snprintf(text, sizeof text, "%s: out of memory", path);
  return Complain(text);
}

// The order of the checks matters: two samples must exist before times[1] is read, the count must
// be limited before it is cast to int32_t, and the times must rise before h serves as a tolerance.
int CurveFrom(const VoxelfitOptions &o, Problem *p) {
  std::vector<double> columns[2];
  char message[600];
  if (!ReadColumns(o.inputCurve, 2, columns, message, sizeof message)) return Complain(message);
  std::vector<double> &times = columns[0];
  char text[700];
  if (times.size() < 2) {
    snprintf(text, sizeof text, "%s: needs at least two samples", o.inputCurve);
    return Complain(text);
  }
  if (times.size() > (size_t)CurveMaxSamples) {
    snprintf(text, sizeof text, "%s: %zu samples, more than the %lld an input curve may have", o.inputCurve,
             times.size(), (long long)CurveMaxSamples);
    return Complain(text);
  }
  for (size_t i = 1; i < times.size(); i++) {
    // Equal times are refused too: they would make an interval of zero length.
    if (!(times[i] > times[i - 1])) {
      snprintf(text, sizeof text, "%s: line %zu: times must increase", o.inputCurve, i + 1);
      return Complain(text);
    }
  }
  // Each time is finite, but their span may not be (the grid and the
  // convolution's step need it).
  if (!isfinite(times.back() - times.front())) {
    snprintf(text, sizeof text, "%s: the times span more than a double holds", o.inputCurve);
    return Complain(text);
  }
  double step = o.step;
  // Times and step change unit together, so the comparisons below stay valid: times 0, 60, 120
  // with step 30 become 0, 1, 2 with step 0.5. o.step keeps the seconds for the messages.
  if (o.minutes) {
    for (double &t : times) t /= 60;
    step /= 60;
  }
  bool even = EquallySpaced(times.data(), (int32_t)times.size());
  double h = times[1] - times[0];
  // A step of 0 stands for none given. Even samples are kept exactly as read when no step, or the
  // step they already have, is asked for; times 0, 1, 2 with step 0.5 go on to be resampled to 5
  // points.
  if (even && (step == 0 || fabs(step - h) <= 1e-9 * h)) {
    p->sampleTimes = times;
    p->inputSamples = columns[1];
    return ExitDone;
  }
  if (step == 0) {
    snprintf(text, sizeof text, "%s: times are not equally spaced; give --step to resample", o.inputCurve);
    return Complain(text);
  }
  double count = ResampledCount(times.front(), times.back(), step);
  // Tested as a double before anything is allocated or cast, so a tiny step ends in a message. The
  // negated form refuses a NaN as well.
  if (!(count <= (double)CurveMaxSamples)) {
    snprintf(text, sizeof text, "%s: --step %g makes %.4g samples, more than the %lld an input curve may have",
             o.inputCurve, o.step, count, (long long)CurveMaxSamples);
    return Complain(text);
  }
  ResampleCurve(times, columns[1], step, &p->sampleTimes, &p->inputSamples);
  // A step longer than the whole span leaves just the first time: 0 .. 10 with step 20 gives one
  // sample.
  if (p->sampleTimes.size() < 2) {
    snprintf(text, sizeof text, "%s: --step %g leaves fewer than two samples", o.inputCurve, o.step);
    return Complain(text);
  }
  // Finite samples interpolate to finite ones unless their differences
  // overflow.
  for (size_t i = 0; i < p->inputSamples.size(); i++) {
    if (!isfinite(p->inputSamples[i])) {
      snprintf(text, sizeof text, "%s: resampled every %g s, sample %zu is not a finite number", o.inputCurve,
               o.step, i + 1);
      return Complain(text);
    }
  }
  // A notice, not a failure: the fit will use values that are not the ones in the file, so the
  // user is told.
  fprintf(stderr, "%s: %s is %s: resampled by linear interpolation every %g s, %zu samples\n",
          VoxelfitName, o.inputCurve, even ? "spaced otherwise" : "not equally spaced", o.step,
          p->sampleTimes.size());
  return ExitDone;
}

// Fills the starts and lengths from one of two sources, then puts both through the same checks.
// The header is read only when --frames is absent. After a failure p may hold values that did not
// pass.
int FramesFrom(const VoxelfitOptions &o, const MincHeader *header, int32_t frames, Problem *p) {
  char text[800];
  if (frames == 0) {
    snprintf(text, sizeof text, "%s: the image has no frames (its time dimension is empty)", o.image);
    return Complain(text);
  }
  if (o.frames != nullptr) {
    std::vector<double> columns[2];
    char message[600];
    if (!ReadColumns(o.frames, 2, columns, message, sizeof message)) return Complain(message);
    if (columns[0].size() != (size_t)frames) {
      snprintf(text, sizeof text, "%s: %zu frames, but %s has %d", o.frames, columns[0].size(), o.image,
               (int)frames);
      return Complain(text);
    }
    p->frameStarts = columns[0];
    p->frameLengths = columns[1];
  } else {
    // Only what the file gives: a start or a length is never made up.
    if (header->frameStarts == nullptr) {
      snprintf(text, sizeof text, "%s: the image has no frame times; give them with --frames", o.image);
      return Complain(text);
    }
    if (header->frameLengths == nullptr) {
      snprintf(text, sizeof text, "%s: the image has no frame lengths (time-width); give them with --frames",
               o.image);
      return Complain(text);
    }
    // Copied into p, so the frame times do not depend on how long the header lives.
    p->frameStarts.assign(header->frameStarts, header->frameStarts + frames);
    p->frameLengths.assign(header->frameLengths, header->frameLengths + frames);
  }
  // The messages below blame whichever file the times came from.
  const char *from = o.frames != nullptr ? o.frames : o.image;
  for (int32_t f = 0; f < frames; f++) {
    if (!isfinite(p->frameStarts[f]) || !isfinite(p->frameLengths[f]) || p->frameLengths[f] < 0) {
      snprintf(text, sizeof text, "%s: frame %d has no valid start and length", from, (int)f + 1);
      return Complain(text);
    }
    if (p->frameLengths[f] == 0) {
      snprintf(text, sizeof text, "%s: frame %d has length 0; a frame must last more than 0 s", from, (int)f + 1);
      return Complain(text);
    }
    // Only the starts are compared, and equal ones pass.
    if (f > 0 && p->frameStarts[f] < p->frameStarts[f - 1]) {
      snprintf(text, sizeof text, "%s: frame %d starts before frame %d (frames must be in order)", from,
               (int)f + 1, (int)f);
      return Complain(text);
    }
  }
  // Converted last, once every check has passed; ReadWeights, called later, sees lengths already
  // in minutes.
  if (o.minutes) {
    for (double &t : p->frameStarts) t /= 60;
    for (double &t : p->frameLengths) t /= 60;
  }
  return ExitDone;
}

int WeightsFrom(const VoxelfitOptions &o, Problem *p) {
  char text[800];
  // The word "lengths" is taken before any file name; a file called that can still be given as
  // ./lengths. Both branches use the frames in p, so ReadFrames must have run first.
  if (strcmp(o.weights, "lengths") == 0) {
    p->weights = p->frameLengths;
  } else {
    std::vector<double> column[1];
    char message[600];
    if (!ReadColumns(o.weights, 1, column, message, sizeof message)) return Complain(message);
    if (column[0].size() != p->frameStarts.size()) {
      snprintf(text, sizeof text, "%s: %zu weights for %zu frames", o.weights, column[0].size(),
               p->frameStarts.size());
      return Complain(text);
    }
    p->weights = column[0];
  }
  if (!ConvCheckWeights((int32_t)p->weights.size(), p->weights.data())) {
    snprintf(text, sizeof text, "%s: a weight is negative", o.weights);
    return Complain(text);
  }
  bool any = false;
  // Single zeros are allowed and leave their frames out: 0, 0, 1 passes, 0, 0, 0 does not.
  for (double w : p->weights) any = any || w != 0;
  if (!any) {
    snprintf(text, sizeof text, "%s: every weight is 0, so no frame would take part", o.weights);
    return Complain(text);
  }
  return ExitDone;
}

}  // namespace

// The input curve on equally spaced sample times, in the fit's unit.
int ReadInputCurve(const VoxelfitOptions &o, Problem *p) {
  // The vectors here and in p may throw while they grow; this turns that into an exit status, so
  // the caller sees no exception.
  try {
    return CurveFrom(o, p);
  } catch (const std::bad_alloc &) {
    return OutOfMemory(o.inputCurve);
  }
}

// Frame starts and lengths: from --frames, else from the image.
int ReadFrames(const VoxelfitOptions &o, const MincHeader *header, int32_t frames, Problem *p) {
  try {
    return FramesFrom(o, header, frames, p);
  } catch (const std::bad_alloc &) {
    return OutOfMemory(o.frames != nullptr ? o.frames : o.image);
  }
}

// One weight per frame: from a file (one a line), or the frame lengths.
int ReadWeights(const VoxelfitOptions &o, Problem *p) {
  // Without --weights, p->weights stays as the caller set it.
  if (o.weights == nullptr) return ExitDone;
  try {
    return WeightsFrom(o, p);
  } catch (const std::bad_alloc &) {
    return OutOfMemory(o.weights);
  }
}

// Names and sizes must match exactly; starts and steps may differ by 1e-4 of a step, and direction
// cosines by 1e-6, to allow for rounding in the files.
static bool SameGeometry(const MincDimension &a, const MincDimension &b) {
  if (strcmp(a.name, b.name) != 0 || a.size != b.size) return false;
  // A step of -2 gives scale 2, so starts may differ by 0.0002: 10 and 10.0001 match, 10 and
  // 10.001 do not. A step of 0 falls back to 1, or no rounding at all would be tolerated.
  double scale = fabs(a.step) > 0 ? fabs(a.step) : 1;
  if (fabs(a.start - b.start) > 1e-4 * scale || fabs(a.step - b.step) > 1e-4 * scale) return false;
  for (int i = 0; i < 3; i++) {
    if (fabs(a.cosines[i] - b.cosines[i]) > 1e-6) return false;
  }
  return true;
}

// The mask's values on the output geometry; an empty vector for no mask.
int ReadMask(const VoxelfitOptions &o, const std::vector<MincDimension> &spatial, int64_t voxels,
             std::vector<double> *mask) {
  // *mask is left untouched here, so it must come in empty to mean "no mask".
  if (o.mask == nullptr) return ExitDone;
  MincReader *reader = nullptr;
  MincMessage message = {};
  if (MincOpenReader(o.mask, &reader, &message) != MincOk) return Complain(message.text);
  const MincHeader *header = MincReaderHeader(reader);
  // The counts are compared first, so that the loop cannot index past spatial. Dimensions are
  // compared by position: the same ones in another order do not match.
  bool same = header->dimensionCount == (int32_t)spatial.size();
  for (int32_t d = 0; same && d < header->dimensionCount; d++) {
    same = SameGeometry(header->dimensions[d], spatial[(size_t)d]);
  }
  if (!same) {
    MincCloseReader(reader);
    char text[1200];
    snprintf(text, sizeof text, "%s: the mask's geometry differs from %s's (dimensions, sizes, starts, steps)",
             o.mask, o.image);
    return Complain(text);
  }
  int64_t start[MincMaxDimensions] = {0}, count[MincMaxDimensions];
  // The block is the whole mask, from index 0 in each dimension. voxels must therefore be the
  // product of the spatial sizes, since the read fills a buffer of that many doubles.
  for (int32_t d = 0; d < header->dimensionCount; d++) count[d] = header->dimensions[d].size;
  MincStatus status = MincOk;
  try {
    // The resize may throw; it is caught inside this function so that the reader is still closed
    // below.
    mask->resize((size_t)voxels);
    status = MincReadBlock(reader, start, count, mask->data(), &message);
  } catch (...) {
    status = MincFail(&message, MincFailed, "%s: out of memory", o.mask);
  }
  MincCloseReader(reader);
  // message is a local struct, so its text can still be used after the reader is closed.
  if (status != MincOk) return Complain(message.text);
  return ExitDone;
}


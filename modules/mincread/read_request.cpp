/*
 * Turns the option pairs of a mincread call into one zero-based start and count per dimension,
 * plus a frame list when frames are named. ReadRequestOptions needs no file: it checks form only
 * and keeps pointers to the caller's arrays, not copies. ReadRequestBlock then relies on those
 * checks and compares the numbers with the sizes in the header.
 */
#include "modules/mincread/read_request.h"

#include <math.h>

#include "host/arguments.h"
#include "host/failure.h"
#include "modules/mincread/read_errors.h"
#include "modules/mincread/read_usage.h"
#include "host/text_argument.h"

namespace curvetools {

namespace {

// A real double vector (or empty) whose values are all whole numbers.
bool IsWholeVector(const mxArray *array) {
  if (!IsRealDoubleArray(array) || mxGetNumberOfDimensions(array) != 2) return false;
  // Empty passes here, so 'Frames' refuses it separately, while 'Start' and 'Count' have their
  // lengths compared with the dimension count later.
  if (mxGetNumberOfElements(array) > 0 && ShorterSide(array) != 1) return false;
  const double *values = mxGetPr(array);
  for (size_t i = 0; i < mxGetNumberOfElements(array); i++) {
    // Infinity equals its own floor, so only isfinite keeps it out.
    if (!isfinite(values[i]) || values[i] != floor(values[i])) return false;
  }
  return true;
}

}  // namespace

void ReadRequestOptions(int optionCount, const mxArray *options[], ReadRequest *request) {
  request->frames = request->start = request->count = nullptr;
  if (optionCount % 2 != 0) FailCall(PrintReadUsage, kReadOptionPairs);
  for (int k = 0; k < optionCount; k += 2) {
    char name[16];
    if (!CopyText(options[k], name, sizeof name)) FailCall(PrintReadUsage, kReadUnknownOption);
    const mxArray *value = options[k + 1];
    if (SameWord(name, "Frames")) {
      if (!IsWholeVector(value) || mxGetNumberOfElements(value) == 0)
        FailCall(PrintReadUsage, kReadBadFrames);
      // A name given twice keeps its last value, though each one is checked.
      request->frames = value;
    } else if (SameWord(name, "Start")) {
      if (!IsWholeVector(value)) FailCall(PrintReadUsage, kReadBadBlock);
      request->start = value;
    } else if (SameWord(name, "Count")) {
      if (!IsWholeVector(value)) FailCall(PrintReadUsage, kReadBadBlock);
      request->count = value;
    } else {
      FailCall(PrintReadUsage, kReadUnknownOption);
    }
  }
  // Tested after the loop so that the order of the pairs does not matter.
  if (request->frames != nullptr && (request->start != nullptr || request->count != nullptr)) {
    FailCall(PrintReadUsage, kReadFramesAndBlock);
  }
}

const ModuleError *ReadRequestBlock(const ReadRequest *request, const MincHeader *header,
                                    int64_t start[], int64_t count[], int64_t **frameList) {
  int32_t n = header->dimensionCount;
  *frameList = nullptr;
  for (int32_t d = 0; d < n; d++) {
    start[d] = 0;
    count[d] = header->dimensions[d].size;
  }
  if (request->frames != nullptr) {
    if (header->timeIndex < 0) return &kReadNoTime;
    int64_t frames = header->dimensions[header->timeIndex].size;
    size_t listed = mxGetNumberOfElements(request->frames);
    const double *values = mxGetPr(request->frames);
    for (size_t i = 0; i < listed; i++) {
      // Compared as doubles, before the cast below, so a value too large for int64_t never reaches
      // it.
      if (values[i] < 1 || values[i] > (double)frames) return &kReadFrameOutside;
    }
    int64_t *list = (int64_t *)mxCalloc(listed, sizeof(int64_t));
    if (list == nullptr) return &kReadOutOfMemory;
    // Order and repeats are kept: frames [3 1 3] become 2, 0, 2 with a count of 3.
    for (size_t i = 0; i < listed; i++) list[i] = (int64_t)values[i] - 1;
    count[header->timeIndex] = (int64_t)listed;
    *frameList = list;
    return nullptr;
  }
  // Start and Count each hold one value per dimension; a missing Start is
  // the first voxel, a missing Count the rest of the image from Start.
  if ((request->start != nullptr && mxGetNumberOfElements(request->start) != (size_t)n) ||
      (request->count != nullptr && mxGetNumberOfElements(request->count) != (size_t)n)) {
    return &kReadBadBlock;
  }
  for (int32_t d = 0; d < n; d++) {
    double size = (double)header->dimensions[d].size;
    double first = request->start != nullptr ? mxGetPr(request->start)[d] : 1;
    double length = request->count != nullptr ? mxGetPr(request->count)[d] : size - first + 1;
    // With size 10 and only a Start of 4, length is 7, giving start 3 and count 7. A Start of 11
    // passes only with length 0, an empty block; 12 is refused.
    if (first < 1 || length < 0 || first > size + 1 || length > size - first + 1) {
      return &kReadBlockOutside;
    }
    start[d] = (int64_t)first - 1;
    count[d] = (int64_t)length;
  }
  return nullptr;
}

}  // namespace curvetools

// mincread: vol = mincread(file) or mincread(info) gives the image of a
// MINC file (MINC 1 or MINC 2) in real values, as doubles, dimensions
// fastest-varying first (the order mincinfo names them); 'Frames' or
// 'Start' and 'Count' read a part of it.
#include <stdint.h>
#include <string.h>

#include "entry_guard.h"
#include "failure.h"
#include "host.h"
#include "minc_volume_read.h"
#include "read_errors.h"
#include "read_request.h"
#include "read_usage.h"
#include "text_argument.h"

namespace {

const size_t MaxPath = 4096;

// The file name of the first argument: text, or the Filename of a struct.
void FileArgument(const mxArray *argument, char path[], size_t size) {
  const mxArray *text = argument;
  if (mxIsStruct(argument)) {
    text = mxGetNumberOfElements(argument) == 1 ? mxGetField(argument, 0, "Filename") : nullptr;
  }
  if (text == nullptr || !CopyText(text, path, size) || path[0] == '\0') {
    FailCall(PrintReadUsage, kReadFileName);
  }
}

// The reader is closed on every way out, a host error thrown through here
// included; the failure itself is raised only once it is closed.
struct OpenReader {
  MincReader *reader = nullptr;
  ~OpenReader() { MincCloseReader(reader); }
};

void FailFile(OpenReader *open, MincStatus status, const MincMessage &message) {
  MincCloseReader(open->reader);
  open->reader = nullptr;
  FailCallWithText(nullptr, ReadFileIdentifier(status), message.text);
}

// Frame by frame: each frame is read as the block with the time count 1
// and put at its place among the frames asked for.
MincStatus ReadFrames(MincReader *reader, const int64_t start[], const int64_t count[],
                      const int64_t frames[], double values[], MincMessage *message) {
  const MincHeader *header = MincReaderHeader(reader);
  int32_t t = header->timeIndex;
  int64_t inner = 1, outer = 1;
  for (int32_t d = 0; d < t; d++) inner *= count[d];
  for (int32_t d = t + 1; d < header->dimensionCount; d++) outer *= count[d];
  int64_t listed = count[t];
  double *frame = outer > 1 ? (double *)mxCalloc((size_t)(inner * outer), sizeof(double)) : nullptr;
  if (outer > 1 && frame == nullptr) return MincFail(message, MincFailed, "out of memory");
  int64_t frameStart[MincMaxDimensions], frameCount[MincMaxDimensions];
  memcpy(frameStart, start, sizeof(int64_t) * (size_t)header->dimensionCount);
  memcpy(frameCount, count, sizeof(int64_t) * (size_t)header->dimensionCount);
  frameCount[t] = 1;
  for (int64_t j = 0; j < listed; j++) {
    frameStart[t] = frames[j];
    // Time slowest (the usual file): the frame is one stretch of the result.
    double *target = outer > 1 ? frame : values + j * inner;
    MincStatus status = MincReadBlock(reader, frameStart, frameCount, target, message);
    if (status != MincOk) return status;
    for (int64_t o = 0; outer > 1 && o < outer; o++) {
      memcpy(values + (o * listed + j) * inner, frame + o * inner, (size_t)inner * sizeof(double));
    }
  }
  return MincOk;
}

void MincreadEntry(int, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  if (inputCount < 1) FailCall(PrintReadUsage, kReadInputCount);
  char path[MaxPath];
  FileArgument(inputs[0], path, sizeof path);
  ReadRequest request;
  ReadRequestOptions(inputCount - 1, inputs + 1, &request);

  OpenReader open;
  MincMessage message = {};
  MincStatus status = MincOpenReader(path, &open.reader, &message);
  if (status != MincOk) FailFile(&open, status, message);
  const MincHeader *header = MincReaderHeader(open.reader);
  int64_t start[MincMaxDimensions], count[MincMaxDimensions];
  int64_t *frames = nullptr;
  const ModuleError *refused = ReadRequestBlock(&request, header, start, count, &frames);
  if (refused != nullptr) {
    MincCloseReader(open.reader);
    open.reader = nullptr;
    FailCall(refused == &kReadOutOfMemory ? nullptr : PrintReadUsage, *refused);
  }

  // A 1-D image comes back as a column; the host drops trailing ones.
  int32_t n = header->dimensionCount;
  mwSize dimensions[MincMaxDimensions];
  for (int32_t d = 0; d < n; d++) dimensions[d] = (mwSize)count[d];
  if (n == 1) dimensions[1] = 1;
  mxArray *volume =
      mxCreateNumericArray((mwSize)(n < 2 ? 2 : n), dimensions, mxDOUBLE_CLASS, mxREAL);
  double *values = mxGetPr(volume);
  if (mxGetNumberOfElements(volume) > 0) {
    status = frames != nullptr ? ReadFrames(open.reader, start, count, frames, values, &message)
                               : MincReadBlock(open.reader, start, count, values, &message);
    if (status != MincOk) FailFile(&open, status, message);
  }
  outputs[0] = volume;
}

}  // namespace

void mexFunction(int outputCount, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  RunGuarded("mincread", MincreadEntry, outputCount, outputs, inputCount, inputs);
}

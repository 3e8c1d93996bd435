// mincread: vol = mincread(file) or mincread(info) gives the image of a
// MINC file (MINC 1 or MINC 2) in real values, as doubles, dimensions
// fastest-varying first (the order mincinfo names them); 'Frames' or
// 'Start' and 'Count' read a part of it.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "host/entry_guard.h"
#include "host/failure.h"
#include "host/host.h"
#include "mincio/minc_volume_read.h"
#include "modules/mincread/read_errors.h"
#include "modules/mincread/read_request.h"
#include "modules/mincread/read_slabs.h"
#include "modules/mincread/read_usage.h"
#include "host/text_argument.h"

namespace curvetools {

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

// Refuses, before anything is allocated for it, a block that could not be
// held: a header can claim any size.
void CheckFits(OpenReader *open, const char *path, int32_t n, const int64_t count[]) {
  int64_t values = 1;
  bool fits = true;
  for (int32_t d = 0; d < n; d++) {
    if (count[d] != 0 && values > INT64_MAX / count[d]) fits = false;
    if (fits) values *= count[d];
  }
  if (fits && MincFitsInMemory(values, sizeof(double))) return;
  char text[MaxPath + 256];
  if (fits) {
    double bytes = (double)values * sizeof(double);
    bool tera = bytes >= 1e12;
    snprintf(text, sizeof text,
             "%s: the image asks for %lld values (%.1f %s), more than this machine's memory", path,
             (long long)values, tera ? bytes * 1e-12 : bytes * 1e-9, tera ? "TB" : "GB");
  } else {
    snprintf(text, sizeof text, "%s: the image asks for more values than can be counted", path);
  }
  MincCloseReader(open->reader);
  open->reader = nullptr;
  FailCallWithText(nullptr, kReadTooLarge.identifier, text);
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
  CheckFits(&open, path, n, count);
  mwSize dimensions[MincMaxDimensions];
  for (int32_t d = 0; d < n; d++) dimensions[d] = (mwSize)count[d];
  if (n == 1) dimensions[1] = 1;
  // The result's own values are read into: no second copy of the image.
  mxArray *volume =
      mxCreateNumericArray((mwSize)(n < 2 ? 2 : n), dimensions, mxDOUBLE_CLASS, mxREAL);
  if (volume == nullptr) {
    MincCloseReader(open.reader);
    open.reader = nullptr;
    FailCall(nullptr, kReadOutOfMemory);
  }
  double *values = mxGetPr(volume);
  bool interrupted = false;
  status = frames != nullptr
               ? ReadFrameSlabs(open.reader, start, count, frames, kReadSlabValues, values,
                                &interrupted, &message)
               : ReadBlockSlabs(open.reader, start, count, kReadSlabValues, values, &interrupted,
                                &message);
  if (status != MincOk) {
    mxDestroyArray(volume);
    FailFile(&open, status, message);
  }
  if (interrupted) {
    mxDestroyArray(volume);
    MincCloseReader(open.reader);
    open.reader = nullptr;
    FailCall(nullptr, kReadInterrupted);
  }
  outputs[0] = volume;
}

}  // namespace

}  // namespace curvetools

void mexFunction(int outputCount, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  using namespace curvetools;
  RunGuarded(CURVETOOLS_MODULE, MincreadEntry, outputCount, outputs, inputCount, inputs);
}

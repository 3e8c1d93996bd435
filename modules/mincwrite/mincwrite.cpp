// mincwrite: mincwrite(file, vol, info) or mincwrite(file, vol, 'Like',
// template) writes vol (real values, dimensions fastest-varying first) as
// a new MINC file with the template's geometry and its history plus one
// line.  The file is written under a temporary name beside the target and
// renamed into place; an existing file stays unless 'Clobber' is true.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host/entry_guard.h"
#include "host/failure.h"
#include "host/host.h"
#include "mincio/minc_history.h"
#include "mincio/minc_info.h"
#include "mincio/minc_volume_write.h"
#include "host/text_argument.h"
#include "modules/mincwrite/write_errors.h"
#include "modules/mincwrite/write_geometry.h"
#include "modules/mincwrite/write_options.h"
#include "modules/mincwrite/write_usage.h"

namespace curvetools {

namespace {

const size_t MaxPath = 4096;

bool IsVolume(const mxArray *array) {
  return (mxIsDouble(array) || mxIsClass(array, "single")) && !mxIsComplex(array) &&
         !mxIsSparse(array);
}

// The template's geometry: an info struct, or the header of a file.
void TemplateGeometry(const WriteOptions *options, WriteGeometry *geometry, char templateName[],
                      size_t size) {
  templateName[0] = '\0';
  const mxArray *source = options->info != nullptr ? options->info : options->like;
  if (mxIsStruct(source)) {
    const ModuleError *refused = GeometryFromInfo(source, geometry);
    if (refused != nullptr)
      FailCall(refused == &kWriteOutOfMemory ? nullptr : PrintWriteUsage, *refused);
    return;
  }
  if (!CopyText(source, templateName, size) || templateName[0] == '\0') {
    FailCall(PrintWriteUsage, kWriteBadTemplate);
  }
  MincHeader header = {};
  MincMessage message = {};
  MincStatus status = MincReadHeader(templateName, &header, &message);
  if (status != MincOk) FailCallWithText(nullptr, WriteFileIdentifier(status, message.text), message.text);
  GeometryFromHeader(&header, geometry);
  MincFreeHeader(&header);
}

// The volume's values as doubles: its own data, or a converted copy of a
// single array.
const double *VolumeValues(const mxArray *volume) {
  if (mxIsDouble(volume)) return mxGetPr(volume);
  size_t count = mxGetNumberOfElements(volume);
  double *values = (double *)mxCalloc(count, sizeof(double));
  if (values == nullptr) FailCall(nullptr, kWriteOutOfMemory);
  const float *stored = (const float *)mxGetData(volume);
  for (size_t i = 0; i < count; i++) values[i] = stored[i];
  return values;
}

// Creates, fills and places the file; the writer is gone on return.
MincStatus WriteFile(const char *path, const MincWriteLayout *layout, const double values[],
                     MincMessage *message) {
  MincWriter *writer = nullptr;
  MincStatus status = MincCreateWriter(path, layout, &writer, message);
  if (status != MincOk) return status;
  int64_t start[MincMaxDimensions] = {0}, count[MincMaxDimensions];
  for (int32_t d = 0; d < layout->dimensionCount; d++) count[d] = layout->dimensions[d].size;
  status = MincWriteBlock(writer, start, count, values, message);
  if (status != MincOk) {
    MincAbandonWriter(writer);
    return status;
  }
  return MincFinishWriter(writer, message);
}

void MincwriteEntry(int, mxArray *[], int inputCount, const mxArray *inputs[]) {
  if (inputCount < 3) FailCall(PrintWriteUsage, kWriteInputCount);
  char path[MaxPath];
  if (!CopyText(inputs[0], path, sizeof path) || path[0] == '\0')
    FailCall(PrintWriteUsage, kWriteFileName);
  if (!IsVolume(inputs[1])) FailCall(PrintWriteUsage, kWriteVolume);
  WriteOptions options;
  ReadWriteOptions(inputCount - 2, inputs + 2, &options);

  WriteGeometry geometry;
  char templateName[MaxPath];
  TemplateGeometry(&options, &geometry, templateName, sizeof templateName);
  const ModuleError *refused = GeometryFitVolume(inputs[1], &geometry);
  if (refused != nullptr) FailCall(PrintWriteUsage, *refused);
  const double *values = VolumeValues(inputs[1]);

  // The history line names the call as a shell would show it.
  char call[2 * MaxPath + 64];
  if (templateName[0] != '\0') {
    snprintf(call, sizeof call, "mincwrite %s (like %s)", path, templateName);
  } else {
    snprintf(call, sizeof call, "mincwrite %s", path);
  }
  char line[sizeof call + 64];
  MincHistoryLine(call, line, sizeof line);
  char *history = MincAppendHistory(geometry.history, line);
  if (history == nullptr) FailCall(nullptr, kWriteOutOfMemory);

  MincWriteLayout layout = {};
  layout.format = options.format;
  layout.storedType = options.storedType;
  layout.clobber = options.clobber;
  layout.dimensionCount = geometry.count;
  layout.dimensions = geometry.dimensions;
  layout.frameStarts = geometry.frameStarts;
  layout.frameLengths = geometry.frameLengths;
  layout.history = history;
  MincMessage message = {};
  MincStatus status = WriteFile(path, &layout, values, &message);
  free(history);
  if (status != MincOk) FailCallWithText(nullptr, WriteFileIdentifier(status, message.text), message.text);
}

}  // namespace

}  // namespace curvetools

void mexFunction(int outputCount, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  using namespace curvetools;
  RunGuarded(CURVETOOLS_MODULE, MincwriteEntry, outputCount, outputs, inputCount, inputs);
}

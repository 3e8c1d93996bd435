// mincinfo: info = mincinfo(file) gives the header of a MINC image (MINC 1
// or MINC 2) as a struct, dimensions fastest-varying first, the order of
// the array mincread returns.
#include <stdint.h>

#include "host/entry_guard.h"
#include "host/failure.h"
#include "host/host.h"
#include "modules/mincinfo/info_errors.h"
#include "modules/mincinfo/info_struct.h"
#include "modules/mincinfo/info_usage.h"
#include "mincio/minc_info.h"
#include "host/text_argument.h"

namespace curvetools {

namespace {

const size_t MaxPath = 4096;

void MincinfoEntry(int, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  if (inputCount != 1) FailCall(PrintInfoUsage, kInfoInputCount);
  char path[MaxPath];
  if (!CopyText(inputs[0], path, sizeof path) || path[0] == '\0')
    FailCall(PrintInfoUsage, kInfoFileName);
  MincHeader header = {};
  MincMessage message = {};
  MincStatus status = MincReadHeader(path, &header, &message);
  if (status != MincOk) FailCallWithText(nullptr, InfoFileIdentifier(status), message.text);
  // The header's memory is ours (malloc); the struct's is the host's.
  outputs[0] = InfoStruct(path, &header);
  MincFreeHeader(&header);
}

}  // namespace

}  // namespace curvetools

void mexFunction(int outputCount, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  using namespace curvetools;
  RunGuarded(CURVETOOLS_MODULE, MincinfoEntry, outputCount, outputs, inputCount, inputs);
}

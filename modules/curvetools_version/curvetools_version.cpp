// curvetools_version: version = curvetools_version () gives the toolbox's
// version as text, the same string that the console programs print and the
// package's DESCRIPTION holds (all three come from the file VERSION, which
// the build passes in as the definition CURVETOOLS_VERSION).
#include "host/entry_guard.h"
#include "host/host.h"
#include "modules/curvetools_version/version_errors.h"
#include "modules/curvetools_version/version_usage.h"

namespace curvetools {

static void VersionEntry(int outputCount, mxArray *outputs[], int inputCount, const mxArray *[]) {
  if (inputCount != 0 || outputCount > 1) FailCall(PrintVersionUsage, kVersionArgumentCount);
  outputs[0] = mxCreateString(CURVETOOLS_VERSION);
}

}  // namespace curvetools

void mexFunction(int outputCount, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  using namespace curvetools;
  RunGuarded(CURVETOOLS_MODULE, VersionEntry, outputCount, outputs, inputCount, inputs);
}

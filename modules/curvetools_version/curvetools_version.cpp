// curvetools_version: version = curvetools_version () gives the toolbox's
// version as text, the same string that the console programs print and the
// package's DESCRIPTION holds (all three come from the file VERSION).
#include "curvetools_version.h"
#include "entry_guard.h"
#include "failure.h"
#include "host.h"
#include "version_usage.h"

static const ModuleError kWrongArgumentCount = {
    "curvetools:curvetools_version:wrongArgumentCount", "Incorrect number of arguments."};

static void VersionEntry(int outputCount, mxArray *outputs[], int inputCount, const mxArray *[]) {
  if (inputCount != 0 || outputCount > 1) FailCall(PrintVersionUsage, kWrongArgumentCount);
  outputs[0] = mxCreateString(CURVETOOLS_VERSION);
}

void mexFunction(int outputCount, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  RunGuarded("curvetools_version", VersionEntry, outputCount, outputs, inputCount, inputs);
}

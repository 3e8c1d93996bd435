// Five result images, all in place or none.
#include "tools/voxelfit/map_outputs.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "mincio/file_set.h"
#include "mincio/minc_library.h"
#include "mincio/new_file.h"

using namespace curvetools;

// Builds the five result images aside and hands them over to be committed as one set under the
// prefix. Control runs from RecoverFitOutputs through OpenFitOutputs to WriteFitOutputs, with
// CloseFitOutputs for a run that stops in between. FitOutputs carries the paths, sizes and writers
// from one call to the next, and a null writer slot means nothing is held there. Calls into the
// writer run between MincQuietBegin and MincQuietEnd, and each function has a single exit so that
// the pair stays matched.
const char *const FitOutputNames[FitOutputCount] = {"p0", "p1", "p2", "cost", "exitflag"};

namespace {

// Begins no quiet span of its own, so callers must already be inside one. Nulling each slot keeps
// a later call from abandoning the same writer twice.
void Abandon(FitOutputs *outputs) {
  for (int32_t i = 0; i < FitOutputCount; i++) {
    MincAbandonWriter(outputs->writers[i]);
    outputs->writers[i] = nullptr;
  }
}

}  // namespace

// The prefix must be the one later given to OpenFitOutputs, because WriteFitOutputs commits the
// set under that name.
MincStatus RecoverFitOutputs(const char *prefix, MincMessage *note, MincMessage *message) {
  return FileSetRecover(prefix, FitOutputsWaitMs, note, message);
}

MincStatus OpenFitOutputs(const char *prefix, int32_t format, bool clobber, int32_t dimensionCount,
                          const MincDimension dimensions[], const char *history,
                          const MincAttributeSet *settings, int32_t copiedCount,
                          const MincAttributeSet copied[], FitOutputs *outputs,
                          MincMessage *message) {
  outputs->prefix = prefix;
  outputs->dimensionCount = dimensionCount;
  outputs->clobber = clobber;
  // Kept per run, so a value changed after opening applies to the commit in WriteFitOutputs but
  // not to RecoverFitOutputs, which uses the constant.
  outputs->waitMs = FitOutputsWaitMs;
  for (int32_t d = 0; d < dimensionCount; d++) outputs->sizes[d] = dimensions[d].size;
  for (int32_t i = 0; i < FitOutputCount; i++) outputs->writers[i] = nullptr;
  MincQuiet quiet;
  MincQuietBegin(&quiet);
  MincStatus status = MincOk;
  for (int32_t i = 0; i < FitOutputCount && status == MincOk; i++) {
    outputs->paths[i] = std::string(prefix) + "_" + FitOutputNames[i] + ".mnc";
    // The settings, plus the one text that says what this file holds.
    std::vector<MincAttribute> attributes(settings->attributes, settings->attributes + settings->count);
    MincAttribute quantity = {};
    snprintf(quantity.name, sizeof quantity.name, "quantity");
    quantity.type = 2;
    quantity.text = (char *)FitOutputNames[i];
    quantity.length = (int32_t)strlen(FitOutputNames[i]);
    attributes.push_back(quantity);
    std::vector<MincAttributeSet> sets(copied, copied + copiedCount);
    MincAttributeSet own = *settings;
    own.count = (int32_t)attributes.size();
    own.attributes = attributes.data();
    sets.push_back(own);

    MincWriteLayout layout = {};
    layout.format = format;
    layout.storedType = MincStoreDouble;
    layout.clobber = clobber;
    layout.dimensionCount = dimensionCount;
    layout.dimensions = dimensions;
    layout.history = history;
    layout.extraCount = (int32_t)sets.size();
    layout.extra = sets.data();
    status = MincCreateWriter(outputs->paths[i].c_str(), &layout, &outputs->writers[i], message);
    if (status != MincOk) {
      outputs->writers[i] = nullptr;
      // Drops the writers made in earlier passes too. The failed status then ends the loop, and
      // the quiet span is still closed below.
      Abandon(outputs);
    }
  }
  MincQuietEnd(&quiet);
  return status;
}

MincStatus WriteFitOutputs(FitOutputs *outputs, const double *const images[FitOutputCount],
                           MincMessage *note, MincMessage *message) {
  // Cleared first, so the caller can read the note even when a failure comes before the commit.
  note->text[0] = '\0';
  MincQuiet quiet;
  MincQuietBegin(&quiet);
  int64_t start[MincMaxDimensions] = {0};
  MincStatus status = MincOk;
  for (int32_t i = 0; i < FitOutputCount && status == MincOk; i++) {
    status = MincWriteBlock(outputs->writers[i], start, outputs->sizes, images[i], message);
  }
  // Each file finished and synced under its temporary name first.
  char temps[FitOutputCount][PATH_MAX];
  // The failure branch goes over all five names, including those that no close has filled, so each
  // must be a terminated string from the start.
  for (int32_t i = 0; i < FitOutputCount; i++) temps[i][0] = '\0';
  for (int32_t i = 0; i < FitOutputCount && status == MincOk; i++) {
    MincWriter *writer = outputs->writers[i];
    // Ownership passes to the close call, so the slot is emptied whether or not that call
    // succeeds.
    outputs->writers[i] = nullptr;
    status = MincCloseWriterAside(writer, temps[i], sizeof temps[i], message);
  }
  if (status == MincOk) {
    const char *from[FitOutputCount], *to[FitOutputCount];
    for (int32_t i = 0; i < FitOutputCount; i++) {
      from[i] = temps[i];
      to[i] = outputs->paths[i].c_str();
    }
    // The commit takes the temporaries over, and takes them off the list of
    // pending files.
    status = FileSetCommit(outputs->prefix.c_str(), FitOutputCount, from, to, outputs->clobber, outputs->waitMs,
                           note, message);
  } else {
    // Closed files are known only by their temporary names and open ones only by their writers, so
    // both are cleaned up. If closing the third fails, the first two are discarded by name and the
    // last two abandoned through their slots.
    for (int32_t i = 0; i < FitOutputCount; i++) {
      NewFileDiscard(temps[i]);
    }
    Abandon(outputs);
  }
  MincQuietEnd(&quiet);
  return status;
}

void CloseFitOutputs(FitOutputs *outputs) {
  MincQuiet quiet;
  MincQuietBegin(&quiet);
  Abandon(outputs);
  MincQuietEnd(&quiet);
}

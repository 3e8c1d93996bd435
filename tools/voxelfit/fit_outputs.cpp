// Five result images, all written or none.
#include "fit_outputs.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <vector>

// Creates one writer for each of the five result images, then fills them and moves them to their
// final names. OpenFitOutputs must succeed first, since it sets the paths, sizes and writer slots
// in FitOutputs that WriteFitOutputs relies on. A null slot means that this code no longer holds a
// writer there, and both failure paths end in CloseFitOutputs, which gives up whatever is still
// held.
const char *const FitOutputNames[FitOutputCount] = {"p0", "p1", "p2", "cost", "exitflag"};

MincStatus OpenFitOutputs(const char *prefix, int32_t format, bool clobber, int32_t dimensionCount,
                          const MincDimension dimensions[], const char *history,
                          const MincAttributeSet *settings, int32_t copiedCount,
                          const MincAttributeSet copied[], FitOutputs *outputs,
                          MincMessage *message) {
  outputs->dimensionCount = dimensionCount;
  outputs->clobber = clobber;
  for (int32_t d = 0; d < dimensionCount; d++) outputs->sizes[d] = dimensions[d].size;
  // All slots are nulled before the first writer is created, so a failure midway never hands
  // CloseFitOutputs an uninitialised pointer.
  for (int32_t i = 0; i < FitOutputCount; i++) outputs->writers[i] = nullptr;
  for (int32_t i = 0; i < FitOutputCount; i++) {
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
    // A copy of the struct, so pointing it at the longer local list leaves the caller's settings
    // unchanged.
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
    MincStatus status = MincCreateWriter(outputs->paths[i].c_str(), &layout, &outputs->writers[i], message);
    if (status != MincOk) {
      outputs->writers[i] = nullptr;
      CloseFitOutputs(outputs);
      return status;
    }
  }
  return MincOk;
}

// Writes all images before finishing any, so a failed write leaves placed at 0 and no final file
// is touched.
MincStatus WriteFitOutputs(FitOutputs *outputs, const double *const images[FitOutputCount],
                           MincMessage *message) {
  int64_t start[MincMaxDimensions] = {0};
  MincStatus status = MincOk;
  for (int32_t i = 0; i < FitOutputCount && status == MincOk; i++) {
    status = MincWriteBlock(outputs->writers[i], start, outputs->sizes, images[i], message);
  }
  int32_t placed = 0;
  for (; placed < FitOutputCount && status == MincOk; placed++) {
    MincWriter *writer = outputs->writers[placed];
    // The slot is cleared before finishing, so CloseFitOutputs cannot abandon a writer already
    // given to MincFinishWriter.
    outputs->writers[placed] = nullptr;
    status = MincFinishWriter(writer, message);
    // Leaving before the increment keeps placed at the number of finished files: if the third
    // fails, placed is 2 and only paths 0 and 1 are unlinked.
    if (status != MincOk) break;
  }
  if (status != MincOk) {
    // All five or none: the files already placed by this run go again.
    for (int32_t i = 0; i < placed; i++) unlink(outputs->paths[i].c_str());
    CloseFitOutputs(outputs);
  }
  return status;
}

void CloseFitOutputs(FitOutputs *outputs) {
  for (int32_t i = 0; i < FitOutputCount; i++) {
    MincAbandonWriter(outputs->writers[i]);
    outputs->writers[i] = nullptr;
  }
}

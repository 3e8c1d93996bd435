#include "modules/mincread/read_slabs.h"

#include <string.h>

#include "host/host.h"
#include "host/interrupt.h"

namespace curvetools {

namespace {

// Where a block of n dimensions is cut: dimensions below split are whole
// in every slab, split goes in steps of chunk, those above one at a time.
struct SlabCut {
  int32_t n;
  int32_t split;
  int64_t chunk;
  int64_t inner;  // the values of one step of split: the dimensions below it
};

SlabCut CutBlock(int32_t n, const int64_t count[], int64_t slabValues) {
  SlabCut cut = {n, 0, 1, 1};
  while (cut.split < n - 1 && count[cut.split] <= slabValues / cut.inner) {
    cut.inner *= count[cut.split];
    cut.split++;
  }
  int64_t fit = slabValues / cut.inner;
  cut.chunk = fit < 1 ? 1 : (fit < count[cut.split] ? fit : count[cut.split]);
  return cut;
}

// Calls read(slabStart, slabCount, offset, values) for every slab of the
// block in column-major order, offset counting values from the block's
// first; stops at the first failure or interrupt.
template <class Read>
MincStatus EachSlab(int32_t n, const int64_t start[], const int64_t count[], int64_t slabValues,
                    bool *interrupted, Read read) {
  *interrupted = false;
  for (int32_t d = 0; d < n; d++) {
    if (count[d] == 0) return MincOk;
  }
  SlabCut cut = CutBlock(n, count, slabValues);
  int64_t at[MincMaxDimensions] = {};  // position within the block, dimensions >= split
  int64_t slabStart[MincMaxDimensions], slabCount[MincMaxDimensions];
  memcpy(slabStart, start, sizeof(int64_t) * (size_t)n);
  memcpy(slabCount, count, sizeof(int64_t) * (size_t)n);
  for (int32_t d = cut.split + 1; d < n; d++) slabCount[d] = 1;
  int64_t offset = 0;
  for (;;) {
    if (HostInterruptPending()) {
      *interrupted = true;
      return MincOk;
    }
    int64_t left = count[cut.split] - at[cut.split];
    slabCount[cut.split] = left < cut.chunk ? left : cut.chunk;
    for (int32_t d = cut.split; d < n; d++) slabStart[d] = start[d] + at[d];
    int64_t values = 1;
    for (int32_t d = 0; d < n; d++) values *= slabCount[d];
    MincStatus status = read(slabStart, slabCount, offset, values);
    if (status != MincOk) return status;
    offset += values;
    // The next slab: the split dimension by a chunk, then the odometer.
    at[cut.split] += slabCount[cut.split];
    int32_t d = cut.split;
    while (d < n && at[d] >= count[d]) {
      at[d] = 0;
      if (++d < n) at[d]++;
    }
    if (d >= n) return MincOk;
  }
}

}  // namespace

MincStatus ReadBlockSlabs(MincReader *reader, const int64_t start[], const int64_t count[],
                          int64_t slabValues, double values[], bool *interrupted,
                          MincMessage *message) {
  int32_t n = MincReaderHeader(reader)->dimensionCount;
  return EachSlab(n, start, count, slabValues, interrupted,
                  [&](const int64_t *slabStart, const int64_t *slabCount, int64_t offset, int64_t) {
                    return MincReadBlock(reader, slabStart, slabCount, values + offset, message);
                  });
}

MincStatus ReadFrameSlabs(MincReader *reader, const int64_t start[], const int64_t count[],
                          const int64_t frames[], int64_t slabValues, double values[],
                          bool *interrupted, MincMessage *message) {
  const MincHeader *header = MincReaderHeader(reader);
  int32_t n = header->dimensionCount, t = header->timeIndex;
  *interrupted = false;
  for (int32_t d = 0; d < n; d++) {
    if (count[d] == 0) return MincOk;
  }
  int64_t inner = 1, outer = 1;
  for (int32_t d = 0; d < t; d++) inner *= count[d];
  for (int32_t d = t + 1; d < n; d++) outer *= count[d];
  int64_t listed = count[t];
  int64_t frameStart[MincMaxDimensions], frameCount[MincMaxDimensions];
  memcpy(frameStart, start, sizeof(int64_t) * (size_t)n);
  memcpy(frameCount, count, sizeof(int64_t) * (size_t)n);
  frameCount[t] = 1;
  // Time slowest (the usual file): a frame is one stretch of the result.
  // Else a slab of the frame is read aside and each of its stretches of
  // inner values goes to its place among the frames.
  double *slab = nullptr;
  if (outer > 1) {
    SlabCut cut = CutBlock(n, frameCount, slabValues);
    slab = (double *)mxCalloc((size_t)(cut.inner * cut.chunk), sizeof(double));
    if (slab == nullptr) return MincFail(message, MincNoMemory, "out of memory");
  }
  MincStatus status = MincOk;
  for (int64_t j = 0; status == MincOk && !*interrupted && j < listed; j++) {
    frameStart[t] = frames[j];
    status = EachSlab(n, frameStart, frameCount, slabValues, interrupted,
                      [&](const int64_t *slabStart, const int64_t *slabCount, int64_t offset,
                          int64_t size) {
                        if (outer == 1)
                          return MincReadBlock(reader, slabStart, slabCount, values + j * inner + offset,
                                               message);
                        MincStatus read = MincReadBlock(reader, slabStart, slabCount, slab, message);
                        for (int64_t i = 0; read == MincOk && i < size;) {
                          int64_t o = (offset + i) / inner, r = (offset + i) % inner;
                          int64_t run = inner - r < size - i ? inner - r : size - i;
                          memcpy(values + (o * listed + j) * inner + r, slab + i,
                                 (size_t)run * sizeof(double));
                          i += run;
                        }
                        return read;
                      });
  }
  mxFree(slab);
  return status;
}

}  // namespace curvetools

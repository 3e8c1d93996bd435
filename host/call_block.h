// A zero-filled block of the running call's (mxCalloc), or the module's
// out-of-memory error with its identifier.  Octave's mxCalloc raises an
// error of its own, without an identifier ("failed to allocate N bytes"),
// when the block cannot be had, so the size is first tried with the C
// library's malloc and given back at once: a block that malloc refuses
// ends the call with the module's error instead.  The host releases the
// block when the call ends.  Calling thread only.
#ifndef CURVETOOLS_HOST_CALL_BLOCK_H
#define CURVETOOLS_HOST_CALL_BLOCK_H

#include <stdint.h>
#include <stdlib.h>

#include "host/failure.h"
#include "host/host.h"

namespace curvetools {

inline void *TakeCallBlock(size_t count, size_t elementSize, const ModuleError &outOfMemory) {
  if (elementSize != 0 && count > SIZE_MAX / elementSize) FailCall(nullptr, outOfMemory);
  void *probe = malloc(count * elementSize == 0 ? 1 : count * elementSize);
  if (probe == nullptr) FailCall(nullptr, outOfMemory);
  free(probe);
  void *block = mxCalloc(count, elementSize);
  if (block == nullptr) FailCall(nullptr, outOfMemory);
  return block;
}

}  // namespace curvetools

#endif

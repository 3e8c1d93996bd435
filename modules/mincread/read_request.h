// What a mincread call asks for, from its arguments after the first: every
// frame of a list ('Frames', one-based) or one block ('Start' one-based,
// 'Count'), fastest-varying dimension first.  ReadRequestOptions checks the
// names and the values' form and raises the host error (read_errors.h) on
// the first fault; ReadRequestBlock checks them against the image's header
// and gives zero-based starts and counts, or the error to raise (so that
// the caller can close the file first).  Calling thread only.
#ifndef CURVETOOLS_MODULES_MINCREAD_READ_REQUEST_H
#define CURVETOOLS_MODULES_MINCREAD_READ_REQUEST_H

#include <stdint.h>

#include "host/failure.h"
#include "host/host.h"
#include "mincio/minc_header.h"

namespace curvetools {

struct ReadRequest {
  const mxArray *frames;  // null when not given
  const mxArray *start;   // null when not given
  const mxArray *count;   // null when not given
};

void ReadRequestOptions(int optionCount, const mxArray *options[], ReadRequest *request);

// start[d], count[d] for every dimension of header; with frames, the time
// dimension's count is the number of frames and frameList[] (mxCalloc'ed,
// zero-based) lists them; without, *frameList is null.  Null when the
// request fits the image, else the error.
const ModuleError *ReadRequestBlock(const ReadRequest *request, const MincHeader *header,
                                    int64_t start[], int64_t count[], int64_t **frameList);

}  // namespace curvetools

#endif

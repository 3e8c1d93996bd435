#include "fit_usage.h"

#include <cstring>

#include "host.h"

namespace {

const size_t kMessageBytes = 256;

// The running call's message buffer; module-wide, taken afresh per call.
char *MessageBuffer = nullptr;

}  // namespace

void PrintFitUsage(void) {
  mexPrintf("Usage: %s ('F', X0)\n", "simplexfit");
  mexPrintf("Compatible with MATLAB's fmins function.\n");
}

void TakeMessageBuffer(void) {
  MessageBuffer = static_cast<char *>(mxCalloc(kMessageBytes, 1));
  if (MessageBuffer == nullptr) mexErrMsgTxt("Out of memory!");
}

void FailWithUsage(const char *message) {
  std::strncpy(MessageBuffer, message, kMessageBytes - 1);
  PrintFitUsage();
  mexErrMsgTxt(MessageBuffer);
}

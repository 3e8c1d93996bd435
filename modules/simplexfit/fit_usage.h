// The usage lines of simplexfit and the way its calls fail: the message is
// copied into the call's message buffer (256 bytes from mxCalloc, taken by
// TakeMessageBuffer at the start of every call) and raised from there after
// the usage lines.  FailWithUsage never returns.
#ifndef CURVETOOLS_FIT_USAGE_H
#define CURVETOOLS_FIT_USAGE_H

void PrintFitUsage(void);
void TakeMessageBuffer(void);
void FailWithUsage(const char *message);

#endif

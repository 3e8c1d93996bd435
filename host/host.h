/* The host operations that the kernel and the modules call.
 *
 * By default these are our own declarations, implemented by the embedded
 * host (host/embedded/) that the unit tests run on.  When the sources
 * are compiled as real host modules (CURVETOOLS_REAL_HOST, or MATLAB_MEX_FILE
 * under MATLAB's mex) the host's own mex.h is used instead, so the same
 * module source builds against either.
 *
 * Contract shared by both hosts: blocks from mxCalloc and arrays created
 * during a call are owned by that call and released when it ends, except the
 * array left in output slot 0; mexErrMsgTxt never returns; a host function
 * that fails inside mexCallMATLAB ends the calling module's call too. */
#ifndef CURVETOOLS_HOST_H
#define CURVETOOLS_HOST_H

#if defined(CURVETOOLS_REAL_HOST) || defined(MATLAB_MEX_FILE)
#include "mex.h"
#else

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mxArray_tag mxArray;
typedef size_t mwSize;
typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

size_t mxGetM(const mxArray *array);
size_t mxGetN(const mxArray *array);
double *mxGetPr(const mxArray *array);
mxArray *mxCreateDoubleMatrix(mwSize rows, mwSize columns, mxComplexity flag);
mxArray *mxCreateString(const char *text);
void mxSetM(mxArray *array, mwSize rows);
void mxSetN(mxArray *array, mwSize columns);
void mxSetPr(mxArray *array, double *data);
double mxGetScalar(const mxArray *array);
int mxGetString(const mxArray *array, char *buffer, mwSize length);
void *mxCalloc(size_t count, size_t elementSize);
void mxFree(void *block);

bool mxIsDouble(const mxArray *array);
bool mxIsComplex(const mxArray *array);
bool mxIsSparse(const mxArray *array);
bool mxIsChar(const mxArray *array);
bool mxIsClass(const mxArray *array, const char *className);

int mexPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void mexErrMsgTxt(const char *message) __attribute__((noreturn));
void mexErrMsgIdAndTxt(const char *identifier, const char *format, ...)
    __attribute__((noreturn, format(printf, 2, 3)));
int mexCallMATLAB(int outputCount, mxArray *outputs[], int inputCount,
                  mxArray *inputs[], const char *functionName);

void mexFunction(int outputCount, mxArray *outputs[], int inputCount,
                 const mxArray *inputs[]);

#ifdef __cplusplus
}
#endif

#endif /* real host */
#endif /* CURVETOOLS_HOST_H */

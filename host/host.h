/* The host operations that the kernel and the modules call.
 *
 * By default these are our own declarations, implemented by the embedded
 * host (host/embedded/) that the unit tests run on.  When the sources
 * are compiled as real host modules (CURVETOOLS_REAL_HOST, or MATLAB_MEX_FILE
 * under MATLAB's mex) the host's own mex.h is used instead, so the same
 * module source builds against either.
 *
 * Contract shared by both hosts: blocks from mxCalloc (and the text of
 * mxArrayToString) and arrays created during a call are owned by that call
 * and released when it ends, except the arrays left in the output slots;
 * mxSetField and mxSetCell take the value over (it goes with the struct or
 * cell), mxDestroyArray releases an array of the call at once; mexErrMsgTxt
 * never returns; a host function that fails inside mexCallMATLAB ends the
 * calling module's call too.  Calling thread only, every operation. */
#ifndef CURVETOOLS_HOST_HOST_H
#define CURVETOOLS_HOST_HOST_H

#if defined(CURVETOOLS_REAL_HOST) || defined(MATLAB_MEX_FILE)
#include <mex.h>
#else

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mxArray_tag mxArray;
typedef size_t mwSize;
typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;
typedef size_t mwIndex;
typedef unsigned char mxLogical;
typedef enum {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS,
  mxSTRUCT_CLASS,
  mxLOGICAL_CLASS,
  mxCHAR_CLASS,
  mxVOID_CLASS,
  mxDOUBLE_CLASS,
  mxSINGLE_CLASS,
  mxINT8_CLASS,
  mxUINT8_CLASS,
  mxINT16_CLASS,
  mxUINT16_CLASS,
  mxINT32_CLASS,
  mxUINT32_CLASS,
  mxINT64_CLASS,
  mxUINT64_CLASS,
  mxFUNCTION_CLASS
} mxClassID;

size_t mxGetM(const mxArray *array);
size_t mxGetN(const mxArray *array);
double *mxGetPr(const mxArray *array);
mxArray *mxCreateDoubleMatrix(mwSize rows, mwSize columns, mxComplexity flag);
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

/* Shape and class of any array. */
mwSize mxGetNumberOfDimensions(const mxArray *array);
const mwSize *mxGetDimensions(const mxArray *array);
size_t mxGetNumberOfElements(const mxArray *array);
bool mxIsEmpty(const mxArray *array);
bool mxIsNumeric(const mxArray *array);
bool mxIsLogical(const mxArray *array);
bool mxIsCell(const mxArray *array);
bool mxIsStruct(const mxArray *array);
mxClassID mxGetClassID(const mxArray *array);
const char *mxGetClassName(const mxArray *array);
void *mxGetData(const mxArray *array);

/* Arrays of other classes; their copies and early release. */
mxArray *mxCreateDoubleScalar(double value);
mxArray *mxCreateNumericMatrix(mwSize rows, mwSize columns, mxClassID classId,
                               mxComplexity flag);
mxArray *mxCreateNumericArray(mwSize dimensionCount, const mwSize *dimensions,
                              mxClassID classId, mxComplexity flag);
mxArray *mxCreateLogicalScalar(mxLogical value);
mxArray *mxCreateLogicalMatrix(mwSize rows, mwSize columns);
bool mxIsLogicalScalar(const mxArray *array);
bool mxIsLogicalScalarTrue(const mxArray *array);
mxLogical *mxGetLogicals(const mxArray *array);
mxArray *mxCreateString(const char *text);
char *mxArrayToString(const mxArray *array);
mxArray *mxDuplicateArray(const mxArray *array);
void mxDestroyArray(mxArray *array);

/* Structs and cells. */
mxArray *mxCreateStructMatrix(mwSize rows, mwSize columns, int fieldCount,
                              const char **fieldNames);
int mxGetNumberOfFields(const mxArray *array);
const char *mxGetFieldNameByNumber(const mxArray *array, int fieldNumber);
int mxGetFieldNumber(const mxArray *array, const char *fieldName);
mxArray *mxGetField(const mxArray *array, mwIndex index, const char *fieldName);
mxArray *mxGetFieldByNumber(const mxArray *array, mwIndex index, int fieldNumber);
void mxSetField(mxArray *array, mwIndex index, const char *fieldName, mxArray *value);
void mxSetFieldByNumber(mxArray *array, mwIndex index, int fieldNumber, mxArray *value);
int mxAddField(mxArray *array, const char *fieldName);
mxArray *mxCreateCellMatrix(mwSize rows, mwSize columns);
mxArray *mxGetCell(const mxArray *array, mwIndex index);
void mxSetCell(mxArray *array, mwIndex index, mxArray *value);

int mexPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void mexErrMsgTxt(const char *message) __attribute__((noreturn));
void mexErrMsgIdAndTxt(const char *identifier, const char *format, ...)
    __attribute__((noreturn, format(printf, 2, 3)));
int mexCallMATLAB(int outputCount, mxArray *outputs[], int inputCount,
                  mxArray *inputs[], const char *functionName);

/* Not a host operation: what host/interrupt.h reads under the embedded host. */
bool EmbeddedHostInterruptPending(void);

void mexFunction(int outputCount, mxArray *outputs[], int inputCount,
                 const mxArray *inputs[]);

#ifdef __cplusplus
}
#endif

#endif /* real host */
#endif /* CURVETOOLS_HOST_HOST_H */

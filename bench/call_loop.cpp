// bench_callloop ('F', X, COUNT): calls the host function F on a 1-by-n
// copy of X COUNT times through mexCallMATLAB, as simplexfit calls it, and
// returns the last result.  The bare cost of calling F from a module, which
// the benchmark subtracts from simplexfit's time per evaluation.
#include <mex.h>

void mexFunction(int, mxArray *outputs[], int inputCount, const mxArray *inputs[]) {
  if (inputCount != 3 || !mxIsChar(inputs[0]))
    mexErrMsgTxt("usage: bench_callloop ('F', X, COUNT)");
  char name[256];
  mxGetString(inputs[0], name, sizeof name);
  size_t n = mxGetNumberOfElements(inputs[1]);
  mxArray *point = mxCreateDoubleMatrix(1, n, mxREAL);
  const double *x = mxGetPr(inputs[1]);
  double *p = mxGetPr(point);
  long count = static_cast<long>(mxGetScalar(inputs[2]));
  mxArray *result[1] = {nullptr};
  double value = 0.0;
  for (long i = 0; i < count; ++i) {
    for (size_t k = 0; k < n; ++k) p[k] = x[k];
    mexCallMATLAB(1, result, 1, &point, name);
    value = mxGetScalar(result[0]);
  }
  outputs[0] = mxCreateDoubleScalar(value);
}

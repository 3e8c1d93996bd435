// Storage shared by the simplex routines (not for modules).
#ifndef CURVETOOLS_SIMPLEX_STORAGE_H
#define CURVETOOLS_SIMPLEX_STORAGE_H

#include <stdint.h>

// count zero-filled doubles from mxCalloc, owned by the host call; ends the
// call with "Out of memory!" when the host refuses them.  count <= 0 asks
// for none (the result may then be null).
double *TakeDoubles(int32_t count);

#endif

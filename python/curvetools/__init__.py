"""curvetools: fits of sampled curves and MINC image I/O, from NumPy.

The same engine as the Octave modules and the console tools, so the same
inputs give the same bits:

- areasum, spanmean: trapezoid areas and frame means of curves;
- simplexfit: the downhill simplex over a Python function;
- convfit: the convolution model fitted to one curve or a batch, on every
  core without the GIL;
- voxelfit: parameter maps of a 4-D image, in memory;
- curvetools.minc: MINC 1 and 2 files in and out.

Errors are the host functions' own: each exception carries its
``curvetools:<module>:<reason>`` identifier as ``.identifier``.
"""
from curvetools._core import __version__
from curvetools._errors import (CurvetoolsError, CurvetoolsFileExistsError,
                                CurvetoolsFileNotFoundError, CurvetoolsOSError,
                                CurvetoolsTypeError, CurvetoolsValueError)
from curvetools._curves import areasum, spanmean
from curvetools._simplex import simplexfit
from curvetools._convfit import convfit
from curvetools._voxelfit import voxelfit
from curvetools._result import FitResult

__all__ = [
    "__version__", "areasum", "spanmean", "simplexfit", "convfit", "voxelfit", "FitResult",
    "CurvetoolsError", "CurvetoolsValueError", "CurvetoolsTypeError", "CurvetoolsOSError",
    "CurvetoolsFileNotFoundError", "CurvetoolsFileExistsError",
]

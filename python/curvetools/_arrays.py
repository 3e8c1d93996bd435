"""Arguments as the host functions see them: real arrays of at most two
dimensions, a 1-D array taken as a column or a row as each function says."""
import numpy as np

from curvetools._errors import CurvetoolsTypeError, failure


def real_array(value, module, reason, message):
    """value as a float64 array; anything that is not real numbers (bool,
    complex, text, objects) is refused with curvetools:<module>:<reason>."""
    if type(value) is np.ndarray and value.dtype == np.float64:
        return value  # the usual case, first
    try:
        array = np.asarray(value)
    except (TypeError, ValueError):
        raise failure(CurvetoolsTypeError, module, reason, message) from None
    if array.dtype.kind not in "iuf":
        raise failure(CurvetoolsTypeError, module, reason, message)
    return array.astype(np.float64, copy=False)


def as_matrix(array, row=False):
    """A 0-D array as 1 x 1, a 1-D one as a column (or a row), a 2-D one as
    it is; more dimensions are the caller's to refuse."""
    if array.ndim == 0:
        return array.reshape(1, 1)
    if array.ndim == 1:
        return array.reshape(1, -1) if row else array.reshape(-1, 1)
    return array


def shorter_side(matrix):
    return min(matrix.shape)


def longer_side(matrix):
    return max(matrix.shape)


def length(matrix):
    """A vector's length: its longer side, or 0 when it holds no values."""
    shape = matrix.shape
    return 0 if 0 in shape else max(shape)


def vector_values(matrix):
    """A vector's values in order (a row's or a column's: the same), 1-D;
    the engine's binding makes them contiguous where they are not."""
    return matrix.reshape(-1)


def column_major(matrix):
    """The values in the host's order (down the columns), contiguous."""
    return np.ascontiguousarray(matrix.ravel(order="F"))


def strided(array):
    """array itself when the engine can read it where it lies (float64,
    positive strides of whole doubles), else a C-ordered copy."""
    if all(s > 0 and s % 8 == 0 for s, n in zip(array.strides, array.shape) if n > 1):
        return array
    return np.ascontiguousarray(array)

"""areasum and spanmean: trapezoid areas and frame means, with the host
functions' shapes and rules."""
import numpy as np

from curvetools import _core
from curvetools import _options
from curvetools._arrays import as_matrix, column_major, longer_side, real_array, shorter_side
from curvetools._errors import CurvetoolsValueError, failure, mark_interrupt


def _area_fail(reason, message):
    return failure(CurvetoolsValueError, "areasum", reason, message)


def areasum(x, y, weight=None):
    """Area under sampled curves by the trapezoid rule.

    Parameters
    ----------
    x : array_like
        Sample positions (a vector), ascending or not: a backward step adds a
        negative area.
    y : array_like
        One curve (a vector as long as x) or, without weight, one curve per
        column (samples x curves, x a column); with weight, one curve per
        row (curves x samples).
    weight : array_like, optional
        One factor per sample, applied to every sample before the sum.

    Returns
    -------
    float or ndarray
        The area (a float64 scalar for a vector y), else one area per curve.

    Examples
    --------
    >>> curvetools.areasum([0, 1, 2], [0, 1, 0])
    1.0
    """
    xa = real_array(x, "areasum", "xNotRealDouble", "X must be a real double array.")
    ya = real_array(y, "areasum", "yNotRealDouble", "Y must be a real double array.")
    wa = None
    if weight is not None:
        wa = real_array(weight, "areasum", "weightNotRealDouble", "Weight must be a real double array.")
    names = ("X", "Y", "Weight")
    for name, reason, array in zip(names, ("x", "y", "weight"), (xa, ya, wa)):
        if array is not None and array.ndim > 2:
            raise _area_fail(f"{reason}NotTwoDimensional",
                             f"{name} must not have more than two dimensions.")
    one_curve = ya.ndim < 2
    xm_, ym_ = as_matrix(xa), as_matrix(ya)
    wm_ = as_matrix(wa) if wa is not None else None
    areas = _areas(xm_, ym_, wm_)
    return areas[0] if one_curve else areas


def _areas(x, y, w):
    """The host's rules on the shapes, then the sums."""
    (xm, xn), (ym, yn) = x.shape, y.shape
    if shorter_side(x) == 0 or shorter_side(y) == 0:
        return np.zeros(1)
    if shorter_side(x) != 1:
        raise _area_fail("xNotVector", "X must be a vector.")
    weight_values = "Weight must hold one value for each sample."
    if shorter_side(y) == 1:
        n = longer_side(y)
        if longer_side(x) != n:
            raise _area_fail("lengthMismatch", "X and Y must be vectors of the same length.")
        xs, ys = column_major(x), column_major(y)
        if w is None:
            return _core.trapezoid_columns(xs, ys.reshape(1, n))
        if w.size < n:
            raise _area_fail("weightLength", weight_values)
        return _core.trapezoid_weighted_rows(xs, column_major(w)[:n], ys.reshape(n, 1))
    if w is not None and w.shape[0] != 0:
        if xm != yn:
            raise _area_fail("xRowsYColumns",
                             "Number of X rows must equal number of Y columns\n if a weight was given.")
        if yn != w.shape[0]:
            raise _area_fail("yColumnsWeightRows",
                             "Number of Y columns must equal number of Weight rows.")
        if w.shape[1] == 0:
            raise _area_fail("weightLength", weight_values)
        n = xm
        return _core.trapezoid_weighted_rows(column_major(x)[:n], column_major(w)[:n],
                                             np.ascontiguousarray(y.T))
    if w is not None:
        raise _area_fail("weightLength", weight_values)
    if xn != 1:
        raise _area_fail("xNotColumn", "X must be a column vector if Y is a matrix.")
    if xm != ym:
        raise _area_fail("rowMismatch", "X and Y must have the same number of rows.")
    return _core.trapezoid_columns(column_major(x), np.ascontiguousarray(y.T))


def _span_fail(reason, message):
    return failure(CurvetoolsValueError, "spanmean", reason, message)


def spanmean(ts, y, fstart, flengths, *, threads=None):
    """Mean of sampled curves over frames.

    Parameters
    ----------
    ts : array_like
        Sample times, ascending (a column: 1-D, or n x 1).
    y : array_like
        One curve (n values) or one curve per column (n x curves).
    fstart, flengths : array_like
        Each frame's start and length (vectors of one size, in any order).
    threads : int, optional
        Threads for a batch (default: CURVETOOLS_THREADS, else every core).

    Returns
    -------
    ndarray
        For each frame, the area under the curve's linear interpolant over
        the part of the frame the samples cover, divided by that part's
        width; NaN for a frame outside the curve.  (frames,) for a 1-D y,
        else frames x curves.

    Examples
    --------
    >>> curvetools.spanmean([0, 1, 2], [0, 2, 4], [0, 1], [1, 1])
    array([1., 3.])
    """
    arrays = []
    for value, name, reason in ((ts, "TS", "ts"), (y, "Y", "y"), (fstart, "fstart", "fstart"),
                                (flengths, "flengths", "flengths")):
        arrays.append(real_array(value, "spanmean", f"{reason}NotRealDouble",
                                 f"{name} must be a real double array."))
    tsa, ya, fsa, fla = (as_matrix(a) for a in arrays)
    one_curve = arrays[1].ndim < 2
    if tsa.shape[1] != 1:
        raise _span_fail("tsNotColumn", "TS must be a column vector.")
    if ya.shape[1] != 1 and ya.shape[0] != tsa.shape[0]:
        if ya.shape[0] > 1:
            raise _span_fail("yRowsNotSamples",
                             "Y must have one row per sample time (a column, or one column per curve).")
        raise _span_fail("yNotColumn", "Y must be a column vector.")
    if tsa.shape[0] != ya.shape[0]:
        raise _span_fail("rowMismatch", "TS and Y must have the same number of rows.")
    if ya.shape[1] > _options.INT32_MAX:
        raise _span_fail("tooManyCurves", "Y must have fewer than 2^31 columns.")
    if shorter_side(fsa) != 1:
        raise _span_fail("fstartNotVector", "fstart must be a vector.")
    if shorter_side(fla) != 1:
        raise _span_fail("flengthsNotVector", "flengths must be a vector.")
    if longer_side(fla) != longer_side(fsa):
        raise _span_fail("frameMismatch", "fstart and flengths must be the same size.")
    curves = ya.shape[1]
    count = 1 if curves == 1 else _options.threads("spanmean", threads)
    try:
        means = _core.span_means(column_major(tsa), np.ascontiguousarray(ya.T), column_major(fsa),
                                 column_major(fla), count)
    except KeyboardInterrupt as error:
        raise mark_interrupt(error, "spanmean")
    return means[0] if one_curve else means.T

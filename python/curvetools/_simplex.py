"""simplexfit: the downhill simplex over a Python function, bit for bit the
Octave module's point sequence."""
import math
import numbers

import numpy as np

from curvetools import _core
from curvetools import _options
from curvetools._arrays import real_array
from curvetools._errors import (CurvetoolsTypeError, CurvetoolsValueError, failure,
                                mark_interrupt)
from curvetools._result import FitResult

MODULE = "simplexfit"


def _fail(cls, reason, message):
    return failure(cls, MODULE, reason, message)


def _value(result, funvalcheck):
    """The function's value as the host takes it: a real numeric scalar."""
    if result is None:
        raise _fail(CurvetoolsValueError, "noValue", "The function returned no value.")
    real = not isinstance(result, (bool, np.bool_)) and isinstance(result, numbers.Real)
    if not real and isinstance(result, np.ndarray) and result.size == 1 \
            and result.dtype.kind in "iuf":
        result, real = result.reshape(()).item(), True
    if not real:
        raise _fail(CurvetoolsTypeError, "notRealScalar",
                    "The function must return a real numeric scalar (a double, single or integer).")
    value = float(result)
    if funvalcheck and not math.isfinite(value):
        raise _fail(CurvetoolsValueError, "valueNotFinite",
                    "The function returned NaN or Inf, and FunValCheck is on.")
    return value


def simplexfit(fun, x0, args=(), *, xatol=None, fatol=None, maxfev=None, maxiter=None,
               disp=False, funvalcheck=False):
    """Minimise a function with the downhill simplex (Nelder-Mead).

    Parameters
    ----------
    fun : callable
        ``fun(x, *args) -> float``; x is a float64 array of n values, the
        function's own copy.
    x0 : array_like
        The start point (n finite values; 0 x 0 when empty).
    args : tuple, optional
        Further arguments of fun.
    xatol, fatol : float, optional
        Converged when every vertex is within xatol of the best in each
        coordinate and within fatol of its value (default 1e-4 each, as the
        Octave module; NaN is the default).
    maxfev : int, optional
        Cap on evaluations, the n + 1 of the start included (default 200 n;
        inf for none).
    maxiter : int, optional
        Cap on iterations (default none).
    disp : bool or str, optional
        False/'off', 'notify', True/'final' (print the message) or 'iter'
        (the trace of every step).
    funvalcheck : bool, optional
        Refuse a NaN or Inf value of fun (the host's FunValCheck).

    Returns
    -------
    FitResult
        x, fun, status (1 converged, 0 a cap, -1 no finite value), success,
        message, nit, nfev.

    Examples
    --------
    >>> r = curvetools.simplexfit(lambda p: (p[0] - 1) ** 2 + p[1] ** 2, [0, 0])
    >>> r.x.round(3)
    array([1., 0.])
    """
    if not callable(fun):
        raise _fail(CurvetoolsTypeError, "notFunction",
                    "Argument 1 must be a function name or a function handle.")
    start = real_array(x0, MODULE, "startNotRealDouble", "Argument 2 must be a real double array.")
    matrix = start.reshape(1, -1) if start.ndim == 1 else start.reshape(1, 1) if start.ndim == 0 \
        else start.reshape(start.shape[0], int(np.prod(start.shape[1:])))
    if matrix.size < max(matrix.shape):
        raise _fail(CurvetoolsValueError, "startHalfEmpty", "Argument 2 must be 0-by-0 when it is empty.")
    values = np.ascontiguousarray(matrix.ravel(order="F"))
    if not np.all(np.isfinite(values)):
        raise _fail(CurvetoolsValueError, "startNotFinite",
                    "Argument 2 must hold finite values (no NaN or Inf).")
    n = values.size
    settings = _core.FitSettings(
        _options.count(MODULE, "maxfev", maxfev, min(200 * n, _options.INT32_MAX)),
        _options.count(MODULE, "maxiter", maxiter, _options.INT32_MAX),
        _options.tolerance(MODULE, "xatol", xatol, 1e-4, checked=False),
        _options.tolerance(MODULE, "fatol", fatol, 1e-4, checked=False))
    shown = _options.display(MODULE, disp)
    extra = tuple(args) if isinstance(args, (tuple, list)) else (args,)

    def objective(point):
        return _value(fun(point, *extra), funvalcheck)

    try:
        x, value, status, nfev, nit = _core.minimize(objective, values, settings.maxfev,
                                                     settings.maxiter, settings.xatol,
                                                     settings.fatol, shown == "iter")
    except KeyboardInterrupt as error:
        raise mark_interrupt(error, MODULE)
    status = 1 if status == 1 else -1 if status == -1 else 0
    message = _options.fit_message(status, nit, nfev, settings, "the function")
    _options.show_message(shown, status == 1, message)
    return FitResult(x=x, fun=value, status=status, success=status == 1, message=message,
                     nit=nit, nfev=nfev)

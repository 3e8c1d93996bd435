"""convfit and voxelfit: the convolution model fitted by the one batch
engine, one curve on the calling thread or many on every core without the
GIL; the host function's rules, messages and bits."""
import numpy as np

from curvetools import _core
from curvetools import _options
from curvetools._arrays import (as_matrix, column_major, length, real_array, shorter_side, strided,
                                vector_values)
from curvetools._errors import (CurvetoolsRuntimeError, CurvetoolsValueError, failure,
                                mark_interrupt)
from curvetools._result import FitResult

MODULE = "convfit"
# The six data inputs, in order: the name in messages and in identifiers.
INPUTS = (("Start point", "start"), ("Input samples", "input"), ("Sample times", "times"),
          ("Measured values", "measured"), ("Frame starts", "starts"),
          ("Frame lengths", "lengths"))
COUNT_FAULTS = {
    _core.ConvCountFault.too_few_parameters:
        ("tooFewParameters", "Start point must hold at least three values (p0, p1, p2)."),
    _core.ConvCountFault.too_few_samples:
        ("tooFewSamples", "Sample times must hold at least two values."),
    _core.ConvCountFault.input_too_short:
        ("inputTooShort", "Input samples must hold one value for each sample time."),
    _core.ConvCountFault.lengths_too_short:
        ("lengthsTooShort", "Frame lengths must hold one value for each frame start."),
    _core.ConvCountFault.too_many_measured:
        ("tooManyMeasured", "Measured values must not outnumber the frames."),
}
NOT_DOUBLE = tuple((f"{reason}NotRealDouble", f"{name} must be a real double array.")
                   for name, reason in INPUTS)
NOT_FINITE = (
    ("startNotFinite", "Start point must hold finite values (no NaN or Inf)."),
    ("inputNotFinite", "Input samples must be finite (no NaN or Inf)."),
    ("timesNotFinite", "Sample times must be finite (no NaN or Inf)."),
)


def _fail(reason, message, module=MODULE):
    return failure(CurvetoolsValueError, module, reason, message)


def _is_matrix(matrix):
    return shorter_side(matrix) > 1


def _is_vector(matrix):
    return shorter_side(matrix) <= 1


class _Call:
    """One call's model, start point, curves and options, checked."""


def _read_data(p_start, input, t, measured, fstart, flengths, axis, module=MODULE):
    call = _Call()

    def fail(reason, message):
        return _fail(reason, message, module)

    arrays = [real_array(value, module, reason, message)
              for value, (reason, message) in zip((p_start, input, t, measured, fstart, flengths),
                                                  NOT_DOUBLE)]
    start, inp, times, meas, starts, lengths = arrays
    if all(a.ndim == 1 for a in arrays):
        return _read_vectors(call, arrays, fail)
    if meas.ndim == 2 and axis in (1, -1):
        meas = meas.T
    elif axis not in (0, -2) and meas.ndim == 2:
        raise fail("badOption", "Option 'axis' must be 0 or 1.")
    start_m = as_matrix(start, row=True)
    inp_m, times_m, meas_m, starts_m, lengths_m = (as_matrix(a) for a in (inp, times, meas, starts, lengths))
    if _is_matrix(inp_m):
        raise fail("inputNotVector", "Input samples must be a vector (a row or a column).")
    if _is_matrix(times_m):
        raise fail("timesNotVector", "Sample times must be a vector (a row or a column).")
    batch_shape = _is_matrix(meas_m) or (meas_m.shape[0] > 1 and meas_m.shape[1] == 0)
    call.frames = meas_m.shape[0] if batch_shape else length(meas_m)
    call.curves = meas_m.shape[1] if batch_shape else 1
    call.batch = meas.ndim == 2 and batch_shape
    batch = call.curves != 1
    if batch and call.frames != length(starts_m):
        raise fail("measuredRowsNotFrames",
                    "Measured values of several curves must have one row per frame (frames x curves).")
    per_curve = batch and (_is_matrix(start_m) or (call.curves == 0 and start_m.shape[0] == 0
                                                  and start_m.shape[1] > 0))
    if per_curve and start_m.shape[0] != call.curves:
        raise fail("startRowsNotCurves",
                    "Start point must be one row, or one row per curve (curves x n) for several curves.")
    points = start_m.shape[1] if per_curve else length(start_m)
    samples = length(times_m)
    fault = _core.conv_check_counts(points, length(inp_m), samples, call.frames,
                                    length(starts_m), length(lengths_m))
    if fault != _core.ConvCountFault.good:
        raise fail(*COUNT_FAULTS[fault])
    if per_curve:
        call.start = strided(start_m)
    else:
        call.start = vector_values(start_m)[:points].reshape(1, points)
    call.times = vector_values(times_m)[:samples]
    call.input = vector_values(inp_m)[:samples]
    for values, (reason, message) in zip((call.start, call.input, call.times), NOT_FINITE):
        if not _core.all_finite(values):
            raise fail(reason, message)
    call.starts = vector_values(starts_m) if _is_vector(starts_m) else column_major(starts_m)
    call.lengths = vector_values(lengths_m) if _is_vector(lengths_m) else column_major(lengths_m)
    # curves x frames where the values lie (the frames x curves matrix's
    # transpose is a view); one curve as a contiguous row.
    call.measured = strided(meas_m.T) if batch else \
        np.ascontiguousarray(vector_values(meas_m)[:call.frames]).reshape(1, call.frames)
    call.n = points
    return call


def _read_vectors(call, arrays, fail):
    """_read_data's rules where every input is 1-D: one curve, nothing to
    reshape (the usual single call, kept short)."""
    start, inp, times, meas, starts, lengths = arrays
    fault = _core.conv_check_counts(start.size, inp.size, times.size, meas.size, starts.size,
                                    lengths.size)
    if fault != _core.ConvCountFault.good:
        raise fail(*COUNT_FAULTS[fault])
    samples = times.size
    call.start, call.input, call.times = start.reshape(1, start.size), inp[:samples], times
    for values, (reason, message) in zip((start, call.input, times), NOT_FINITE):
        if not _core.all_finite(values):
            raise fail(reason, message)
    call.frames, call.curves, call.batch, call.n = meas.size, 1, False, start.size
    call.starts, call.lengths = starts, lengths
    call.measured = np.ascontiguousarray(meas).reshape(1, meas.size)
    return call


# The engine's own defaults (600 evaluations, tolerances 1, no iteration cap).
DEFAULTS = _core.conv_fit_defaults()


def _read_options(call, module, xatol, fatol, maxfev, maxiter, weights, convolution, disp):
    defaults = DEFAULTS
    call.settings = _core.FitSettings(
        _options.count(module, "maxfev", maxfev, defaults.maxfev),
        _options.count(module, "maxiter", maxiter, defaults.maxiter),
        _options.tolerance(module, "xatol", xatol, defaults.xatol, checked=True),
        _options.tolerance(module, "fatol", fatol, defaults.fatol, checked=True))
    call.disp = _options.display(module, disp)
    call.weights = None
    if weights is not None:
        message = "Weights must be a real double vector with one value for each measured value."
        try:
            w = as_matrix(real_array(weights, module, "weightsLength", message))
        except CurvetoolsValueError:
            raise
        except Exception:
            raise _fail("weightsLength", message, module) from None
        if w.ndim != 2 or shorter_side(w) != 1 or max(w.shape) != call.frames:
            raise _fail("weightsLength", message, module)
        call.weights = column_major(w)
        if not _core.check_weights(call.weights):
            raise _fail("badWeights", "Weights must be finite and non-negative.", module)
    if isinstance(convolution, str) and convolution == "direct":  # the default, first
        rule, call.recursive = _core.FitRule.good, False
    else:
        rule, call.recursive = (_core.check_convolution(convolution.lower())
                                if isinstance(convolution, str) else (None, False))
    if rule != _core.FitRule.good:
        raise _options.bad_option(module, "convolution",
                                  _core.fit_rule_text(_core.FitRule.bad_convolution))
    path = _core.check_path_variables()
    if path is not None:
        raise _fail("badPathVariable", f"{path[0]} must be {path[1]}.", module)
    if call.recursive and not _core.times_equally_spaced(call.times):
        raise _fail("notEquallySpaced",
                    "Sample times must be equally spaced (to 1e-9 relative) for Convolution 'recursive'.",
                    module)


def _run(call, module, threads, model, progress, offsets=None):
    """The batch fit of a checked call: the engine's dict of arrays."""
    try:
        out = _core.fit_curves(call.start, call.input, call.times, call.measured, call.starts,
                               call.lengths, call.weights, call.recursive, call.settings, threads,
                               model, progress, call.disp == "iter" and threads == 1, offsets)
    except KeyboardInterrupt as error:
        raise mark_interrupt(error, module)
    if not isinstance(out, dict):
        raise failure(CurvetoolsRuntimeError, module, "badRequest",
                      f"The fit needs {_core.fit_rule_text(out)}.")
    # The exitflag as the host gives it: 1 converged, 0 a cap, -1 no value.
    out["status"] = out["status"].astype(np.int64)
    return out


def _batch_message(status):
    counts = [int(np.count_nonzero(status == 1)), 0, int(np.count_nonzero(status == -1))]
    counts[1] = status.size - counts[0] - counts[2]
    return (f"{status.size} curves: the tolerances stopped {counts[0]} fits, the cap (MaxFunEvals "
            f"or MaxIter) {counts[1]}, and {counts[2]} had no finite cost at any vertex (p and "
            f"fval NaN)."), counts[0] == status.size


def convfit(p_start, input, t, measured, fstart, flengths, *, xatol=None, fatol=None, maxfev=None,
            maxiter=None, weights=None, convolution="direct", threads=None, progress=False,
            axis=0, model=False, disp=False):
    """Fit the convolution model to one measured curve or a batch.

    The model on the sample times t (h = t[1] - t[0]) is
    ``m[i] = p0 h sum_{j<=i} input[j] exp(-p1 t[i-j]) + p2 input[i]``
    (p2 taken as 0 where negative); its mean over each frame is compared with
    the measured value by the sum of squares (weighted with weights),
    minimised by the downhill simplex from p_start.  Results are, bit for
    bit, the Octave module's.

    Parameters
    ----------
    p_start : array_like
        Start point, at least three values (p0, p1, p2 in 1/time unit); for
        a batch one row shared or one row per curve (curves x n).
    input : array_like
        The input curve at the sample times.
    t : array_like
        Sample times (at least two; equally spaced for 'recursive').
    measured : array_like
        The measured frame values: one curve (a vector) or a batch, frames
        x curves (``axis=0``) or curves x frames (``axis=1``).  NaN frames
        give NaN fits (status -1), unless their weight is 0.
    fstart, flengths : array_like
        Each frame's start and length, in the times' unit.
    xatol, fatol : float, optional
        Tolerances on the coordinates and the cost (default 1 each; >= 0,
        inf always met, NaN the default).
    maxfev, maxiter : int, optional
        Caps on evaluations (default 600) and iterations (default none);
        whole numbers >= 1, or inf.
    weights : array_like, optional
        One weight >= 0 per measured frame.
    convolution : {'direct', 'recursive'}
        'direct': the fixed-order O(N^2) sum; 'recursive': O(N), for equally
        spaced times, not bit-identical to 'direct'.
    threads : int, optional
        Threads of a batch (default CURVETOOLS_THREADS, else every core).
    progress : bool, optional
        Show a progress line on standard error for a long batch.
    axis : int, optional
        The frames' axis of a 2-D measured (0 or 1).
    model : bool, optional
        Also return model_curve (the model at the sample times) and
        frame_means (its frame means) at the fit.
    disp : bool or str, optional
        False/'off', 'notify', True/'final' or 'iter' (one curve's trace).

    Returns
    -------
    FitResult
        x, fun, status (1 converged, 0 a cap, -1 no finite cost), success,
        message, nit, nfev; arrays of one value (or row of x) per curve for
        a batch; model_curve and frame_means (frames along ``axis``) with
        ``model=True``.

    Examples
    --------
    >>> t = np.arange(60.0)                      # minutes
    >>> inp = t * np.exp(-t / 8)
    >>> starts, lengths = np.arange(0, 60, 5.0), np.full(12, 5.0)
    >>> tissue = 0.2 * np.convolve(inp, np.exp(-0.1 * t))[:60] + 0.05 * inp
    >>> measured = curvetools.spanmean(t, tissue, starts, lengths)
    >>> r = curvetools.convfit([0.1, 0.05, 0.1], inp, t, measured, starts, lengths,
    ...                        xatol=1e-9, fatol=1e-12, maxfev=5000)
    >>> r.x.round(4), r.status
    (array([0.2 , 0.1 , 0.05]), 1)
    """
    call = _read_data(p_start, input, t, measured, fstart, flengths, axis)
    _read_options(call, MODULE, xatol, fatol, maxfev, maxiter, weights, convolution, disp)
    batch = call.curves != 1
    if batch:
        count = _options.threads(MODULE, threads)
    else:
        if threads is not None:
            _options.threads(MODULE, threads)
        count = 1
    out = _run(call, MODULE, count, model, progress and batch)
    result = FitResult()
    status = out["status"]
    if batch:
        message, converged = _batch_message(status)
        result.update(x=out["x"], fun=out["fun"], status=status, success=status == 1,
                      message=message, nit=out["nit"].astype(np.int64),
                      nfev=out["nfev"].astype(np.int64))
        if call.disp != "off":
            _options.show_message("final" if call.disp == "iter" else call.disp, converged, message)
    else:
        code = int(status[0])
        result.update(x=out["x"][0], fun=float(out["fun"][0]), status=code, success=code == 1,
                      nit=int(out["nit"][0]), nfev=int(out["nfev"][0]))
        result["message"] = _options.fit_message(code, result.nit, result.nfev, call.settings,
                                                 "the cost")
        _options.show_message(call.disp, code == 1, result.message)
    if model:
        curve, means = out["model_curve"], out["frame_means"]
        if batch:
            if axis in (0, -2):
                curve, means = curve.T, means.T
        else:
            curve, means = curve[0], means[0]
        result.update(model_curve=curve, frame_means=means)
    result["convolution"] = "recursive" if call.recursive else "direct"
    return result

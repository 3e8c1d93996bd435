"""The fitting functions' keyword options, each read by the engine's own
rule (parallel/batch/fit_rules.h) and refused in the host's words:
"Option '<name>' must be <what the rule wants>."."""
import math
import numbers

import numpy as np

from curvetools import _core
from curvetools._errors import CurvetoolsValueError, failure

INT32_MAX = 2**31 - 1

# disp: SciPy's bool, or the host's Display words.
DISPLAYS = {"off": "off", "none": "off", "notify": "notify", "final": "final", "iter": "iter"}
DISPLAY_WORDS = "'off', 'none', 'notify', 'final' or 'iter'"


def bad_option(module, name, wants):
    return failure(CurvetoolsValueError, module, "badOption", f"Option '{name}' must be {wants}.")


def real_number(module, name, value):
    """A real numeric scalar as a float (as the host's optimset reads one)."""
    if type(value) in (int, float):
        return float(value)  # the usual case, first
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Real):
        if not (isinstance(value, np.ndarray) and value.size == 1 and value.dtype.kind in "iuf"):
            raise bad_option(module, name, "a real number")
        value = value.reshape(()).item()
    return float(value)


def tolerance(module, name, value, default, checked):
    """A tolerance; None or NaN is the default.  checked: by the batch's
    rule (>= 0), else any real number, as simplexfit has always taken."""
    if value is None:
        return default
    number = real_number(module, name, value)
    if checked and _core.check_tolerance(number) == _core.FitRule.bad_tolerance:
        raise bad_option(module, name, _core.fit_rule_text(_core.FitRule.bad_tolerance))
    return default if math.isnan(number) else number


def count(module, name, value, default):
    """A cap: a whole number >= 1, or inf for none; None is the default."""
    if value is None:
        return default
    number = real_number(module, name, value)
    if _core.check_count(number) != _core.FitRule.good:
        raise bad_option(module, name, _core.fit_rule_text(_core.FitRule.bad_count))
    return _core.count_value(number)


def display(module, value):
    """disp: False/True (off/final) or one of the host's Display words."""
    if value is None or value is False:
        return "off"
    if value is True:
        return "final"
    if isinstance(value, str):
        word = value.lower()
        if word.endswith("-detailed"):
            word = word[: -len("-detailed")]
        if word in DISPLAYS:
            return DISPLAYS[word]
    raise bad_option(module, "disp", DISPLAY_WORDS)


def threads(module, value):
    """A thread count asked for (None: every core, or CURVETOOLS_THREADS);
    the count to run with."""
    if value is None:
        resolved = _core.resolve_threads(0)
        if resolved is None:
            raise failure(CurvetoolsValueError, module, "badThreadsVariable",
                          "CURVETOOLS_THREADS must be a positive whole number (or unset).")
        return resolved
    number = real_number(module, "threads", value) if not isinstance(value, str) else math.nan
    if _core.check_threads(number) != _core.FitRule.good:
        raise bad_option(module, "threads", _core.fit_rule_text(_core.FitRule.bad_threads))
    return int(number)


def fit_message(status, nit, nfev, settings, what):
    """What ended one search, in one sentence (the host's output.message)."""
    if status == 1:
        return (f"The tolerances stopped the search after {nit} iterations and {nfev} "
                f"evaluations: every vertex lies within TolX = {settings.xatol:g} of the best "
                f"one in each coordinate and within TolFun = {settings.fatol:g} of its value.")
    if status == -1:
        return (f"No minimum: {what} was not finite (NaN or Inf) at any vertex of the simplex, "
                f"so x and fval are NaN ({nfev} evaluations).")
    if nfev >= settings.maxfev:
        return (f"The cap stopped the search before the tolerances were met: {nfev} evaluations "
                f"of {what} reached MaxFunEvals = {settings.maxfev} ({nit} iterations).")
    return (f"The cap stopped the search before the tolerances were met: {nit} iterations "
            f"reached MaxIter = {settings.maxiter} ({nfev} evaluations of {what}).")


def show_message(disp, converged, message):
    """Prints the message for disp 'final', and for 'notify' when the
    tolerances did not stop every search."""
    if disp == "final" or (disp == "notify" and not converged):
        print(message)

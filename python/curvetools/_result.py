"""The result of a fit: a dict with attribute access, as SciPy's
OptimizeResult (which it is, when SciPy is installed)."""
try:
    from scipy.optimize import OptimizeResult as _Base
except ImportError:  # SciPy is optional
    class _Base(dict):
        def __getattr__(self, name):
            try:
                return self[name]
            except KeyError as error:
                raise AttributeError(name) from error

        __setattr__ = dict.__setitem__
        __delattr__ = dict.__delitem__

        def __dir__(self):
            return list(self.keys())


class FitResult(_Base):
    """What simplexfit and convfit return.

    Attributes
    ----------
    x : ndarray
        The best point (n,), or one row per curve (curves, n).
    fun : float or ndarray
        The minimised value at x.
    status : int or ndarray
        The host's exitflag: 1 the tolerances stopped the search, 0 a cap
        (maxfev or maxiter) did, -1 the value was not finite at any vertex
        (x and fun are then NaN).
    success : bool or ndarray
        status == 1.
    message : str
        What ended the search (for a batch, a count of each ending).
    nit, nfev : int or ndarray
        Iterations and evaluations.
    """

    def __repr__(self):
        names = ", ".join(f"{key}={self[key]!r}" for key in self)
        return f"FitResult({names})"

"""Frame means of a sampled curve and the convolution model, written the way
a NumPy user would write them; shared by the data maker and the benchmark."""
import numpy as np


def frame_means(t, y, starts, lengths):
    """Mean of the piecewise-linear curve (t, y) over each frame, for frames
    that lie inside [t[0], t[-1]]: cumulative trapezoid area at the samples,
    plus the partial trapezoid from the last sample before each frame end."""
    area = np.concatenate(([0.0], np.cumsum(np.diff(t) * (y[:-1] + y[1:]) * 0.5)))
    stops = starts + lengths

    def area_at(a):
        k = np.clip(np.searchsorted(t, a, side="right") - 1, 0, len(t) - 2)
        ya = np.interp(a, t, y)
        return area[k] + (a - t[k]) * (y[k] + ya) * 0.5

    return (area_at(stops) - area_at(starts)) / lengths


def conv_model(p, t, b):
    """p0 * (input convolved with exp(-p1 t)) + |p2| * input.  The model
    wants p2 >= 0; convfit raises a negative p2 to 0 in place, which an
    unconstrained minimiser cannot do, and max(p2, 0) leaves it a flat
    region where its simplex stalls, so a user writes |p2|."""
    h = t[1] - t[0]
    c = np.convolve(b, np.exp(-p[1] * t))[: len(t)] * h
    return p[0] * c + abs(p[2]) * b


def conv_cost(p, t, b, measured, starts, lengths):
    f = frame_means(t, conv_model(p, t, b), starts, lengths)
    f[np.isnan(f)] = 0.0
    d = f - measured
    return float(np.dot(d, d))


def frame_weights(t, starts, lengths):
    """The frame means as a sparse matrix W (frames by samples): W @ y is the
    mean of the piecewise-linear curve (t, y) over each frame, clipped to
    [t[0], t[-1]]; a frame outside the curve gets a row of zeros (a mean of
    0, as the cost counts a missing frame).  The frames do not depend on the
    fit's parameters, so a user builds W once per fit."""
    from scipy.sparse import csr_matrix
    rows, cols, vals = [], [], []
    for i, (s, l) in enumerate(zip(starts, lengths)):
        a, b = max(s, t[0]), min(s + l, t[-1])
        if not b > a:
            continue
        k = np.nonzero((t[:-1] < b) & (t[1:] > a))[0]
        u, v = np.maximum(t[k], a), np.minimum(t[k + 1], b)
        h = t[k + 1] - t[k]
        # The trapezoid over [u, v] of the straight line from (t[k], y[k])
        # to (t[k+1], y[k+1]), split between y[k] and y[k+1].
        rows += [i] * (2 * len(k))
        cols += list(k) + list(k + 1)
        vals += list((v - u) * 0.5 * ((t[k + 1] - u) + (t[k + 1] - v)) / h / (b - a))
        vals += list((v - u) * 0.5 * ((u - t[k]) + (v - t[k])) / h / (b - a))
    return csr_matrix((vals, (rows, cols)), shape=(len(starts), len(t)))


def weighted_cost(convolve):
    """The cost with precomputed frame weights W and the given convolution
    (numpy.convolve or scipy.signal.fftconvolve)."""
    def cost(p, t, b, measured, w):
        h = t[1] - t[0]
        c = convolve(b, np.exp(-p[1] * t))[: len(t)] * h
        d = w @ (p[0] * c + abs(p[2]) * b) - measured
        return float(np.dot(d, d))
    return cost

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
    """p0 * (input convolved with exp(-p1 t)) + max(p2, 0) * input."""
    h = t[1] - t[0]
    c = np.convolve(b, np.exp(-p[1] * t))[: len(t)] * h
    return p[0] * c + max(p[2], 0.0) * b


def conv_cost(p, t, b, measured, starts, lengths):
    f = frame_means(t, conv_model(p, t, b), starts, lengths)
    f[np.isnan(f)] = 0.0
    d = f - measured
    return float(np.dot(d, d))

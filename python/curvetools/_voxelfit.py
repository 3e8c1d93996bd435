"""voxelfit in memory: parameter maps of a 4-D image through the same batch
fit as the console tool, reading the voxels' curves where they lie."""
import numpy as np

from curvetools import _options
from curvetools._arrays import real_array, strided
from curvetools._convfit import _fail, _read_data, _read_options, _run

MODULE = "voxelfit"
# The console tool's default start: a typical tissue, per second.
DEFAULT_START = (0.005, 0.002, 0.05)


def voxelfit(image, input, t, fstart, flengths, *, mask=None, start=DEFAULT_START, xatol=None,
             fatol=None, maxfev=None, weights=None, convolution="direct", time_unit="s",
             threads=None, progress=False, axis=0):
    """Fit the convolution model to every voxel of a dynamic image.

    The same fit as convfit's batch and the console tool voxelfit: each
    voxel's p0, p1, p2, cost and exitflag are, bit for bit, convfit's for
    that voxel's curve with the same start and options.

    Parameters
    ----------
    image : array_like
        A 4-D image with the frames along ``axis`` (default 0: frames
        first, as curvetools.minc.read gives a dynamic MINC image).
    input, t : array_like
        The input curve at the sample times (seconds, or minutes with
        time_unit='min': see there).
    fstart, flengths : array_like
        Frame starts and lengths, one per frame of the image, lengths > 0.
    mask : array_like, optional
        Image-shaped without the frames: only voxels where it is neither 0
        nor NaN are fitted.
    start : sequence of 3 floats
        The start point of every fit (default 0.005, 0.002, 0.05).
    xatol, fatol, maxfev, weights, convolution, threads, progress
        As convfit's; weights may also be 'lengths' (the frame lengths).
    time_unit : {'s', 'min'}
        The unit of p0 and p1: 'min' divides t, fstart and flengths by 60
        once, as the console tool's --time-unit min does.

    Returns
    -------
    dict of ndarray
        'p0', 'p1', 'p2', 'cost' and 'exitflag' maps of the image's spatial
        shape: exitflag 1 converged, 0 the cap, -1 no finite cost (the
        parameters and cost NaN), -2 outside the mask (all 0 there).

    Examples
    --------
    >>> image = measured[:, None, None, None] * np.ones((1, 2, 3, 4))  # convfit's example
    >>> maps = curvetools.voxelfit(image, inp, t, starts, lengths, start=[0.1, 0.05, 0.1])
    >>> maps["p0"].shape
    (2, 3, 4)
    """
    volume = real_array(image, MODULE, "imageNotReal", "The image must be a real array.")
    if volume.ndim != 4 or axis not in (0, 1, 2, 3, -1, -2, -3, -4):
        raise _fail("imageNotFourDimensional",
                    "The image must have four dimensions, the frames along axis.", MODULE)
    volume = np.moveaxis(volume, axis, 0)
    frames, spatial = volume.shape[0], volume.shape[1:]
    if frames == 0:
        raise _fail("noFrames", "The image has no frames.", MODULE)
    if time_unit not in ("s", "min"):
        raise _options.bad_option(MODULE, "time_unit", "'s' or 'min'")
    scale = 60.0 if time_unit == "min" else 1.0
    t_values = real_array(t, MODULE, "timesNotRealDouble", "Sample times must be a real double array.")
    starts = real_array(fstart, MODULE, "startsNotRealDouble", "Frame starts must be a real double array.")
    lengths = real_array(flengths, MODULE, "lengthsNotRealDouble",
                         "Frame lengths must be a real double array.")
    if starts.size != frames or lengths.size != frames:
        raise _fail("framesMismatch", "Give one frame start and one frame length for each frame.",
                    MODULE)
    if not np.all(lengths > 0):
        raise _fail("badFrameLength", "Every frame length must be above 0.", MODULE)
    if isinstance(weights, str):
        if weights != "lengths":
            raise _options.bad_option(MODULE, "weights", "a vector or 'lengths'")
        weights = lengths.ravel() / scale
    if weights is not None and not np.any(np.asarray(weights, dtype=float) != 0):
        raise _fail("zeroWeights", "The weights must not all be 0.", MODULE)
    voxels = int(np.prod(spatial))
    # voxel k's frame f at k + f * voxels: curves x frames where they lie.
    flat = volume.reshape(frames, voxels)
    call = _read_data(np.asarray(start, dtype=float).reshape(1, -1), input, t_values / scale,
                      np.zeros((frames, 2)), starts / scale, lengths / scale, 0, MODULE)
    if call.n != 3:
        raise _fail("badStart", "The start point must be three finite numbers.", MODULE)
    _read_options(call, MODULE, xatol, fatol, maxfev, None, weights, convolution, False)
    count = _options.threads(MODULE, threads)
    call.measured = strided(flat.T)
    if mask is None:
        chosen = np.arange(voxels, dtype=np.int64)
    else:
        m = np.asarray(mask, dtype=float)
        if m.shape != spatial:
            raise _fail("maskShape", "The mask must have the image's spatial shape.", MODULE)
        chosen = np.flatnonzero((m.ravel() != 0) & ~np.isnan(m.ravel())).astype(np.int64)
    offsets = chosen * (call.measured.strides[0] // 8)
    out = _run(call, MODULE, count, False, progress, offsets=offsets)
    maps = {name: np.zeros(voxels) for name in ("p0", "p1", "p2", "cost")}
    maps["exitflag"] = np.full(voxels, -2.0)
    for j, name in enumerate(("p0", "p1", "p2")):
        maps[name][chosen] = out["x"][:, j]
    maps["cost"][chosen] = out["fun"]
    maps["exitflag"][chosen] = out["status"]
    return {name: value.reshape(spatial) for name, value in maps.items()}

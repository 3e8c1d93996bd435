"""MINC 1 and MINC 2 images in and out, on the MINC library of curvetools.

Arrays are in C order with the file's dimensions slowest first (for a
usual dynamic image: time, zspace, yspace, xspace), as nibabel gives them.
The Octave functions mincread and mincwrite show the same values with the
dimensions fastest first (the file's order reversed): ``vol`` there is
``array.T`` here.  Indices (frames, start) count from 0.  Frame starts and
lengths are in seconds.

- ``info(path)``: the header (dimensions, frames, stored type, history,
  attributes) and an ``affine`` that is nibabel's for the same file;
- ``read(path, frames=None, start=None, count=None)``: real values as
  float64, integer images with their slice scaling;
- ``write(path, array, like=..., dtype='double', format='minc2',
  clobber=False)``: a new file with the geometry of ``like``, written under a
  temporary name beside the target and renamed into place (nothing is left
  half-written), its history that of ``like`` plus one line; an existing
  file is replaced only with ``clobber=True``;
- ``to_nibabel(array, info)``: a nibabel image of the array (nibabel is
  optional).
"""
import os

import numpy as np

from curvetools import _core
from curvetools._errors import (CurvetoolsFileExistsError, CurvetoolsFileNotFoundError,
                                CurvetoolsMemoryError, CurvetoolsOSError, CurvetoolsTypeError,
                                CurvetoolsValueError, failure, mark_interrupt)

__all__ = ["MincInfo", "info", "geometry", "read", "write", "to_nibabel"]

# Values read at a time (32 MiB): libminc's buffers stay small and Ctrl-C
# is seen between two slabs.
SLAB_VALUES = 1 << 22
_STATUS = _core.minc_statuses
# The identifier of each status a module tells apart, its catch-all last.
_FILE_REASONS = {
    "mincinfo": {"missing": "missingFile", "not_minc": "notMinc", "bad_request": "unsupported",
                 "no_memory": "outOfMemory", None: "readFailed"},
    "mincread": {"missing": "missingFile", "not_minc": "notMinc", "bad_request": "unsupported",
                 "no_memory": "outOfMemory", None: "readFailed"},
    "mincwrite": {"missing": "missingFile", "not_minc": "notMinc", "bad_request": "badRequest",
                  "exists": "fileExists", None: "writeFailed"},
}
_FILE_CLASSES = {"missing": CurvetoolsFileNotFoundError, "exists": CurvetoolsFileExistsError,
                 "no_memory": CurvetoolsMemoryError, "bad_request": CurvetoolsValueError}
_STORED_TYPES = {(1, True): "int8", (1, False): "uint8", (3, True): "int16", (3, False): "uint16",
                 (4, True): "int32", (4, False): "uint32", (5, True): "float32",
                 (5, False): "float32", (6, True): "float64", (6, False): "float64"}
_DEFAULT_COSINES = {"xspace": (1.0, 0.0, 0.0), "yspace": (0.0, 1.0, 0.0), "zspace": (0.0, 0.0, 1.0)}
_FORMATS = {"minc1": 1, "minc2": 2}
_DTYPES = {"double": "double", "float64": "double", "float": "float", "float32": "float",
           "short": "short", "int16": "short"}


def _file_error(module, failed):
    """The package's exception for a _core.MincFailure raised in module."""
    status, text = failed.args
    name = next((key for key, value in _STATUS.items() if value == status), None)
    reasons = _FILE_REASONS[module]
    reason = reasons.get(name, reasons[None])
    if module == "mincwrite" and name == "failed" and ": out of memory" in text:
        reason, name = "outOfMemory", "no_memory"
    return failure(_FILE_CLASSES.get(name, CurvetoolsOSError), module, reason, text)


def _path(value, module, message):
    if isinstance(value, MincInfo):
        value = value.filename
    try:
        path = os.fspath(value)
    except TypeError:
        raise failure(CurvetoolsTypeError, module, "fileName", message) from None
    if isinstance(path, bytes):
        path = os.fsdecode(path)
    if not path or "\0" in path:
        raise failure(CurvetoolsTypeError, module, "fileName", message)
    return path


class MincInfo:
    """A MINC file's header, dimensions slowest first.

    Attributes
    ----------
    filename, format : str
        The file, and 'minc1' or 'minc2'.
    dimension_names, shape : tuple
        Each dimension's name and size.
    starts, steps : ndarray
        Each dimension's start and step (0 and 1 where the file has none).
    direction_cosines : ndarray
        n x 3, a row of NaN for a dimension without cosines (time).
    time_axis : int or None
        The axis named time.
    frame_starts, frame_lengths : ndarray or None
        The frames, in seconds, where the file gives them (never made up).
    data_type : str
        The stored type as a NumPy name ('int16', 'float32', ...).
    valid_range : tuple
    slice_scaled : bool
    history : str
    global_attributes : dict
    attributes : dict of dict
        By variable, each attribute's text or numbers.
    affine : ndarray
        Voxel to world over the spatial axes in array order, as nibabel's.
    """

    def __init__(self, filename, header):
        dims = list(reversed(header["dimensions"]))
        self._dimensions = dims
        self.filename = filename
        self.format = "minc1" if header["format"] == 1 else "minc2"
        self.dimension_names = tuple(d["name"] for d in dims)
        self.shape = tuple(int(d["size"]) for d in dims)
        self.starts = np.array([d["start"] for d in dims], dtype=float)
        self.steps = np.array([d["step"] for d in dims], dtype=float)
        self.direction_cosines = np.array(
            [d["cosines"] if d["cosines"] is not None else (np.nan,) * 3 for d in dims],
            dtype=float).reshape(len(dims), 3)
        index = header["time_index"]
        self.time_axis = len(dims) - 1 - index if index >= 0 else None
        self.frame_starts = header["frame_starts"]
        self.frame_lengths = header["frame_lengths"]
        self.data_type = _STORED_TYPES.get((header["stored_type"], header["stored_signed"]),
                                           "unknown")
        self.valid_range = tuple(header["valid_range"])
        self.slice_scaled = bool(header["slice_scaled"])
        self.history = header["history"]
        self.global_attributes = header["global_attributes"]
        self.attributes = header["attributes"]
        self.affine = _affine(dims)

    def __repr__(self):
        dims = ", ".join(f"{n}={s}" for n, s in zip(self.dimension_names, self.shape))
        return f"MincInfo({self.filename!r}, {self.format}, {dims}, {self.data_type})"


def _affine(dims):
    """nibabel's rule: the spatial axes in array order, each a column of
    cosines times step, the origin the cosines times the starts."""
    spatial = [d for d in dims if d["name"].endswith("space")]
    rotation = np.eye(len(spatial))
    steps = np.zeros(len(spatial))
    starts = np.zeros(len(spatial))
    for i, d in enumerate(spatial):
        cosines = d["cosines"] if d["cosines"] is not None else _DEFAULT_COSINES.get(d["name"])
        if cosines is not None and len(spatial) == 3:
            rotation[:, i] = cosines
        steps[i] = d["step"]
        starts[i] = d["start"]
    affine = np.eye(len(spatial) + 1)
    affine[:-1, :-1] = rotation * steps
    affine[:-1, -1] = rotation @ starts
    return affine


def geometry(dimension_names, shape, starts=None, steps=None, direction_cosines=None,
             frame_starts=None, frame_lengths=None, history=""):
    """A MincInfo to write a new image with, made from its parts (array
    order: slowest first), for ``write(..., like=geometry(...))``.

    Parameters
    ----------
    dimension_names : sequence of str
        1 to 8 distinct names ('time', 'zspace', 'yspace', 'xspace', ...).
    shape : sequence of int
        Each dimension's size, >= 1.
    starts, steps : sequence of float, optional
        Each dimension's start and step (default 0 and 1).
    direction_cosines : array_like, optional
        n x 3; a row of NaN for a dimension without cosines.
    frame_starts, frame_lengths : array_like, optional
        The time dimension's frames, in seconds (none by default).
    history : str
        The history to carry on.

    Examples
    --------
    >>> g = curvetools.minc.geometry(["time", "zspace", "yspace", "xspace"], (5, 2, 3, 4))
    """
    bad = failure(CurvetoolsValueError, "mincwrite", "badInfo",
                  "The geometry must hold dimension names (distinct), starts and steps (one "
                  "number for each), and if given sizes, direction cosines (3 for each), frame "
                  "starts and lengths (one for each frame) and a history (text).")
    try:
        names = [str(name) for name in dimension_names]
        sizes = np.asarray(shape, dtype=float).reshape(-1)
        n = len(names)
        first = np.zeros(n) if starts is None else np.asarray(starts, dtype=float).reshape(-1)
        step = np.ones(n) if steps is None else np.asarray(steps, dtype=float).reshape(-1)
        cosines = (np.full((n, 3), np.nan) if direction_cosines is None
                   else np.asarray(direction_cosines, dtype=float).reshape(n, 3))
    except (TypeError, ValueError):
        raise bad from None
    if not 1 <= n <= _core.minc_max_dimensions or len(set(names)) != n or "" in names or \
            sizes.size != n or first.size != n or step.size != n or \
            not np.all(np.isfinite(first)) or not np.all(np.isfinite(step)) or \
            not np.all((sizes >= 1) & (sizes == np.floor(sizes)) & (sizes < 2**31)) or \
            not isinstance(history, str):
        raise bad
    dims = []
    for d in range(n):
        row = cosines[d]
        if not np.isnan(row[0]) and not np.all(np.isfinite(row)):
            raise bad
        dims.append({"name": names[d], "size": int(sizes[d]), "start": float(first[d]),
                     "step": float(step[d]),
                     "cosines": None if np.isnan(row[0]) else [float(v) for v in row]})
    frames = int(sizes[names.index("time")]) if "time" in names else None
    times = []
    for values in (frame_starts, frame_lengths):
        if values is None or frames is None:
            times.append(None)
            continue
        array = np.asarray(values, dtype=float).reshape(-1)
        if array.size != frames:
            raise bad
        times.append(array)
    header = {"format": 2, "dimensions": dims[::-1],
              "time_index": n - 1 - names.index("time") if "time" in names else -1,
              "frame_starts": times[0], "frame_lengths": times[1], "stored_type": 6,
              "stored_signed": True, "valid_range": (0.0, 0.0), "slice_scaled": False,
              "history": history, "global_attributes": {}, "attributes": {}}
    return MincInfo("", header)


def info(path):
    """The header of a MINC file (a MincInfo).

    Parameters
    ----------
    path : str or os.PathLike
        A MINC 1 or MINC 2 file.

    Returns
    -------
    MincInfo

    Examples
    --------
    >>> curvetools.minc.info("dynamic.mnc").shape
    (28, 32, 64, 64)
    """
    name = _path(path, "mincinfo", "FILE must be a file name (one row of characters).")
    try:
        header = _core.minc_header(name)
    except _core.MincFailure as failed:
        raise _file_error("mincinfo", failed) from None
    return MincInfo(name, header)


def _read_fail(reason, message, cls=CurvetoolsValueError):
    return failure(cls, "mincread", reason, message)


def _whole_numbers(value):
    """value as a 1-D int64 array when it holds whole numbers only, else None."""
    try:
        array = np.asarray(value)
    except (TypeError, ValueError):
        return None
    if array.ndim > 1 or array.dtype.kind not in "iuf":
        return None
    array = array.reshape(-1).astype(float)
    if not np.all(np.isfinite(array)) or np.any(array != np.floor(array)):
        return None
    return array.astype(np.int64)


def _block(meta, frames, start, count):
    """The block to read (start, count, in array order) and the frame list."""
    n = len(meta.shape)
    bad_block = "'start' and 'count' must be vectors of whole numbers, one for each dimension."
    if frames is not None and (start is not None or count is not None):
        raise _read_fail("framesAndBlock", "'frames' cannot be given with 'start' or 'count'.")
    if frames is not None:
        listed = _whole_numbers(frames)
        if listed is None or listed.size == 0:
            raise _read_fail("badFrames",
                             "'frames' must be a vector of whole frame numbers from 0.")
        if meta.time_axis is None:
            raise _read_fail("noTime", "'frames' needs an image with a time dimension.")
        if np.any(listed < 0) or np.any(listed >= meta.shape[meta.time_axis]):
            raise _read_fail("frameOutside", "'frames' names a frame that the image does not have.")
        first, sizes = [0] * n, list(meta.shape)
        sizes[meta.time_axis] = listed.size
        return first, sizes, listed
    first = _whole_numbers(start) if start is not None else np.zeros(n, dtype=np.int64)
    if first is None or first.size != n:
        raise _read_fail("badBlock", bad_block)
    sizes = _whole_numbers(count) if count is not None else np.array(meta.shape) - first
    if sizes is None or sizes.size != n:
        raise _read_fail("badBlock", bad_block)
    for f, c, size in zip(first, sizes, meta.shape):
        if f < 0 or c < 0 or f > size or c > size - f:
            raise _read_fail("blockOutside", "'start' and 'count' reach outside the image.")
    return [int(v) for v in first], [int(v) for v in sizes], None


def _slabs(reader, first, sizes, out):
    """Reads the block first/sizes into out, a slab of the slowest axis at a time."""
    per_row = int(np.prod(sizes[1:])) if len(sizes) > 1 else 1
    if per_row == 0 or sizes[0] == 0:
        return
    rows = max(1, SLAB_VALUES // per_row)
    for k in range(0, sizes[0], rows):
        take = min(rows, sizes[0] - k)
        slab_first = [first[0] + k] + list(first[1:])
        slab_sizes = [take] + list(sizes[1:])
        reader.read_block(slab_first[::-1], slab_sizes[::-1], out[k:k + take])


def read(path, frames=None, start=None, count=None):
    """The image of a MINC file in real values (float64).

    Parameters
    ----------
    path : str, os.PathLike or MincInfo
        A MINC 1 or MINC 2 file.
    frames : sequence of int, optional
        Frames of the time dimension to read, from 0, in the order given.
    start, count : sequence of int, optional
        A block: its first index and size along each axis (array order);
        by default the first voxel and the rest of the image.

    Returns
    -------
    ndarray
        C order, the file's dimensions slowest first.  Integer images are
        converted with their slice scaling, as MINC tools do.

    Examples
    --------
    >>> curvetools.minc.read("dynamic.mnc", frames=[0, 1]).shape
    (2, 32, 64, 64)
    """
    name = _path(path, "mincread",
                 "FILE must be a file name (one row of characters) or an info struct with a Filename.")
    try:
        reader = _core.MincReader(name)
    except _core.MincFailure as failed:
        raise _file_error("mincread", failed) from None
    try:
        meta = MincInfo(name, reader.header())
        first, sizes, listed = _block(meta, frames, start, count)
        try:
            out = np.empty(sizes)
        except (MemoryError, ValueError):
            values = int(np.prod(np.array(sizes, dtype=float)))
            raise _read_fail("tooLarge", f"{name}: the image asks for {values} values, more than "
                             "this machine's memory", CurvetoolsMemoryError) from None
        if listed is None:
            _slabs(reader, first, sizes, out)
        else:
            axis = meta.time_axis
            for i, frame in enumerate(listed):
                one_first, one_sizes = list(first), list(sizes)
                one_first[axis], one_sizes[axis] = int(frame), 1
                place = [slice(None)] * len(sizes)
                place[axis] = slice(i, i + 1)
                target = out[tuple(place)]
                if target.flags.c_contiguous:
                    _slabs(reader, one_first, one_sizes, target)
                else:
                    block = np.empty(one_sizes)
                    _slabs(reader, one_first, one_sizes, block)
                    target[...] = block
        return out
    except _core.MincFailure as failed:
        raise _file_error("mincread", failed) from None
    except KeyboardInterrupt as error:
        raise mark_interrupt(error, "mincread")
    finally:
        reader.close()


def _write_fail(cls, reason, message):
    return failure(cls, "mincwrite", reason, message)


def _without_leading_ones(shape):
    shape = tuple(shape)
    while shape and shape[0] == 1:
        shape = shape[1:]
    return shape


def _geometry(like):
    """(MincInfo, the template's name) of like: a file name or a MincInfo."""
    if isinstance(like, MincInfo):
        return like, like.filename
    try:
        name = os.fspath(like)
    except TypeError:
        raise _write_fail(CurvetoolsTypeError, "badTemplate",
                          "'like' must be a file name or a MincInfo (info or geometry).") from None
    try:
        return MincInfo(name, _core.minc_header(name)), name
    except _core.MincFailure as failed:
        raise _file_error("mincwrite", failed) from None


def write(path, array, like, dtype="double", format="minc2", clobber=False):
    """Write an array as a new MINC file with the geometry of ``like``.

    Parameters
    ----------
    path : str or os.PathLike
        The new file.
    array : array_like
        Real values, the template's shape (array order), or that shape
        without its time axis (a map of a dynamic image: the frames go).
    like : str, os.PathLike or MincInfo
        The template: dimensions, starts, steps, cosines, frames and history.
    dtype : {'double', 'float', 'short'}
        How the values are stored ('short': scaled per slice; no NaN).
    format : {'minc2', 'minc1'}
    clobber : bool
        Replace an existing file (only a regular one).

    Notes
    -----
    The file is written under a temporary name in the target's folder and
    renamed into place: a failure leaves no file and the target as it was.
    Its history is the template's with one line for this call appended.

    Examples
    --------
    >>> curvetools.minc.write("p0.mnc", maps["p0"], like="dynamic.mnc")
    """
    name = _path(path, "mincwrite", "FILE must be a file name (one row of characters).")
    values = np.asarray(array)
    if values.dtype.kind not in "iuf":
        raise _write_fail(CurvetoolsTypeError, "volumeClass", "VOL must be a real array.")
    store = _DTYPES.get(str(np.dtype(dtype)) if not isinstance(dtype, str) else dtype.lower()) \
        if dtype is not None else None
    if not isinstance(format, str) or format.lower() not in _FORMATS:
        raise _write_fail(CurvetoolsValueError, "badFormat", "'format' must be 'minc1' or 'minc2'.")
    if store is None:
        raise _write_fail(CurvetoolsValueError, "badDataType",
                          "'dtype' must be 'double', 'float' or 'short'.")
    if not isinstance(clobber, (bool, np.bool_)):
        raise _write_fail(CurvetoolsTypeError, "badClobber", "'clobber' must be true or false.")
    meta, template = _geometry(like)
    dims = list(meta._dimensions)[::-1]  # fastest first, as the library wants them
    frame_starts, frame_lengths = meta.frame_starts, meta.frame_lengths
    wanted = _without_leading_ones(values.shape)
    mismatch = ("VOL's size does not match the template's image size (with or without its "
                "time dimension).")
    if values.size == 0:
        raise _write_fail(CurvetoolsValueError, "sizeMismatch", mismatch)
    if wanted != _without_leading_ones(meta.shape):
        kept = [s for i, s in enumerate(meta.shape) if i != meta.time_axis]
        if meta.time_axis is None or wanted != _without_leading_ones(kept):
            raise _write_fail(CurvetoolsValueError, "sizeMismatch", mismatch)
        dims = [d for d in dims if d["name"] != "time"]
        frame_starts = frame_lengths = None
    # The history line names the call as a shell would show it.
    call = f"curvetools.minc.write {name}" + (f" (like {template})" if template else "")
    history = _core.minc_append_history(meta.history, call)
    layout = {"dimensions": dims, "frame_starts": frame_starts, "frame_lengths": frame_lengths,
              "history": history, "format": _FORMATS[format.lower()],
              "stored_type": _core.minc_store_types[store], "clobber": bool(clobber)}
    try:
        _core.minc_write(name, layout, np.ascontiguousarray(values, dtype=np.float64))
    except _core.MincFailure as failed:
        raise _file_error("mincwrite", failed) from None


def to_nibabel(array, meta):
    """A nibabel image of an array read with its MincInfo: the spatial axes
    first in array order (the affine's columns), the time axis last.

    Needs nibabel (optional; ImportError without it)."""
    import nibabel

    data = np.asarray(array)
    if meta.time_axis is not None and data.ndim == len(meta.shape):
        data = np.moveaxis(data, meta.time_axis, -1)
    return nibabel.Nifti1Image(data, meta.affine)

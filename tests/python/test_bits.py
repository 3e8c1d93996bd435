"""The same inputs through Python and through the Octave modules give the
same bits: a table of cases of every function (one curve and batches,
weights, the recursive form, NaN frames, caps), run in one octave-cli."""
import numpy as np
import pytest

import curvetools as ct
import curvetools.minc as cm
from conftest import hex_of, octave_literal, run_octave

RNG = np.random.default_rng(20261226)
# A model curve's inputs: 200 samples a second apart, 28 frames.
T = np.arange(200.0)
INPUT = T * np.exp(-T / 12.0)
STARTS = np.concatenate([np.arange(0, 60, 5.0), np.arange(60, 200, 10.0)])[:26]
STARTS = np.concatenate([STARTS, [150.0, 170.0]])
LENGTHS = np.concatenate([np.full(12, 5.0), np.full(14, 10.0), [20.0, 30.0]])
TRUE = np.array([0.05, 0.02, 0.1])
MEANS = ct.convfit(TRUE, INPUT, T, np.zeros(28), STARTS, LENGTHS, maxfev=1, model=True).frame_means
CURVES = MEANS[:, None] * (1 + 0.05 * RNG.standard_normal((28, 40)))
CURVES[3, 7] = np.nan  # a NaN frame: no finite cost for that curve
WEIGHTS = LENGTHS / LENGTHS.sum()
START = np.array([0.1, 0.05, 0.2])
PER_CURVE = START * (1 + 0.1 * RNG.random((40, 3)))
X = np.cumsum(RNG.random(30))
Y = RNG.standard_normal((30, 5))
W = RNG.random(30)
NAN_FRAME = MEANS.copy()
NAN_FRAME[5] = np.nan
# A 4-D image (frames first) and its mask, for voxelfit.
IMAGE = MEANS[:, None, None, None] * (1 + 0.05 * RNG.standard_normal((28, 2, 3, 4)))
MASK = RNG.random((2, 3, 4)) > 0.3
CHOSEN = np.flatnonzero(MASK)

ROSENBROCK_PY = lambda x: 100 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]) + (1 - x[0]) * (1 - x[0])
ROSENBROCK_OCT = "@(x) 100 * (x(2) - x(1) * x(1)) * (x(2) - x(1) * x(1)) + (1 - x(1)) * (1 - x(1))"
BOWL_PY = lambda x, a, b: (x[0] - a) * (x[0] - a) * b + (x[1] + a) * (x[1] + a) + (x[2] - b) * (x[2] - b)
BOWL_OCT = "@(x, a, b) (x(1) - a) * (x(1) - a) * b + (x(2) + a) * (x(2) + a) + (x(3) - b) * (x(3) - b)"
FIT_OUT = "{p, fval, flag, out.iterations, out.funcCount}"
FIT_MODEL_OUT = "{p, fval, flag, out.iterations, out.funcCount, out.modelCurve, out.frameMeans}"


def fit_values(r, model=False):
    values = [r.x, r.fun, r.status, r.nit, r.nfev]
    return values + [r.model_curve, r.frame_means] if model else values


def conv_args(measured):
    return dict(input=INPUT, t=T, measured=measured, fstart=STARTS, flengths=LENGTHS)


CONV_OCT = "input, t, m, fs, fl"
CONV_IN = {"input": INPUT, "t": T, "fs": STARTS, "fl": LENGTHS}

# name: (Octave inputs, Octave code setting out, Python values)
CASES = {
    "areasum_vector": ({"x": X, "y": Y[:, 0]}, "out = {areasum(x, y)};",
                       lambda: [ct.areasum(X, Y[:, 0])]),
    "areasum_columns": ({"x": X, "y": Y}, "out = {areasum(x, y)};", lambda: [ct.areasum(X, Y)]),
    "areasum_weighted": ({"x": X, "y": Y[:, 1], "w": W}, "out = {areasum(x, y, w)};",
                         lambda: [ct.areasum(X, Y[:, 1], W)]),
    "areasum_weighted_rows": ({"x": X, "y": Y.T, "w": W}, "out = {areasum(x, y, w)};",
                              lambda: [ct.areasum(X, Y.T, W)]),
    "spanmean_one": ({"ts": T, "y": INPUT, "fs": np.r_[STARTS, 195, 250], "fl": np.r_[LENGTHS, 10, 5]},
                     "out = {spanmean(ts, y, fs, fl)};",
                     lambda: [ct.spanmean(T, INPUT, np.r_[STARTS, 195, 250], np.r_[LENGTHS, 10, 5])]),
    "spanmean_batch": ({"ts": X, "y": np.where(RNG.random((30, 5)) > 0.9, np.nan, Y),
                        "fs": X[::3] - 0.25, "fl": np.full(10, 1.5)},
                       "out = {spanmean(ts, y, fs, fl)};", None),
    "simplexfit_rosenbrock": ({"x0": np.array([-1.2, 1.0])},
                              f"[p, fval, flag, out] = simplexfit({ROSENBROCK_OCT}, x0'); out = {FIT_OUT};",
                              lambda: fit_values(ct.simplexfit(ROSENBROCK_PY, [-1.2, 1.0]))),
    "simplexfit_args_tolerances_cap": (
        {"x0": np.array([0.5, 0.25, -1.0])},
        f"[p, fval, flag, out] = simplexfit({BOWL_OCT}, x0', optimset('TolX', 1e-8, 'TolFun', 1e-10, "
        f"'MaxFunEvals', 50), [], 0.75, 2.5); out = {FIT_OUT};",
        lambda: fit_values(ct.simplexfit(BOWL_PY, [0.5, 0.25, -1.0], (0.75, 2.5), xatol=1e-8,
                                         fatol=1e-10, maxfev=50))),
    "simplexfit_iteration_cap": (
        {"x0": np.array([0.5, 0.25, -1.0])},
        f"[p, fval, flag, out] = simplexfit({BOWL_OCT}, x0', optimset('MaxIter', 7), [], 0.5, 1); "
        f"out = {FIT_OUT};",
        lambda: fit_values(ct.simplexfit(BOWL_PY, [0.5, 0.25, -1.0], (0.5, 1.0), maxiter=7))),
    "simplexfit_no_value": ({"x0": np.array([1.0, 2.0])},
                            f"[p, fval, flag, out] = simplexfit(@(x) NaN, x0'); out = {FIT_OUT};",
                            lambda: fit_values(ct.simplexfit(lambda x: np.nan, [1.0, 2.0]))),
    "convfit_one": ({"p0": START, "m": MEANS, **CONV_IN},
                    f"[p, fval, flag, out] = convfit(p0', {CONV_OCT}); out = {FIT_MODEL_OUT};",
                    lambda: fit_values(ct.convfit(START, **conv_args(MEANS), model=True), True)),
    "convfit_one_weighted_tight": (
        {"p0": START, "m": CURVES[:, 0], "w": WEIGHTS, **CONV_IN},
        f"[p, fval, flag, out] = convfit(p0', {CONV_OCT}, struct('TolX', 1e-9, 'TolFun', 1e-12, "
        f"'MaxFunEvals', 4000, 'Weights', w)); out = {FIT_MODEL_OUT};",
        lambda: fit_values(ct.convfit(START, **conv_args(CURVES[:, 0]), xatol=1e-9, fatol=1e-12,
                                      maxfev=4000, weights=WEIGHTS, model=True), True)),
    "convfit_one_recursive": (
        {"p0": START, "m": CURVES[:, 1], **CONV_IN},
        f"[p, fval, flag, out] = convfit(p0', {CONV_OCT}, struct('TolX', 1e-6, 'TolFun', 1e-9, "
        f"'Convolution', 'recursive')); out = {FIT_MODEL_OUT};",
        lambda: fit_values(ct.convfit(START, **conv_args(CURVES[:, 1]), xatol=1e-6, fatol=1e-9,
                                      convolution="recursive", model=True), True)),
    "convfit_one_nan_frame": ({"p0": START, "m": NAN_FRAME, **CONV_IN},
                              f"[p, fval, flag, out] = convfit(p0', {CONV_OCT}); out = {FIT_OUT};",
                              lambda: fit_values(ct.convfit(START, **conv_args(NAN_FRAME)))),
    "convfit_one_nan_frame_weight_0": (
        {"p0": START, "m": NAN_FRAME, "w": np.where(np.isnan(NAN_FRAME), 0, 1.0), **CONV_IN},
        f"[p, fval, flag, out] = convfit(p0', {CONV_OCT}, struct('Weights', w, 'TolX', 1e-7)); "
        f"out = {FIT_OUT};",
        lambda: fit_values(ct.convfit(START, **conv_args(NAN_FRAME), xatol=1e-7,
                                      weights=np.where(np.isnan(NAN_FRAME), 0, 1.0)))),
    "convfit_one_caps": (
        {"p0": START, "m": CURVES[:, 2], **CONV_IN},
        f"[p, fval, flag, out] = convfit(p0', {CONV_OCT}, struct('TolX', 0, 'TolFun', 0, "
        f"'MaxFunEvals', 30)); r1 = {FIT_OUT}; [p, fval, flag, out] = convfit(p0', {CONV_OCT}, "
        f"struct('TolX', 0, 'MaxIter', 5)); out = [r1, {FIT_OUT}];",
        lambda: fit_values(ct.convfit(START, **conv_args(CURVES[:, 2]), xatol=0, fatol=0, maxfev=30))
        + fit_values(ct.convfit(START, **conv_args(CURVES[:, 2]), xatol=0, maxiter=5))),
    "convfit_batch_shared_start": (
        {"p0": START, "m": CURVES, **CONV_IN},
        f"[p, fval, flag, out] = convfit(p0', {CONV_OCT}, struct('TolX', 1e-5, 'TolFun', 1e-8)); "
        f"out = {FIT_MODEL_OUT};",
        lambda: fit_values(ct.convfit(START, **conv_args(CURVES), xatol=1e-5, fatol=1e-8,
                                      model=True), True)),
    "convfit_batch_per_curve_weighted_recursive_axis_1": (
        {"p0": PER_CURVE, "m": CURVES, "w": WEIGHTS, **CONV_IN},
        f"[p, fval, flag, out] = convfit(p0, {CONV_OCT}, struct('Weights', w, 'Convolution', "
        f"'recursive', 'MaxFunEvals', 300, 'Threads', 3)); out = {FIT_MODEL_OUT};",
        lambda: [v.T if np.ndim(v) == 2 and i >= 5 else v for i, v in enumerate(fit_values(
            ct.convfit(PER_CURVE, **conv_args(CURVES.T), axis=1,
                       weights=WEIGHTS, convolution="recursive", maxfev=300, threads=3,
                       model=True), True))]),
    "voxelfit_against_convfit_batch": (
        {"p0": START, "m": IMAGE.reshape(28, -1)[:, CHOSEN], **CONV_IN},
        f"[p, fval, flag] = convfit(p0', {CONV_OCT}, struct('TolX', 1e-4, 'TolFun', 1e-6)); "
        "out = {p(:, 1), p(:, 2), p(:, 3), fval, flag};",
        None),
}


def voxel_values():
    maps = ct.voxelfit(IMAGE, INPUT, T, STARTS, LENGTHS, mask=MASK, start=START, xatol=1e-4,
                       fatol=1e-6)
    return [maps[name].ravel()[CHOSEN] for name in ("p0", "p1", "p2", "cost", "exitflag")]


def spanmean_batch_values():
    inputs = CASES["spanmean_batch"][0]
    return [ct.spanmean(inputs["ts"], inputs["y"], inputs["fs"], inputs["fl"])]


PYTHON = {"spanmean_batch": spanmean_batch_values, "voxelfit_against_convfit_batch": voxel_values}


@pytest.fixture(scope="module")
def octave_bits(tmp_path_factory):
    """Every case's outputs from octave-cli: {case: [hex list per output]}."""
    folder = tmp_path_factory.mktemp("octave")
    lines = []
    for name, (inputs, code, _) in CASES.items():
        lines.append("clear -x fmt;")
        lines += [f"{key} = {octave_literal(value)};" for key, value in inputs.items()]
        lines.append(code)
        lines.append(f"for k = 1:numel(out), v = double(out{{k}}); "
                     f"printf('{name} %d', k); printf(' %s', cellstr(num2hex(v(:)))'{{:}}); "
                     "printf('\\n'); end")
    output = run_octave("\n".join(lines), str(folder))
    bits = {}
    for line in output.splitlines():
        parts = line.split()
        if len(parts) >= 2 and parts[0] in CASES:
            bits.setdefault(parts[0], []).append(parts[2:])
    return bits


@pytest.mark.parametrize("name", list(CASES))
def test_same_bits_as_octave(name, octave_bits):
    python = (PYTHON.get(name) or CASES[name][2])()
    octave = octave_bits[name]
    assert len(python) == len(octave)
    for k, (mine, theirs) in enumerate(zip(python, octave)):
        assert hex_of(mine) == theirs, f"{name}: output {k + 1} differs"


def test_the_table_covers_every_path():
    """The cases are not degenerate: caps, no value, NaN and converged fits."""
    flags = ct.convfit(START, **conv_args(CURVES), xatol=1e-5, fatol=1e-8).status
    assert set(flags) == {1, -1}
    assert ct.convfit(START, **conv_args(CURVES[:, 2]), xatol=0, fatol=0, maxfev=30).status == 0


def test_mincread_bits(tmp_path):
    """What curvetools.minc writes and reads, Octave's mincread reads the
    same (its array the transpose: dimensions fastest first)."""
    path = str(tmp_path / "image.mnc")
    values = RNG.standard_normal((5, 2, 3, 4))
    cm.write(path, values, like=cm.geometry(["time", "zspace", "yspace", "xspace"], values.shape))
    output = run_octave(f"v = mincread('{path}'); printf(' %s', cellstr(num2hex(v(:)))'{{:}});",
                        str(tmp_path))
    assert output.split() == hex_of(cm.read(path).T)
    assert np.array_equal(cm.read(path), values)

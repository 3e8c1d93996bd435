"""curvetools worked example, in Python (the Octave one: curvetools_demo.m).

A tracer study in miniature: an input curve sampled on a uniform grid, a
tissue curve made from it with known model parameters, measured as the
means over frames of growing length with a little noise.  convfit fits the
parameters back; simplexfit fits the same data with the same model written
in NumPy and finds the same answer; areasum gives the areas under both
curves; voxelfit makes parameter maps of a small dynamic image, which
curvetools.minc writes as a MINC file and reads back.  The plot of the
frames and the fitted curve goes to a PNG file (matplotlib, Agg).

Run it with the package installed (see README.md), or with `make demo`:
    python examples/curvetools_demo.py [OUTPUT_FOLDER]
"""
import os
import sys
import tempfile
import time

import numpy as np

import curvetools
import curvetools.minc


def conv_model(p, t, input):
    """p0 * (input convolved with exp(-p1 t)) + p2 * input."""
    h = t[1] - t[0]
    convolved = np.convolve(input, np.exp(-p[1] * t))[: t.size] * h
    return p[0] * convolved + p[2] * input


def frame_cost(p, t, input, measured, fstart, flengths):
    means = curvetools.spanmean(t, conv_model(p, t, input), fstart, flengths)
    return float(np.sum((means - measured) ** 2))


def main(out_dir):
    started = time.perf_counter()
    os.makedirs(out_dir, exist_ok=True)

    # 1. The input curve: a bolus that peaks in the first half minute and
    # washes out over an hour, sampled every 5 seconds (minutes, Bq/mL).
    t = np.arange(0, 721) / 12.0
    a = [851.1225, 21.8798, 20.8113]
    lam = [-4.133859, -0.1191070, -0.0104190]
    input = 1000 * ((a[0] * t - a[1] - a[2]) * np.exp(lam[0] * t)
                    + a[1] * np.exp(lam[1] * t) + a[2] * np.exp(lam[2] * t))

    # 2. The tissue curve from known parameters.
    p_true = np.array([0.25, 0.08, 0.05])
    tissue = conv_model(p_true, t, input)

    # 3. Frames of growing length, one after the other; their means with
    # 0.5 % of seeded noise are the measured values.
    flengths = np.r_[np.full(6, 1 / 6), np.full(4, 0.5), np.ones(4), np.full(4, 2.5), np.full(8, 5.0)]
    fstart = np.r_[0, np.cumsum(flengths[:-1])]
    frames = curvetools.spanmean(t, tissue, fstart, flengths)
    measured = frames * (1 + 0.005 * np.random.default_rng(1).standard_normal(frames.size))

    # 4. convfit: six inputs, the start point first.
    start = [0.1, 0.1, 0.1]
    tick = time.perf_counter()
    fit = curvetools.convfit(start, input, t, measured, fstart, flengths, model=True)
    convfit_seconds = time.perf_counter() - tick

    # 5. simplexfit: the same fit with the cost in NumPy, tolerances 1e-4
    # and convfit's evaluation cap.
    tick = time.perf_counter()
    simplex = curvetools.simplexfit(frame_cost, start, (t, input, measured, fstart, flengths),
                                    maxfev=600)
    simplexfit_seconds = time.perf_counter() - tick

    # 6. areasum: the areas under both curves in one call, one column each.
    areas = curvetools.areasum(t, np.column_stack([input, tissue]))

    names = ["p0 (rate in)", "p1 (rate out)", "p2 (input fraction)"]
    print(f"\n{'parameter':<20} {'true':>10} {'convfit':>10} {'simplexfit':>10} {'worst error':>12}")
    worst = np.max(np.abs(np.vstack([fit.x, simplex.x]) - p_true) / p_true, axis=0)
    for k in range(3):
        print(f"{names[k]:<20} {p_true[k]:10.6f} {fit.x[k]:10.6f} {simplex.x[k]:10.6f} "
              f"{100 * worst[k]:11.2f}%")
    print(f"\nconvfit took {convfit_seconds:.2f} s, simplexfit (cost in NumPy) "
          f"{simplexfit_seconds:.2f} s")
    print(f"area under the input curve  {areas[0]:12.1f} Bq/mL min")
    print(f"area under the tissue curve {areas[1]:12.1f} Bq/mL min")
    if np.any(worst > 0.02):
        sys.exit("demo: a fitted parameter is more than 2% away from the true one")

    # 7. voxelfit and curvetools.minc: a 4 x 4 x 2 dynamic image of the
    # tissue frames scaled voxel by voxel, fitted on every core; the p0
    # map is written as a MINC file with the image's geometry and read back.
    scale = np.linspace(0.5, 1.5, 32).reshape(2, 4, 4)
    image = measured[:, None, None, None] * scale
    geometry = curvetools.minc.geometry(["time", "zspace", "yspace", "xspace"], image.shape,
                                        steps=[1, 4.0, 2.0, 2.0], frame_starts=fstart * 60,
                                        frame_lengths=flengths * 60)
    dynamic_file = os.path.join(out_dir, "demo_dynamic.mnc")
    curvetools.minc.write(dynamic_file, image, like=geometry, clobber=True)
    maps = curvetools.voxelfit(curvetools.minc.read(dynamic_file), input, t, fstart, flengths,
                               start=start)
    map_file = os.path.join(out_dir, "demo_p0.mnc")
    curvetools.minc.write(map_file, maps["p0"], like=dynamic_file, clobber=True)
    back = curvetools.minc.read(map_file)
    print(f"\nvoxelfit: p0 / scale from {np.min(back / scale):.6f} to {np.max(back / scale):.6f} "
          f"over {back.size} voxels, read back from {map_file}")
    print(curvetools.minc.info(map_file).history.rstrip().splitlines()[-1])

    # 8. The plot: frame values at the frame midpoints, the fitted model
    # curve and the input curve.
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    figure, axes = plt.subplots(figsize=(9, 5.4), dpi=100)
    axes.plot(t, input / 1000, color="#999999", lw=1.5, label="input curve")
    axes.plot(t, fit.model_curve / 1000, color="#1f4e9e", lw=2, label="fitted model curve")
    axes.errorbar(fstart + flengths / 2, measured / 1000, xerr=flengths / 2, fmt="o", ms=4,
                  color="#c0392b", label="frame values")
    axes.set(xlabel="time (min)", ylabel="activity (kBq/mL)", xlim=(0, 60),
             title=f"convfit: p0 = {fit.x[0]:.4f}, p1 = {fit.x[1]:.4f}, p2 = {fit.x[2]:.4f}")
    axes.grid(True)
    axes.legend(loc="upper right")
    png_file = os.path.join(out_dir, "demo_python.png")
    figure.savefig(png_file)
    print(f"\nplot written to {png_file}")
    print(f"the whole example took {time.perf_counter() - started:.1f} s")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(tempfile.gettempdir(), "curvetools-demo"))

"""Writes the voxel set of the batch benchmark into a folder: one input
curve on N = 200 sample times, 28 frames that lengthen with time, and the
frame values of V tissue curves (a 28 x V matrix, column-major) made from
seeded parameters with 5% noise.  Raw little-endian doubles, NAME.bin, and
voxel_sizes.txt ("key value" lines).

The model is linear in p0 and p2, so the frame values are combined from a
few convolutions: p1 is drawn from a grid of 64 rates."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))
from curves import frame_means  # noqa: E402
from make_data import write  # noqa: E402

SIZES = {
    # loop: single calls against the one-thread batch; scale: each thread
    # count; big: the whole image; octave/python: the other tools' share.
    "full": dict(voxels=200_000, loop=5_000, scale=30_000, big=200_000, octave=1_500,
                 python=6_000),
    "tiny": dict(voxels=2_000, loop=100, scale=400, big=2_000, octave=16, python=32),
}


def main():
    folder, scale = sys.argv[1], sys.argv[2]
    s = SIZES[scale]
    rng = np.random.default_rng(16_200_028)
    n, frames, voxels = 200, 28, s["voxels"]
    t = np.arange(n) * 0.3
    b = 1000.0 * (t / 2.0) * np.exp(1.0 - t / 2.0) + 50.0 * np.exp(-t / 30.0)
    edges = t[-1] * 0.999 * np.linspace(0.0, 1.0, frames + 1) ** 2
    starts, lengths = edges[:-1], np.diff(edges)
    h = t[1] - t[0]
    rates = np.linspace(0.02, 0.3, 64)
    conv_means = np.array([frame_means(t, np.convolve(b, np.exp(-r * t))[:n] * h, starts, lengths)
                           for r in rates])
    input_means = frame_means(t, b, starts, lengths)
    p0 = rng.uniform(0.05, 0.6, voxels)
    p1 = rng.integers(0, len(rates), voxels)
    p2 = rng.uniform(0.0, 0.1, voxels)
    truth = conv_means[p1] * p0[:, None] + input_means[None, :] * p2[:, None]
    measured = truth * (1.0 + 0.05 * rng.standard_normal(truth.shape))
    write(folder, "voxel_t", t)
    write(folder, "voxel_b", b)
    write(folder, "voxel_fs", starts)
    write(folder, "voxel_fl", lengths)
    write(folder, "voxel_y", measured.T)  # frames x voxels
    with open(os.path.join(folder, "voxel_sizes.txt"), "w") as f:
        f.write("samples %d\nframes %d\n" % (n, frames))
        for key, value in s.items():
            f.write("%s %d\n" % (key, value))


if __name__ == "__main__":
    main()

"""The batch benchmark's Python part: SciPy's fmin per curve of the voxel
set, spread over all cores by multiprocessing, with convfit's cap (600
evaluations) and tolerances (1.0).  Appends "key<TAB>value" lines to the
records file.

usage: run_batch_python.py DATADIR RECORDS CORES"""
import multiprocessing
import os
import sys
import time

import numpy as np
from scipy.optimize import fmin

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))
from curves import conv_cost  # noqa: E402

DATA = {}


def read(folder, name):
    return np.fromfile(os.path.join(folder, name + ".bin"), dtype="<f8")


def load(folder):
    sizes = {}
    with open(os.path.join(folder, "voxel_sizes.txt")) as f:
        for line in f:
            key, value = line.split()
            sizes[key] = int(value)
    DATA.update(t=read(folder, "voxel_t"), b=read(folder, "voxel_b"), fs=read(folder, "voxel_fs"),
                fl=read(folder, "voxel_fl"),
                y=read(folder, "voxel_y").reshape(sizes["voxels"], sizes["frames"]))
    return sizes


def fit_one(k):
    d = DATA
    args = (d["t"], d["b"], d["y"][k], d["fs"], d["fl"])
    result = fmin(conv_cost, (0.3, 0.1, 0.05), args=args, xtol=1.0, ftol=1.0, maxfun=600,
                  full_output=True, disp=False)
    return result[3]  # evaluations


def main():
    folder, records, cores = sys.argv[1], sys.argv[2], int(sys.argv[3])
    sizes = load(folder)
    curves = sizes["python"]
    # fork: every worker starts with the data already loaded.
    context = multiprocessing.get_context("fork")
    with context.Pool(cores) as pool:
        pool.map(fit_one, range(cores))  # warm-up: the workers import and run once
        begun = time.perf_counter()
        evaluations = pool.map(fit_one, range(curves), chunksize=max(1, curves // (cores * 8)))
        seconds = time.perf_counter() - begun
    with open(records, "a") as out:
        out.write("batch.multiprocessing.seconds\t%.17g\n" % seconds)
        out.write("batch.multiprocessing.curves\t%d\n" % curves)
        out.write("batch.multiprocessing.evaluations\t%d\n" % sum(evaluations))


if __name__ == "__main__":
    main()

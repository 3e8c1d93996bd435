"""The small convfit call whose overhead the package's bench times, in
both languages (call_overhead_octave.m makes the same one): 20 samples, 5
frames, a cap of 10 evaluations."""
import numpy as np

CALLS = 2000
T = np.arange(20.0)
INPUT = T * np.exp(-T / 4.0)
STARTS = np.arange(0.0, 20.0, 4.0)
LENGTHS = np.full(5, 4.0)
START = [0.1, 0.05, 0.1]
MAXFEV = 10

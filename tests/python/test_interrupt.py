"""Ctrl-C during a convfit batch of 200,000 curves: KeyboardInterrupt within
a second, with the module's identifier; the process's threads back to
their count before the call, and the next call works.  The batch runs in
a child process that the test sends SIGINT to."""
import os
import signal
import subprocess
import sys
import time

CHILD = r"""
import os, sys, time
import numpy as np
import curvetools as ct

def threads():
    return len(os.listdir("/proc/self/task"))

t = np.arange(200.0)
inp = t * np.exp(-t / 12.0)
starts = np.arange(0, 196, 7.0)
lengths = np.full(28, 7.0)
means = ct.convfit([0.05, 0.02, 0.1], inp, t, np.zeros(28), starts, lengths, maxfev=1,
                   model=True).frame_means
curves = np.repeat(means[:, None], 200_000, axis=1)
before = threads()
print("ready", flush=True)
try:
    ct.convfit([0.1, 0.05, 0.2], inp, t, curves, starts, lengths, xatol=1e-12, fatol=1e-14,
               maxfev=100_000, threads=4)
    print("finished", flush=True)
except KeyboardInterrupt as error:
    print("interrupted", time.monotonic(), error.identifier, flush=True)
print("threads", before, threads(), flush=True)
r = ct.convfit([0.1, 0.05, 0.2], inp, t, curves[:, :8], starts, lengths)
print("next", int(np.sum(r.status == 1)), flush=True)
"""


def test_ctrl_c_stops_a_batch_within_a_second():
    child = subprocess.Popen([sys.executable, "-c", CHILD], stdout=subprocess.PIPE, text=True,
                             env={**os.environ, "PYTHONUNBUFFERED": "1"})
    try:
        assert child.stdout.readline().strip() == "ready"
        time.sleep(1.0)
        assert child.poll() is None, "the batch ended before the signal"
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        words = child.stdout.readline().split()
        assert words[0] == "interrupted"
        assert float(words[1]) - sent < 1.0
        assert words[2] == "curvetools:convfit:interrupted"
        _, before, after = child.stdout.readline().split()
        assert before == after
        assert child.stdout.readline().split() == ["next", "8"]
        assert child.wait(timeout=60) == 0
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()

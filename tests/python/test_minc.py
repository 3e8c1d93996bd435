"""curvetools.minc against nibabel and minc-tools: the same values and the
same affine both ways; history, clobber and writes that leave nothing
half-written."""
import os
import shutil
import subprocess
from pathlib import Path

import numpy as np
import pytest

import curvetools.minc as cm

RNG = np.random.default_rng(7)
NAMES = ["time", "zspace", "yspace", "xspace"]
COSINES = [[np.nan] * 3, [0.0, 0.6, 0.8], [0.0, 0.8, -0.6], [1.0, 0.0, 0.0]]


def nibabel_or_skip(minc2=False):
    nibabel = pytest.importorskip("nibabel")
    if minc2:
        pytest.importorskip("h5py", reason="nibabel reads MINC 2 with h5py")
    return nibabel


def tool_or_skip(name):
    if shutil.which(name) is None:
        pytest.skip(f"no {name} (Debian minc-tools)")
    return name


def dynamic(tmp_path, format="minc2", dtype="double", frames=True):
    """A dynamic image with oblique axes; frames: with frame times (which
    the file stores as an irregular time axis), else its start and step."""
    values = RNG.standard_normal((3, 4, 5, 6))
    times = dict(frame_starts=[0, 60, 120], frame_lengths=[60, 60, 60]) if frames else {}
    g = cm.geometry(NAMES, values.shape, starts=[0, -10.5, 20.0, 3.0], steps=[60, 2.0, -1.5, 0.5],
                    direction_cosines=COSINES, history="made by a test\n", **times)
    path = str(tmp_path / f"dynamic_{format}_{dtype}.mnc")
    cm.write(path, values, like=g, format=format, dtype=dtype)
    return path, values


def nibabel_files():
    try:
        import nibabel
    except ImportError:
        return []
    folder = Path(nibabel.__file__).parent / "tests" / "data"
    return sorted(str(p) for p in folder.glob("*.mnc"))


@pytest.mark.parametrize("path", nibabel_files() or ["(nibabel not installed)"])
def test_reads_nibabel_s_test_files_as_nibabel_does(path):
    with open(path, "rb") as file:
        nibabel = nibabel_or_skip(minc2=file.read(4) == b"\x89HDF")
    image = nibabel.load(path)
    assert np.array_equal(cm.read(path), image.get_fdata())
    assert np.array_equal(cm.info(path).affine, image.affine)


@pytest.mark.parametrize("format", ["minc1", "minc2"])
def test_nibabel_reads_what_write_writes(tmp_path, format):
    nibabel = nibabel_or_skip(minc2=format == "minc2")
    # nibabel reads no irregular axis: the frames by start and step.
    path, values = dynamic(tmp_path, format, frames=False)
    image = nibabel.load(path)
    assert np.array_equal(image.get_fdata(), values)
    assert np.array_equal(image.affine, cm.info(path).affine)


def test_minc_tools_read_what_write_writes(tmp_path):
    tool_or_skip("mincextract")
    path, values = dynamic(tmp_path)
    raw = subprocess.run(["mincextract", "-double", "-nonormalize", path], check=True,
                         capture_output=True).stdout
    assert np.array_equal(np.frombuffer(raw, dtype=np.float64).reshape(values.shape), values)
    meta = cm.info(path)
    for axis, name in enumerate(NAMES[1:], start=1):
        for attribute, expected in (("start", meta.starts[axis]), ("step", meta.steps[axis])):
            text = subprocess.run(["mincinfo", "-attvalue", f"{name}:{attribute}", path],
                                  check=True, capture_output=True, text=True).stdout
            assert float(text) == expected
    names = subprocess.run(["mincinfo", "-vardims", "image", path], check=True, capture_output=True,
                           text=True).stdout.split()
    assert names == list(meta.dimension_names)


def test_reads_what_minc_tools_write(tmp_path):
    tool_or_skip("rawtominc")
    values = RNG.standard_normal((2, 3, 4))
    path = str(tmp_path / "raw.mnc")
    subprocess.run(["rawtominc", "-double", "-zyx", "-xstep", "0.5", "-ystart", "-7", path,
                    "2", "3", "4"], input=values.astype("<f8").tobytes(), check=True,
                   capture_output=True)
    meta = cm.info(path)
    assert meta.dimension_names == ("zspace", "yspace", "xspace")
    assert meta.steps[2] == 0.5 and meta.starts[1] == -7
    assert np.array_equal(cm.read(path), values)


def test_frames_and_blocks_are_parts_of_the_whole(tmp_path):
    path, values = dynamic(tmp_path, dtype="float")
    whole = cm.read(path)
    assert np.array_equal(whole, values.astype(np.float32))
    assert np.array_equal(cm.read(path, frames=[2, 0]), whole[[2, 0]])
    assert np.array_equal(cm.read(path, start=[1, 0, 2, 3], count=[2, 4, 1, 2]),
                          whole[1:3, 0:4, 2:3, 3:5])
    meta = cm.info(path)
    assert meta.time_axis == 0 and list(meta.frame_starts) == [0, 60, 120]
    assert meta.data_type == "float32"


def test_history_is_appended_and_a_map_drops_the_frames(tmp_path):
    path, values = dynamic(tmp_path)
    target = str(tmp_path / "map.mnc")
    cm.write(target, values[0], like=path)
    meta = cm.info(target)
    assert meta.shape == values.shape[1:] and meta.time_axis is None
    assert meta.history.startswith(cm.info(path).history)
    assert meta.history.rstrip("\n").endswith(f"curvetools.minc.write {target} (like {path})")
    assert np.array_equal(cm.read(target), values[0])
    assert np.array_equal(meta.affine, cm.info(path).affine)


def test_no_replace_without_clobber_and_nothing_half_written(tmp_path):
    path, values = dynamic(tmp_path)
    before = Path(path).read_bytes()
    with pytest.raises(FileExistsError):
        cm.write(path, values * 2, like=path)
    # A short image refuses NaN: the write fails, even with clobber, and the
    # old file stays whole, no temporary beside it.
    with pytest.raises(ValueError):
        cm.write(path, np.full(values.shape, np.nan), like=path, dtype="short", clobber=True)
    assert Path(path).read_bytes() == before
    assert sorted(os.listdir(tmp_path)) == [Path(path).name]
    cm.write(path, values * 2, like=path, clobber=True)
    assert np.array_equal(cm.read(path), values * 2)
    assert sorted(os.listdir(tmp_path)) == [Path(path).name]


def test_short_images_keep_their_slice_scaling(tmp_path):
    path, values = dynamic(tmp_path, dtype="short")
    read = cm.read(path)
    assert cm.info(path).data_type == "int16"
    assert np.max(np.abs(read - values)) < 1e-3 * np.max(np.abs(values))


def test_to_nibabel(tmp_path):
    nibabel_or_skip()
    path, values = dynamic(tmp_path, format="minc1", frames=False)
    image = cm.to_nibabel(cm.read(path), cm.info(path))
    assert image.shape == (4, 5, 6, 3)
    assert np.array_equal(np.moveaxis(np.asarray(image.dataobj), -1, 0), values)
    assert np.array_equal(image.affine, cm.info(path).affine)

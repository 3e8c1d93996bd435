"""Builds the extension curvetools._core on the repository's own libraries.

The engine (kernel/, parallel/, mincio/) has per-file instruction-set flags
and must be compiled with -ffp-contract=off, so it is built by the
repository's CMake (the folder above this one), position-independent, and
only its static libraries are linked here: no numerics are compiled twice.
CURVETOOLS_ENGINE_BUILD names the CMake build folder (default build/engine
here); CURVETOOLS_BUILD_JOBS the parallel jobs (default 4)."""
import os
import subprocess
from pathlib import Path

from pybind11.setup_helpers import Pybind11Extension
from setuptools import setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
VERSION = (ROOT / "VERSION").read_text().split()[0]

# The static libraries, each before the ones it uses; their folders are
# their targets' names after "curvetools_", "_" as "/".
ENGINE_LIBRARIES = [
    "curvetools_parallel_batch",
    "curvetools_parallel",
    "curvetools_kernel_lanes",
    "curvetools_kernel_convolution",
    "curvetools_kernel",
    "curvetools_mincio",
]
# What the MINC library links, as the repository's CMake found it.
SYSTEM_LIBRARY_ENTRIES = [
    "CURVETOOLS_MINC_LIBRARY",
    "CURVETOOLS_NETCDF_LIBRARY",
    "CURVETOOLS_HDF5_LIBRARY",
]


def read_cache(build):
    entries = {}
    for line in (build / "CMakeCache.txt").read_text().splitlines():
        if line and line[0] not in "#/" and "=" in line:
            key, value = line.split("=", 1)
            entries[key.split(":", 1)[0]] = value
    return entries


class EngineBuild(build_ext):
    """Builds the engine's libraries with CMake, then the extension on them."""

    def run(self):
        build = Path(os.environ.get("CURVETOOLS_ENGINE_BUILD", HERE / "build" / "engine"))
        jobs = os.environ.get("CURVETOOLS_BUILD_JOBS", "4")
        subprocess.check_call([
            "cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
            "-DCMAKE_POSITION_INDEPENDENT_CODE=ON", "-DCURVETOOLS_TESTS=OFF",
            "-DCURVETOOLS_OCTAVE=OFF", "-DCURVETOOLS_SANITIZE=OFF"])
        subprocess.check_call(["cmake", "--build", str(build), "-j", jobs, "--target",
                               *ENGINE_LIBRARIES])
        self.parallel = int(jobs)
        cache = read_cache(build)
        archives = []
        for name in ENGINE_LIBRARIES:
            folder = build.joinpath(*name[len("curvetools_"):].split("_"))
            archives.append(str(folder / f"lib{name}.a"))
        system = [cache[key] for key in SYSTEM_LIBRARY_ENTRIES]
        for extension in self.extensions:
            extension.extra_objects = archives
            extension.extra_link_args = [*system, "-pthread"]
        super().run()


core = Pybind11Extension(
    "curvetools._core",
    sorted(str(path.relative_to(HERE)) for path in (HERE / "src").glob("*.cpp")),
    include_dirs=[str(ROOT)],
    cxx_std=17,
    define_macros=[("CURVETOOLS_VERSION", f'"{VERSION}"')],
    extra_compile_args=["-ffp-contract=off", "-Wall", "-Wextra"],
)

setup(version=VERSION, packages=["curvetools"],
      package_data={"curvetools": ["*.pyi", "py.typed"]},
      ext_modules=[core], cmdclass={"build_ext": EngineBuild})

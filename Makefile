# The two commands: `make demo` and `make test` (see README.md).  Both first
# install the Debian packages that are missing, then configure and build.
SHELL := /bin/bash
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
OCTAVE := octave-cli --norc --no-history --quiet --no-window-system

# What each command needs, and no more: building (with the tests' programs,
# which every build makes, and the MPI build of voxelfit), the worked
# examples, and the tests and benchmarks on top.
BUILD_PACKAGES := cmake make g++ pkg-config googletest libgtest-dev octave liboctave-dev \
                  libminc-dev libnetcdf-dev libhdf5-dev libopenmpi-dev openmpi-bin
# The Python package builds in a virtual environment from Debian's Python.
PYTHON_PACKAGES := python3-dev python3-venv python3-pip python3-setuptools pybind11-dev \
                   python3-pybind11 python3-numpy
DEMO_PACKAGES := gnuplot-nox fonts-freefont-otf netcdf-bin $(PYTHON_PACKAGES) python3-matplotlib
TEST_PACKAGES := $(DEMO_PACKAGES) python3-pytest python3-nibabel python3-h5py hdf5-tools strace minc-tools nco python3 python3-scipy \
                 man-db valgrind clang-14 libclang-rt-14-dev octave-parallel time util-linux mount

.PHONY: all deps demo-deps test-deps build build-asan build-fuzz fuzz fuzz-smoke test memcheck robustness demo bench package clean

all: build

# $(call install-missing,PACKAGES): as root, apt-get installs those that are
# missing; as another user, the one line to run is printed instead.
define install-missing
@missing=""; \
for p in $(1); do \
  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
done; \
if [ -n "$$missing" ]; then \
  if [ "$$(id -u)" = 0 ]; then \
    echo "Installing:$$missing"; \
    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
  else \
    echo "Missing Debian packages. Run:"; \
    echo "  sudo apt-get install --no-install-recommends$$missing"; \
    exit 1; \
  fi; \
fi
endef

deps:
	$(call install-missing,$(BUILD_PACKAGES))
demo-deps: deps
	$(call install-missing,$(DEMO_PACKAGES))
test-deps: deps
	$(call install-missing,$(TEST_PACKAGES))

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCURVETOOLS_SANITIZE=ON -DCURVETOOLS_OCTAVE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The fuzz targets (libFuzzer, clang, AddressSanitizer and UBSan).
build-fuzz: test-deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCURVETOOLS_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS, side by side, each on a fresh copy of
# its seed corpus in $(FUZZ_BUILD)/fuzz/corpus/; any report (crash,
# sanitizer, leak, time-out) fails, and its log and input stay there.
fuzz: build-fuzz
	@cd $(FUZZ_BUILD)/fuzz && rm -rf corpus ./*-crash-* ./*-leak-* ./*-timeout-* ./*-oom-* && \
	mkdir corpus && pids="" && names="" && \
	while read -r name seeds; do \
	  cp -r "$$seeds" corpus/$$name; \
	  ./$$name -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
	    -artifact_prefix=$$name- corpus/$$name > $$name.log 2>&1 & \
	  pids="$$pids $$!"; names="$$names $$name"; \
	done < targets.txt; \
	failed=0; set -- $$names; \
	for pid in $$pids; do \
	  if wait $$pid; then \
	    echo "fuzz $$1: $$(grep -o 'stat::number_of_executed_units: *[0-9]*' $$1.log | grep -o '[0-9]*$$') runs in $(FUZZ_SECONDS) s, no report"; \
	  else \
	    echo "fuzz $$1: FAILED (see $(FUZZ_BUILD)/fuzz/$$1.log)"; tail -n 40 $$1.log; failed=1; \
	  fi; shift; \
	done; exit $$failed

fuzz-smoke:
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=5

# The sanitizer build's suites first, then every test of the main build, so
# that the run ends with the main build's summary.  The main build's *_tsan
# tests run the batches, the parallel loop and the convfit and spanmean
# modules on the embedded host under ThreadSanitizer.
test: test-deps build build-asan fuzz-smoke
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The Octave modules' memory in one octave-cli process: MEMCHECK_CALLS calls
# of each module must leave its resident memory flat (make test runs 10,000).
MEMCHECK_CALLS ?= 10000
memcheck: test-deps build
	bash tests/octave/module_memory_check.sh rss $(BUILD)/octave $(MEMCHECK_CALLS)

# propstamp against concurrent writers, kill -9 at random moments and a
# signal at each system call (tests/robustness.md); a few minutes.
robustness: test-deps build
	for script in concurrent kill strace; do \
	  bash tests/tools/propstamp/robustness/$$script.sh $(BUILD) || exit 1; \
	done

# The worked examples: curves, then parameter maps of a MINC image, then
# the curves again from Python (the package built in a virtual environment
# in the build folder, on the engine build the python_package test uses).
PYTHON_DEMO := $(CURDIR)/$(BUILD)/python-demo
demo: demo-deps build
	$(OCTAVE) --eval "addpath('$(CURDIR)/$(BUILD)/octave'); cd('$(CURDIR)/examples'); curvetools_demo"
	$(OCTAVE) --eval "addpath('$(CURDIR)/$(BUILD)/octave'); cd('$(CURDIR)/examples'); minc_maps_demo"
	rm -rf $(PYTHON_DEMO) && /usr/bin/python3 -m venv --system-site-packages $(PYTHON_DEMO)
	CURVETOOLS_ENGINE_BUILD=$(CURDIR)/$(BUILD)/tests/python/engine CURVETOOLS_BUILD_JOBS=$(JOBS) \
	  $(PYTHON_DEMO)/bin/pip install --quiet --no-index --no-build-isolation ./python
	$(PYTHON_DEMO)/bin/python examples/curvetools_demo.py $(CURDIR)/$(BUILD)/demo

# Benchmarks against the tools users would pick instead; prints a table and
# writes bench/results.md.  Python's OpenBLAS settings are lifted here only.
bench: test-deps build
	env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE bash bench/run.sh $(CURDIR)/$(BUILD)

# The Octave package tarball (pkg install curvetools-VERSION.tar.gz).
package: build
	bash packaging/make-package.sh $(CURDIR)/$(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) python/build python/curvetools.egg-info

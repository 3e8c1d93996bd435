# The two commands: `make demo` and `make test` (see README.md).  Both first
# install the Debian packages that are missing, then configure and build.
SHELL := /bin/bash
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
OCTAVE := octave-cli --norc --no-history --quiet --no-window-system

PACKAGES := cmake make g++ pkg-config googletest libgtest-dev \
            octave liboctave-dev gnuplot-nox \
            libminc-dev libnetcdf-dev netcdf-bin libhdf5-dev \
            nco python3-numpy python3-scipy man-db

.PHONY: all deps build build-asan test demo bench package clean

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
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

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCURVETOOLS_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The sanitizer build's suites first, then every test of the main build, so
# that the run ends with the main build's summary.
test: build build-asan
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	$(OCTAVE) --eval "addpath('$(CURDIR)/$(BUILD)/octave'); cd('$(CURDIR)/examples'); curvetools_demo"

# Benchmarks against the tools users would pick instead; prints a table and
# writes bench/results.md.  Python's OpenBLAS settings are lifted here only.
bench: build
	env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE bash bench/run.sh $(CURDIR)/$(BUILD)

# The Octave package tarball (pkg install curvetools-VERSION.tar.gz).
package: build
	bash packaging/make-package.sh $(CURDIR)/$(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)

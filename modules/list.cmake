# Every host module, in one list, with the libraries each links besides the
# kernel: modules/ builds them from it, tests/ and the fuzz build walk its
# names, and packaging/ writes the package Makefile's module rules from it.
# A module is the folder modules/<name>/; its tests are tests/modules/<name>/.
# A module whose library is missing (the MINC library without libminc) is
# left out of the build.
curvetools_module(areasum)
curvetools_module(spanmean LIBRARIES curvetools_parallel_batch)
curvetools_module(simplexfit LIBRARIES curvetools_parallel_batch)
curvetools_module(convfit LIBRARIES curvetools_parallel_batch curvetools_kernel_convolution)
# The version text: the definition CURVETOOLS_VERSION, made from VERSION.
curvetools_module(curvetools_version LIBRARIES curvetools_version_definition)
curvetools_module(mincinfo LIBRARIES curvetools_mincio)
curvetools_module(mincread LIBRARIES curvetools_mincio)
curvetools_module(mincwrite LIBRARIES curvetools_mincio)

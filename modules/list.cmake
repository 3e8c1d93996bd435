# Every host module, in one list: modules/, tests/ and the fuzz build all
# walk it.  A module is the folder modules/<name>/ (built when it has a
# CMakeLists.txt); its tests are tests/modules/<name>/.
set(CURVETOOLS_MODULE_NAMES areasum spanmean simplexfit convfit curvetools_version mincinfo mincread mincwrite)

# The libFuzzer targets (CURVETOOLS_FUZZ, with clang): each one beside the
# tests of what it drives, its seed corpus in corpus/<target>/ there.  They
# go to fuzz/ in the build folder, with fuzz/targets.txt listing every
# target and its seed folder for `make fuzz`.
set(CURVETOOLS_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
set(fuzz_list "")

# curvetools_fuzz(name source folder): the target `name` from one source in
# tests/<folder>, its seeds in tests/<folder>/corpus/<name>.
function(curvetools_fuzz name folder)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/tests/${folder}/${name}.cpp ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CURVETOOLS_FUZZ_DIR})
  set(fuzz_list "${fuzz_list}${name} ${PROJECT_SOURCE_DIR}/tests/${folder}/corpus/${name}\n"
      PARENT_SCOPE)
endfunction()

foreach(module IN LISTS CURVETOOLS_MODULE_NAMES)
  if(TARGET ${module} AND EXISTS ${PROJECT_SOURCE_DIR}/tests/modules/${module}/${module}_fuzz.cpp)
    curvetools_fuzz(${module}_fuzz modules/${module})
    target_link_libraries(${module}_fuzz PRIVATE curvetools_host_embedded)
    add_dependencies(${module}_fuzz ${module})
  endif()
endforeach()

curvetools_fuzz(kernel_fuzz kernel)
target_link_libraries(kernel_fuzz PRIVATE curvetools_kernel)

# The number list reader alone: no MINC library needed.
curvetools_fuzz(double_list_fuzz tools/propstamp ${PROJECT_SOURCE_DIR}/tools/propstamp/double_list.cpp)

# The netCDF header walk that propstamp runs on every file before writing.
curvetools_fuzz(netcdf_extent_fuzz mincio ${PROJECT_SOURCE_DIR}/mincio/netcdf_extent.cpp)

file(WRITE ${CURVETOOLS_FUZZ_DIR}/targets.txt "${fuzz_list}")

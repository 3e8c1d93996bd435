# Octave's own MEX headers, as mkoctfile reports them.  Modules built against
# them are loaded by Octave, which supplies the mx*/mex* symbols at load time.
function(curvetools_octave_config variable out)
  execute_process(COMMAND ${CURVETOOLS_MKOCTFILE} -p ${variable}
                  OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

curvetools_octave_config(INCFLAGS octave_incflags)
separate_arguments(octave_incflags UNIX_COMMAND "${octave_incflags}")
set(octave_includes "")
foreach(flag IN LISTS octave_incflags)
  string(REGEX REPLACE "^-I" "" dir "${flag}")
  list(APPEND octave_includes "${dir}")
endforeach()

add_library(curvetools_octave_api INTERFACE)
target_include_directories(curvetools_octave_api INTERFACE ${octave_includes})
target_compile_definitions(curvetools_octave_api INTERFACE CURVETOOLS_REAL_HOST MEX_DEBUG)
# Debug information in every module file, so that valgrind and ASan reports
# from a real Octave process name our sources; -g leaves the code as it is.
target_compile_options(curvetools_octave_api INTERFACE -g)
if(CURVETOOLS_SANITIZE)
  # Octave itself is not instrumented: the modules carry AddressSanitizer
  # only, whose runtime is preloaded into octave-cli; UBSan's runtime would
  # be one more library that the process must find first.  Octave unloads
  # the modules before LeakSanitizer looks at exit; kept loaded (nodelete),
  # they are still named in the stacks of the leaks they made.
  target_compile_options(curvetools_octave_api INTERFACE -fno-sanitize=undefined)
  target_link_options(curvetools_octave_api INTERFACE -fno-sanitize=undefined -Wl,-z,nodelete)
endif()
message(STATUS "Octave MEX headers: ${octave_includes}")

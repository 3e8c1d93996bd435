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
message(STATUS "Octave MEX headers: ${octave_includes}")

# curvetools_add_module(name): every .cpp file of the calling folder becomes
# the module `name`, once for the embedded host (embedded/name.so) and, when
# the Octave build is on, once as an Octave MEX file (octave/name.mex) with a
# help file name.m beside it if the folder has one.
function(curvetools_add_module name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} MODULE ${sources})
  target_link_libraries(${name} PRIVATE curvekernel)
  # Bind the module to its own kernel and module-wide values, never to a
  # copy that the loading process happens to have.
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic)
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so"
                        LIBRARY_OUTPUT_DIRECTORY ${CURVETOOLS_EMBEDDED_DIR})
  if(CURVETOOLS_OCTAVE)
    add_library(${name}_octave MODULE ${sources})
    target_link_libraries(${name}_octave PRIVATE curvekernel_octave)
    # Default visibility: Octave must find mexFunction in the file.
    set_target_properties(${name}_octave PROPERTIES OUTPUT_NAME ${name} PREFIX "" SUFFIX ".mex"
                          LIBRARY_OUTPUT_DIRECTORY ${CURVETOOLS_OCTAVE_DIR})
    target_link_options(${name}_octave PRIVATE -Wl,-Bsymbolic)
    set(help ${CMAKE_CURRENT_SOURCE_DIR}/${name}.m)
    if(EXISTS ${help})
      add_custom_command(TARGET ${name}_octave POST_BUILD
                         COMMAND ${CMAKE_COMMAND} -E copy_if_different ${help} ${CURVETOOLS_OCTAVE_DIR}/${name}.m)
      install(FILES ${help} DESTINATION ${CMAKE_INSTALL_LIBDIR}/curvetools/octave)
    endif()
    install(TARGETS ${name}_octave LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/curvetools/octave)
  endif()
  set_property(GLOBAL APPEND PROPERTY CURVETOOLS_MODULES ${name})
endfunction()

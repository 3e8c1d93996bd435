# Installed modules and their help files share one folder, which users add
# to Octave's path.
set(CURVETOOLS_INSTALL_OCTAVE_DIR ${CMAKE_INSTALL_LIBDIR}/curvetools/octave)

# curvetools_module(name [LIBRARIES library ...]): one entry of
# modules/list.cmake: the module `name` and the libraries it links besides
# the kernel, recorded as CURVETOOLS_MODULE_NAMES and
# CURVETOOLS_MODULE_<name>_LIBRARIES for the build, the tests and the package.
macro(curvetools_module name)
  cmake_parse_arguments(module_entry "" "" "LIBRARIES" ${ARGN})
  if(module_entry_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "curvetools_module(${name}): unknown arguments ${module_entry_UNPARSED_ARGUMENTS}")
  endif()
  list(APPEND CURVETOOLS_MODULE_NAMES ${name})
  set(CURVETOOLS_MODULE_${name}_LIBRARIES ${module_entry_LIBRARIES})
endmacro()

# curvetools_add_module(name [library ...]): every .cpp file of
# modules/<name>/ becomes the module `name`, once for the embedded host
# (embedded/name.so) and, when the Octave build is on, once as an Octave MEX
# file (octave/name.mex) with a help file name.m beside it if the folder has
# one.  Both link the host-free kernel and the libraries named after it.
function(curvetools_add_module name)
  set(folder ${PROJECT_SOURCE_DIR}/modules/${name})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  # A misspelt name in the list fails here rather than leaving a module out.
  if(NOT sources)
    message(FATAL_ERROR "module ${name}: no sources in ${folder}")
  endif()
  add_library(${name} MODULE ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} curvetools_kernel)
  # Bind the module to its own kernel and module-wide values, never to a
  # copy that the loading process happens to have.
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic)
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so"
                        LIBRARY_OUTPUT_DIRECTORY ${CURVETOOLS_EMBEDDED_DIR})
  if(CURVETOOLS_OCTAVE)
    add_library(${name}_octave MODULE ${sources})
    # A library with an Octave variant (the sanitizer build's) is linked as that.
    curvetools_octave_variants(libraries ${ARGN} curvetools_kernel)
    target_link_libraries(${name}_octave PRIVATE ${libraries} curvetools_octave_api)
    # Default visibility: Octave must find mexFunction in the file.
    set_target_properties(${name}_octave PROPERTIES OUTPUT_NAME ${name} PREFIX "" SUFFIX ".mex"
                          LIBRARY_OUTPUT_DIRECTORY ${CURVETOOLS_OCTAVE_DIR})
    target_link_options(${name}_octave PRIVATE -Wl,-Bsymbolic)
    # The help file is globbed, not tested with EXISTS, so that one added
    # later is picked up without a fresh configure; it is copied whenever it
    # changes, not only when the module is linked again.
    file(GLOB help CONFIGURE_DEPENDS ${folder}/${name}.m)
    if(help)
      set(copied ${CURVETOOLS_OCTAVE_DIR}/${name}.m)
      add_custom_command(OUTPUT ${copied}
                         COMMAND ${CMAKE_COMMAND} -E copy_if_different ${help} ${copied}
                         DEPENDS ${help} VERBATIM)
      add_custom_target(${name}_help ALL DEPENDS ${copied})
      add_dependencies(${name}_octave ${name}_help)
      install(FILES ${help} DESTINATION ${CURVETOOLS_INSTALL_OCTAVE_DIR})
    endif()
    install(TARGETS ${name}_octave LIBRARY DESTINATION ${CURVETOOLS_INSTALL_OCTAVE_DIR})
  endif()
  set_property(GLOBAL APPEND PROPERTY CURVETOOLS_MODULES ${name})
endfunction()

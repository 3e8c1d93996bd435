# curvetools_octave_variants(out library ...): the libraries as an Octave
# module links them: each one that has an Octave variant (library_octave)
# as that variant, the others as they are.
function(curvetools_octave_variants out)
  set(libraries "")
  foreach(library IN LISTS ARGN)
    if(TARGET ${library}_octave)
      list(APPEND libraries ${library}_octave)
    else()
      list(APPEND libraries ${library})
    endif()
  endforeach()
  set(${out} ${libraries} PARENT_SCOPE)
endfunction()

# curvetools_add_library(name [library ...]): every .cpp file of the calling
# folder becomes the static library `name`, whose users get the libraries
# named after it.  The sanitizer
# build's Octave modules carry AddressSanitizer only (see cmake/Octave.cmake),
# so there the same sources are built once more without UBSan as
# name_octave, linked to the Octave variants of those libraries, and
# curvetools_add_module links the Octave modules to that copy.  The
# libraries named must be added first: their variants are looked up here.
function(curvetools_add_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  if(ARGN)
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
  if(CURVETOOLS_SANITIZE AND CURVETOOLS_OCTAVE)
    add_library(${name}_octave STATIC ${sources})
    target_compile_options(${name}_octave PRIVATE -fno-sanitize=undefined)
    curvetools_octave_variants(libraries ${ARGN})
    if(libraries)
      target_link_libraries(${name}_octave PUBLIC ${libraries})
    endif()
  endif()
endfunction()

# curvetools_static_closure(out library ...): the static libraries among the
# libraries named and every library they link, each once; names that are
# not targets here are left out.
function(curvetools_static_closure out)
  set(found "")
  foreach(library IN LISTS ARGN)
    if(NOT TARGET ${library})
      continue()
    endif()
    get_target_property(type ${library} TYPE)
    set(linked "")
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND found ${library})
      get_target_property(linked ${library} LINK_LIBRARIES)
    elseif(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(linked ${library} INTERFACE_LINK_LIBRARIES)
    endif()
    if(linked)
      curvetools_static_closure(more ${linked})
      list(APPEND found ${more})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

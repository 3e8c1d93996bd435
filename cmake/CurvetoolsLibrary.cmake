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

# curvetools_closure_property(out property library ...): the values of the
# target property over the static closure of the libraries: each static
# library among them and among every library they link, through interface
# libraries too, in the order they are first met; names that are not
# targets here are left out.  A relative path among the values (a source)
# is taken from its library's folder; each value once.
function(curvetools_closure_property out property)
  set(values "")
  set(seen "")
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending library)
    if(NOT TARGET ${library} OR library IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${library})
    get_target_property(type ${library} TYPE)
    set(linked "")
    if(type STREQUAL "STATIC_LIBRARY")
      get_target_property(dir ${library} SOURCE_DIR)
      get_target_property(found ${library} ${property})
      if(NOT found)
        set(found "")
      endif()
      foreach(value IN LISTS found)
        if(NOT IS_ABSOLUTE ${value})
          set(value ${dir}/${value})
        endif()
        list(APPEND values ${value})
      endforeach()
      get_target_property(linked ${library} LINK_LIBRARIES)
    elseif(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(linked ${library} INTERFACE_LINK_LIBRARIES)
    endif()
    # Depth first: what a library links comes before the libraries after it.
    if(linked)
      list(PREPEND pending ${linked})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES values)
  set(${out} ${values} PARENT_SCOPE)
endfunction()

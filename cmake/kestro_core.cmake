# The core's code as one library per module folder of src/, each linked
# against the layer below it (tools/layering.py --layers, the layers the
# include check enforces), so that a test links only the modules up to the
# one it tests; and all of it once more as kestro_core, which the program
# takes whole and exports to its on-demand modules. Each source compiles
# once: both kinds of library are made from the same objects.
#
# Call after the on-demand modules (cmake/modules/) are declared: their
# sources leave the core. Sets KESTRO_CORE_MODULES (the module folders,
# lowest first) and, for each, KESTRO_RANK_<module> (its layer's index).

execute_process(COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/layering.py --layers
  OUTPUT_VARIABLE layers_text RESULT_VARIABLE layers_status)
if(NOT layers_status EQUAL 0)
  message(FATAL_ERROR "tools/layering.py --layers failed")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/layering.py)
string(STRIP "${layers_text}" layers_text)
string(REPLACE "\n" ";" KESTRO_LAYERS "${layers_text}")

get_property(KESTRO_MODULE_SOURCES GLOBAL PROPERTY KESTRO_MODULE_SOURCES)
set(KESTRO_CORE_MODULES "")
set(core_objects "")
set(layer_below "")
set(rank 0)
foreach(peers IN LISTS KESTRO_LAYERS)
  string(REPLACE " " ";" peers "${peers}")
  set(this_layer "")
  foreach(module IN LISTS peers)
    set(KESTRO_RANK_${module} ${rank})
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/src/${module})
      continue()
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${module}/*.cpp)
    if(KESTRO_MODULE_SOURCES)
      list(REMOVE_ITEM sources ${KESTRO_MODULE_SOURCES})
    endif()
    list(APPEND KESTRO_CORE_MODULES ${module})
    list(APPEND this_layer kestro_${module})
    if(NOT sources)
      add_library(kestro_${module} INTERFACE)
      target_link_libraries(kestro_${module} INTERFACE kestro_libs ${layer_below})
      continue()
    endif()
    add_library(kestro_${module}_objects OBJECT ${sources})
    target_link_libraries(kestro_${module}_objects PUBLIC kestro_libs)
    add_library(kestro_${module} STATIC $<TARGET_OBJECTS:kestro_${module}_objects>)
    target_link_libraries(kestro_${module} PUBLIC kestro_libs ${layer_below})
    list(APPEND core_objects $<TARGET_OBJECTS:kestro_${module}_objects>)
  endforeach()
  if(this_layer)
    set(layer_below ${this_layer})
  endif()
  math(EXPR rank "${rank} + 1")
endforeach()

add_library(kestro_core STATIC ${core_objects})
target_link_libraries(kestro_core PUBLIC kestro_libs)

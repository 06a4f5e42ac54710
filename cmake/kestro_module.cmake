# Modules opened on demand: code with heavy libraries kept out of the
# program's start. kestro_add_module(name SOURCES ... [PKG ...] [LIBS ...]
# [OPENED_ONLY]) builds <build>/lib/kestro/<name>.so (installed to
# lib/kestro/) from the sources, which leave the core. The module's C entry
# point is `extern "C" const void* kestro_module_<name>()`; the core reaches
# it with load_module(name) (platform/module_loader.hpp), which first checks
# the build identity the module carries (generated below). Programs that
# link the code instead (tests, fuzz targets, benchmarks) call
# kestro_link_modules(); an OPENED_ONLY module (the window, which needs a
# display) is never linked into them.

# The build identity every module carries and the loader checks: a module
# is opened only by the program of a build made from the same headers with
# the same compiler and options, since it calls into the core's C++ code
# and hands the core its table. Computed when the build is configured; a
# header changed since then changes the program and its modules alike,
# which are always built together.
function(kestro_write_build_identity)
  file(GLOB_RECURSE headers ${CMAKE_SOURCE_DIR}/src/*.hpp)
  list(SORT headers)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
  set(input "${PROJECT_VERSION}|${CMAKE_CXX_COMPILER_ID}|${CMAKE_CXX_COMPILER_VERSION}")
  string(APPEND input "|${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}|${KESTRO_SANITIZE}|${KESTRO_FUZZ}")
  foreach(header IN LISTS headers)
    file(READ ${header} text)
    file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${header})
    string(APPEND input "|${name}|${text}")
  endforeach()
  string(SHA256 hash "${input}")
  string(SUBSTRING ${hash} 0 32 KESTRO_BUILD_IDENTITY)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/base/build_identity.hpp CONTENT
"// The identity of this build, which its on-demand modules carry.
#pragma once

#define KESTRO_BUILD_IDENTITY \"${KESTRO_BUILD_IDENTITY}\"
")
endfunction()
kestro_write_build_identity()

function(kestro_add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 MOD "OPENED_ONLY" "" "SOURCES;PKG;LIBS")
  set(objects kestro_module_${name}_objects)
  add_library(${objects} OBJECT ${MOD_SOURCES})
  # The same objects go into the shared module and into linked programs.
  set_target_properties(${objects} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${objects} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  target_include_directories(${objects} SYSTEM PUBLIC
    $<TARGET_PROPERTY:kestro_libs,INTERFACE_SYSTEM_INCLUDE_DIRECTORIES>)
  target_link_libraries(${objects} PUBLIC fmt::fmt nlohmann_json::nlohmann_json)
  set(index 0)
  foreach(pkg IN LISTS MOD_PKG)
    set(prefix KESTRO_MODULE_${name}_${index})
    pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${pkg})
    list(APPEND MOD_LIBS PkgConfig::${prefix})
    math(EXPR index "${index} + 1")
  endforeach()
  foreach(lib IN LISTS MOD_LIBS)
    target_link_libraries(${objects} PUBLIC ${lib})
    get_target_property(dirs ${lib} INTERFACE_INCLUDE_DIRECTORIES)
    if(dirs)
      target_include_directories(${objects} SYSTEM PUBLIC ${dirs})
    endif()
  endforeach()

  # The module's symbols from the core resolve against the program, which
  # exports them; it never links a second copy of the core. Its build
  # identity is its own copy, never resolved against the program's.
  set(identity_source ${CMAKE_BINARY_DIR}/generated/modules/build_${name}.cpp)
  file(CONFIGURE OUTPUT ${identity_source} CONTENT
"// The identity of the build the ${name} module belongs to, checked by the loader.
#include \"base/build_identity.hpp\"

extern \"C\" __attribute__((visibility(\"default\"))) const char kestro_module_${name}_build[] =
    KESTRO_BUILD_IDENTITY;
")
  add_library(kestro_module_${name} MODULE ${identity_source})
  target_include_directories(kestro_module_${name} PRIVATE ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(kestro_module_${name} PRIVATE ${objects})
  set_target_properties(kestro_module_${name} PROPERTIES
    PREFIX "" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/kestro)
  install(TARGETS kestro_module_${name} LIBRARY DESTINATION lib/kestro)
  set_property(GLOBAL APPEND PROPERTY KESTRO_OPENED_MODULES ${name})

  # For linked programs: the module registers its entry point at start.
  set(registrar ${CMAKE_BINARY_DIR}/generated/modules/linked_${name}.cpp)
  file(CONFIGURE OUTPUT ${registrar} CONTENT
"// Links the ${name} module's code into this program instead of opening it.
#include \"platform/module_loader.hpp\"

extern \"C\" const void* kestro_module_${name}();

namespace {
[[maybe_unused]] const bool registered = kestro::register_linked_module(\"${name}\", &kestro_module_${name});
}  // namespace
")
  add_library(kestro_module_${name}_linked OBJECT ${registrar})
  target_include_directories(kestro_module_${name}_linked PRIVATE ${CMAKE_SOURCE_DIR}/src)

  foreach(source IN LISTS MOD_SOURCES)
    get_filename_component(abs ${source} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY KESTRO_MODULE_SOURCES ${abs})
  endforeach()
  # The folder of src/ the module's code lives in: programs of that layer
  # and above may reach it.
  list(GET MOD_SOURCES 0 first_source)
  get_filename_component(first_source ${first_source} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
  file(RELATIVE_PATH home ${CMAKE_SOURCE_DIR}/src ${first_source})
  string(REGEX REPLACE "/.*" "" home ${home})
  set_property(GLOBAL PROPERTY KESTRO_MODULE_HOME_${name} ${home})
  if(NOT MOD_OPENED_ONLY)
    set_property(GLOBAL APPEND PROPERTY KESTRO_MODULES ${name})
  endif()
endfunction()

# Links every module's code into `target`, for programs that test or
# measure it without opening the shared modules; with UP_TO <folder>, only
# the modules whose code lives in that folder of src/ or a layer under it
# (the only ones its code can reach).
function(kestro_link_modules target)
  cmake_parse_arguments(PARSE_ARGV 1 LINK "" "UP_TO" "")
  get_property(modules GLOBAL PROPERTY KESTRO_MODULES)
  foreach(name IN LISTS modules)
    if(LINK_UP_TO)
      get_property(home GLOBAL PROPERTY KESTRO_MODULE_HOME_${name})
      if(NOT home STREQUAL LINK_UP_TO AND NOT KESTRO_RANK_${home} LESS KESTRO_RANK_${LINK_UP_TO})
        continue()
      endif()
    endif()
    target_link_libraries(${target} PRIVATE kestro_module_${name}_objects kestro_module_${name}_linked)
  endforeach()
endfunction()

# The program exports the core's symbols for the modules and is built
# with them, so that a build always has its modules beside it.
function(kestro_program_with_modules target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  get_property(modules GLOBAL PROPERTY KESTRO_OPENED_MODULES)
  foreach(name IN LISTS modules)
    add_dependencies(${target} kestro_module_${name})
  endforeach()
endfunction()

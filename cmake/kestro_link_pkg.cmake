# Helper: link a pkg-config module into the core with its headers as system headers.
function(kestro_link_pkg name)
  pkg_check_modules(${name} REQUIRED IMPORTED_TARGET ${ARGN})
  target_link_libraries(kestro_core PUBLIC PkgConfig::${name})
  get_target_property(dirs PkgConfig::${name} INTERFACE_INCLUDE_DIRECTORIES)
  if(dirs)
    target_include_directories(kestro_core SYSTEM PUBLIC ${dirs})
  endif()
endfunction()

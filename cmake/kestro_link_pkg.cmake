# Helpers: link libraries into the core with their headers as system headers
# (their warnings are not ours).
function(kestro_link_targets)
  target_link_libraries(kestro_libs INTERFACE ${ARGN})
  foreach(dep IN LISTS ARGN)
    get_target_property(dirs ${dep} INTERFACE_INCLUDE_DIRECTORIES)
    if(dirs)
      target_include_directories(kestro_libs SYSTEM INTERFACE ${dirs})
    endif()
  endforeach()
endfunction()

# A pkg-config module.
function(kestro_link_pkg name)
  pkg_check_modules(${name} REQUIRED IMPORTED_TARGET ${ARGN})
  kestro_link_targets(PkgConfig::${name})
endfunction()

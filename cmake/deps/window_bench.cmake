# The reference of bench/window.bench.sh: a bare WebKitGTK window (the
# packages of desktop_window.cmake, found there).
if(NOT KESTRO_FUZZ)
  kestro_add_bench(bare_window ${CMAKE_SOURCE_DIR}/bench/bare_window.c)
  target_link_libraries(bare_window PRIVATE PkgConfig::WEBKIT)
endif()

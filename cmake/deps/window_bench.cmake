# The reference of bench/window.bench.sh: a bare WebKitGTK window.
if(NOT KESTRO_FUZZ)
  pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0)
  kestro_add_bench(bare_window ${CMAKE_SOURCE_DIR}/bench/bare_window.c)
  target_link_libraries(bare_window PRIVATE PkgConfig::WEBKIT)
endif()

# The window's test helper: closes a window as a window manager would (the
# window itself is the module of cmake/modules/window.cmake).
if(NOT KESTRO_FUZZ)
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
  add_executable(x11_close_window ${CMAKE_SOURCE_DIR}/tests/desktop/x11_close_window.c)
  target_link_libraries(x11_close_window PRIVATE PkgConfig::X11)
endif()

# The desktop window: GTK 3 and WebKitGTK in a module of its own, opened
# with dlopen when the desktop starts, so no other mode loads them.
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0)
pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
file(GLOB KESTRO_WINDOW_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/desktop/gtk/*.cpp)
add_library(kestro_window MODULE ${KESTRO_WINDOW_SOURCES})
target_include_directories(kestro_window PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
target_include_directories(kestro_window SYSTEM PRIVATE ${WEBKIT_INCLUDE_DIRS})
target_link_libraries(kestro_window PRIVATE PkgConfig::WEBKIT PkgConfig::BROTLIDEC nlohmann_json::nlohmann_json)
set_target_properties(kestro_window PROPERTIES
  PREFIX "" OUTPUT_NAME "window"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/kestro)
install(TARGETS kestro_window LIBRARY DESTINATION lib/kestro)

if(NOT KESTRO_FUZZ)
  # Test helper: closes a window as a window manager would.
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
  add_executable(x11_close_window ${CMAKE_SOURCE_DIR}/tests/desktop/x11_close_window.c)
  target_link_libraries(x11_close_window PRIVATE PkgConfig::X11)
endif()

# The desktop window (GTK 3 and WebKitGTK; the Brotli decoder of the
# embedded interface files), opened when the desktop starts, so no other
# mode loads them. Never linked into a test program: it needs a display.
file(GLOB KESTRO_WINDOW_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/desktop/gtk/*.cpp)
# The script the window puts into its page is a file of its own (linted and
# tested as JavaScript), carried in the module as a constant.
set(KESTRO_BRIDGE_JS_HEADER ${CMAKE_BINARY_DIR}/generated/desktop/gtk/bridge_js.hpp)
add_custom_command(
  OUTPUT ${KESTRO_BRIDGE_JS_HEADER}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/src/desktop/gtk/bridge.js
    -DOUTPUT=${KESTRO_BRIDGE_JS_HEADER} -DNAME=kBridgeJs -P ${CMAKE_SOURCE_DIR}/cmake/embed_text.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/src/desktop/gtk/bridge.js ${CMAKE_SOURCE_DIR}/cmake/embed_text.cmake
  COMMENT "Embedding the window's bridge script"
  VERBATIM)
kestro_add_module(window OPENED_ONLY
  SOURCES ${KESTRO_WINDOW_SOURCES} ${KESTRO_BRIDGE_JS_HEADER}
  PKG webkit2gtk-4.1 gtk+-3.0 libbrotlidec)

# The desktop window (GTK 3 and WebKitGTK; the Brotli decoder of the
# embedded interface files), opened when the desktop starts, so no other
# mode loads them. Never linked into a test program: it needs a display.
file(GLOB KESTRO_WINDOW_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/desktop/gtk/*.cpp)
kestro_add_module(window OPENED_ONLY
  SOURCES ${KESTRO_WINDOW_SOURCES}
  PKG webkit2gtk-4.1 gtk+-3.0 libbrotlidec)

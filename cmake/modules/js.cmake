# The JavaScript plugin host: the engine (JavaScriptCore, GLib API), the
# HTTP client of fetchStatus and tar+gzip archives, opened on the first
# JavaScript plugin run.
file(GLOB KESTRO_JS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/plugins/js/*.cpp)
kestro_add_module(js
  SOURCES ${KESTRO_JS_SOURCES}
  PKG javascriptcoregtk-4.1 libcurl libarchive)

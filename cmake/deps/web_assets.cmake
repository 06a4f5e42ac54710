# The interface's files embedded at build time: tools/embed_assets reads ui/
# and writes the web mode's tree and the desktop's Brotli table (which the
# window module unpacks: the program links no Brotli decoder).
pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)

add_executable(kestro_embed_assets ${CMAKE_SOURCE_DIR}/tools/embed_assets.cpp)
target_link_libraries(kestro_embed_assets PRIVATE PkgConfig::BROTLIENC)

file(GLOB_RECURSE KESTRO_UI_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/*)
set(KESTRO_ASSETS_OUT ${CMAKE_BINARY_DIR}/generated/web_assets)
add_custom_command(
  OUTPUT ${KESTRO_ASSETS_OUT}/web_assets_data.cpp
  COMMAND kestro_embed_assets ${CMAKE_SOURCE_DIR}/ui ${KESTRO_ASSETS_OUT}
  DEPENDS kestro_embed_assets ${KESTRO_UI_FILES}
  COMMENT "Embedding the interface files"
  VERBATIM)
target_sources(kestro_context_objects PRIVATE ${KESTRO_ASSETS_OUT}/web_assets_data.cpp)

# The pasted-image PNG writer (zlib); libpng only reads the images back in its test.
kestro_link_pkg(ZLIB zlib)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
function(kestro_link_png_test)
  if(TARGET png_writer_test)
    target_link_libraries(png_writer_test PRIVATE PkgConfig::LIBPNG)
  endif()
endfunction()
cmake_language(DEFER CALL kestro_link_png_test)

# The tests and their labels. `make check` runs the labels unit and process,
# `make test` runs everything:
#   unit     in-process tests and the interface's page-free modules
#   process  tests that run the real program (command line, MCP, HTTP)
#   browser  the interface in a real browser
#   window   the desktop window under a virtual display
#   system   the tree's own rules, packaging, crash safety and load
# A test's label follows from its folder under tests/ or its own file name
# (the tables below, a file's entry before its folder's); the interface's
# scripts in a browser are named *_browser.test.sh.
enable_testing()
include(GoogleTest)

set(KESTRO_GTEST_LABELS cli=process mcp=process serve=process support=process system=system)
set(KESTRO_SCRIPT_LABELS cli=process mcp=process desktop=window layering=system system=system
  ui_files.test.sh=system ui_lint.test.sh=system)

# The label of a test file from `table`: its own entry, else its folder's,
# else `fallback`.
function(kestro_test_label file table fallback out)
  get_filename_component(name ${file} NAME)
  get_filename_component(dir ${file} DIRECTORY)
  get_filename_component(folder ${dir} NAME)
  set(label ${fallback})
  foreach(key IN ITEMS ${folder} ${name})
    foreach(entry IN LISTS ${table})
      if(entry MATCHES "^([^=]*)=(.*)$" AND CMAKE_MATCH_1 STREQUAL key)
        set(label ${CMAKE_MATCH_2})
      endif()
    endforeach()
  endforeach()
  set(${out} ${label} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE KESTRO_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
add_library(kestro_test_support STATIC ${CMAKE_SOURCE_DIR}/tests/support/test_support.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/kestro_process.cpp)
target_link_libraries(kestro_test_support PUBLIC kestro_core GTest::gtest)
target_include_directories(kestro_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(kestro_test_support PUBLIC
  KESTRO_BIN="$<TARGET_FILE:kestro>"
  KESTRO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

foreach(test_source IN LISTS KESTRO_TEST_SOURCES)
  get_filename_component(test_name ${test_source} NAME_WE)
  kestro_test_label(${test_source} KESTRO_GTEST_LABELS unit label)
  add_executable(${test_name} ${test_source})
  target_link_libraries(${test_name} PRIVATE kestro_test_support GTest::gtest_main GTest::gmock)
  kestro_link_modules(${test_name})
  add_dependencies(${test_name} kestro)
  # Every test process runs with its own temporary HOME, XDG folders and
  # configuration folder (see tests/isolated.sh), never the real ones.
  set_target_properties(${test_name} PROPERTIES
    CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/isolated.sh)
  gtest_discover_tests(${test_name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TZ=UTC;GIO_USE_VFS=local;LC_ALL=C.UTF-8" LABELS ${label})
endforeach()

# The embedded table's test unpacks it as the window module does.
target_sources(web_assets_test PRIVATE ${CMAKE_SOURCE_DIR}/src/desktop/gtk/packed_asset.cpp)
target_link_libraries(web_assets_test PRIVATE PkgConfig::BROTLIDEC)

file(GLOB_RECURSE KESTRO_SCRIPT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.test.sh)
# npm packages installed beside the tests may carry scripts of that name.
list(FILTER KESTRO_SCRIPT_TESTS EXCLUDE REGEX "/node_modules/")
foreach(script IN LISTS KESTRO_SCRIPT_TESTS)
  get_filename_component(script_name ${script} NAME)
  if(script_name MATCHES "_browser\\.test\\.sh$")
    set(label browser)
  else()
    kestro_test_label(${script} KESTRO_SCRIPT_LABELS unit label)
  endif()
  add_test(NAME ${script_name}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/isolated.sh bash ${script} $<TARGET_FILE:kestro>)
  set_tests_properties(${script_name} PROPERTIES LABELS ${label}
    ENVIRONMENT "TZ=UTC;GIO_USE_VFS=local;LC_ALL=C.UTF-8;KESTRO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endforeach()

# The package is made from a release build; a sanitizer build's program is
# no package.
if(KESTRO_SANITIZE)
  set_tests_properties(packaging.test.sh PROPERTIES DISABLED TRUE)
endif()

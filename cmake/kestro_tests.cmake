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

# A test file's value in `table` (a label, a module): its own entry, else its folder's,
# else `fallback`.
function(kestro_test_entry file table fallback out)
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

# The renderer's tests read its output with a real HTML5 parser.
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
add_library(kestro_test_support STATIC ${CMAKE_SOURCE_DIR}/tests/support/test_support.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/kestro_process.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/html_oracle.cpp)
target_link_libraries(kestro_test_support PUBLIC kestro_libs GTest::gtest PkgConfig::GUMBO)
target_include_directories(kestro_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(kestro_test_support PUBLIC
  KESTRO_BIN="$<TARGET_FILE:kestro>"
  KESTRO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

# The test programs share one precompiled header of the heavy headers (the
# test framework, JSON, fmt), made by a program of no tests compiled as they
# are: position-independent code (-fPIC), as the highlighter's Qt asks of
# the programs that link it, and a precompiled header is used only with the
# flags it was made with.
add_executable(kestro_test_pch ${CMAKE_SOURCE_DIR}/tests/support/test_support.cpp)
target_link_libraries(kestro_test_pch PRIVATE kestro_test_support GTest::gtest_main GTest::gmock)
target_compile_options(kestro_test_pch PRIVATE -fPIC)
target_precompile_headers(kestro_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>
  <nlohmann/json.hpp> <fmt/format.h> <filesystem> <string> <string_view> <vector>)

# One test program per folder: tests/<folder>/*_test.cpp make <folder>_tests.
# A folder named after a module of src/ links that module's library (and so
# the layers below it) and the on-demand modules its code can reach; any
# other folder (support, system) links the whole core. A folder whose tests
# also use a module above their own names it here (folder=module).
set(KESTRO_TEST_REACH
  base=platform       # text_test: the file writes beside the text helpers
  yaml=markdown       # the front matter as the markdown module reads it
  highlight=markdown) # blocks highlighted inside a rendered note
file(GLOB_RECURSE KESTRO_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
set(KESTRO_TEST_FOLDERS "")
foreach(test_source IN LISTS KESTRO_TEST_SOURCES)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/tests ${test_source})
  string(REGEX REPLACE "/.*" "" folder ${relative})
  list(APPEND KESTRO_TEST_FOLDERS ${folder})
  list(APPEND KESTRO_TEST_SOURCES_${folder} ${test_source})
endforeach()
list(REMOVE_DUPLICATES KESTRO_TEST_FOLDERS)

foreach(folder IN LISTS KESTRO_TEST_FOLDERS)
  set(test_name ${folder}_tests)
  kestro_test_entry(${CMAKE_SOURCE_DIR}/tests/${folder}/x KESTRO_GTEST_LABELS unit label)
  add_executable(${test_name} ${KESTRO_TEST_SOURCES_${folder}})
  target_compile_options(${test_name} PRIVATE -fPIC)
  target_precompile_headers(${test_name} REUSE_FROM kestro_test_pch)
  target_link_libraries(${test_name} PRIVATE kestro_test_support GTest::gtest_main GTest::gmock)
  kestro_test_entry(${CMAKE_SOURCE_DIR}/tests/${folder}/x KESTRO_TEST_REACH ${folder} reach)
  if(TARGET kestro_${reach})
    target_link_libraries(${test_name} PRIVATE kestro_${reach})
    kestro_link_modules(${test_name} UP_TO ${reach})
  else()
    target_link_libraries(${test_name} PRIVATE kestro_core)
    kestro_link_modules(${test_name})
  endif()
  add_dependencies(${test_name} kestro)
  # Every test process runs with its own temporary HOME, XDG folders and
  # configuration folder (see tests/isolated.sh), never the real ones.
  set_target_properties(${test_name} PROPERTIES
    CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/isolated.sh)
  gtest_discover_tests(${test_name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TZ=UTC;GIO_USE_VFS=local;LC_ALL=C.UTF-8" LABELS ${label})
endforeach()

# fetchStatus is tried against a local HTTP server.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(plugins_tests PRIVATE PkgConfig::HTTPLIB)

# The embedded table's test unpacks it as the window module does.
target_sources(context_tests PRIVATE ${CMAKE_SOURCE_DIR}/src/desktop/gtk/packed_asset.cpp)
pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
target_link_libraries(context_tests PRIVATE PkgConfig::BROTLIDEC)
# Where the window cuts a large answer for the page, and how it compresses
# it: text only, no GTK.
target_sources(desktop_tests PRIVATE ${CMAKE_SOURCE_DIR}/src/desktop/gtk/answer_pieces.cpp
  ${CMAKE_SOURCE_DIR}/src/desktop/gtk/answer_gzip.cpp)

file(GLOB_RECURSE KESTRO_SCRIPT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.test.sh)
# npm packages installed beside the tests may carry scripts of that name.
list(FILTER KESTRO_SCRIPT_TESTS EXCLUDE REGEX "/node_modules/")
foreach(script IN LISTS KESTRO_SCRIPT_TESTS)
  get_filename_component(script_name ${script} NAME)
  if(script_name MATCHES "_browser\\.test\\.sh$")
    set(label browser)
  else()
    kestro_test_entry(${script} KESTRO_SCRIPT_LABELS unit label)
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

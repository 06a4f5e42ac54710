# Driver of bench/search.bench.sh: index build, queries and graph_build in one process.
kestro_add_bench(search_driver ${CMAKE_SOURCE_DIR}/bench/search_driver.cpp)
target_link_libraries(search_driver PRIVATE kestro_core)
kestro_link_modules(search_driver)

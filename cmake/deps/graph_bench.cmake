# Driver of bench/graph.bench.sh: one graph command of the web mode, its
# answer on standard output.
kestro_add_bench(graph_driver ${CMAKE_SOURCE_DIR}/bench/graph_driver.cpp)
target_link_libraries(graph_driver PRIVATE kestro_core)
kestro_link_modules(graph_driver)

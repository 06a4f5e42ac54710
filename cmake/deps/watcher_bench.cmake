# Driver of bench/watcher.bench.sh: watcher start-up and event latency.
add_executable(watcher_bench ${CMAKE_SOURCE_DIR}/bench/watcher_bench.cpp)
target_link_libraries(watcher_bench PRIVATE kestro_core)

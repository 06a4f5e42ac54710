# Driver of bench/watcher.bench.sh: the desktop's vault watcher, its start-up
# and the time from an outside write to the window's event.
kestro_add_bench(watcher_bench ${CMAKE_SOURCE_DIR}/bench/watcher_bench.cpp)
target_link_libraries(watcher_bench PRIVATE kestro_core)

# Driver of bench/desktop.bench.sh: the desktop's dispatch entry on a generated vault.
kestro_add_bench(desktop_bench ${CMAKE_SOURCE_DIR}/bench/desktop_bench.cpp)
target_link_libraries(desktop_bench PRIVATE kestro_core)

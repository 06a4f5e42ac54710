# Driver of bench/writing.bench.sh: rename and save on a generated vault.
kestro_add_bench(writing_bench ${CMAKE_SOURCE_DIR}/bench/writing_bench.cpp)
target_link_libraries(writing_bench PRIVATE kestro_core)
kestro_link_modules(writing_bench)

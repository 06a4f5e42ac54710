# The driver of the rendering benchmark (bench/render.bench.sh).
kestro_add_bench(render_bench ${CMAKE_SOURCE_DIR}/bench/render_bench.cpp)
target_link_libraries(render_bench PRIVATE kestro_core)
kestro_link_modules(render_bench)

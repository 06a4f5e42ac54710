# cmark-gfm: CommonMark with the GitHub extensions (tables, strikethrough, task lists).
kestro_link_pkg(CMARK libcmark-gfm)
target_link_libraries(kestro_libs INTERFACE cmark-gfm-extensions)

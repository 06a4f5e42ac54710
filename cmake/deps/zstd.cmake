# zstd: the search index keeps each note body compressed.
kestro_link_pkg(ZSTD libzstd)

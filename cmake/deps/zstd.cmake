# Zstandard: the search index keeps each note's body compressed.
kestro_link_pkg(ZSTD libzstd)

# ICU: full Unicode lower-casing (root locale) and character properties.
kestro_link_pkg(ICU icu-uc)

// The one scalar schema of the front matter, YAML 1.2 core: how a plain
// scalar is typed when read, and so which texts must be quoted when written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "yaml/yaml_value.hpp"

namespace kestro {

// The value a plain (unquoted, untagged) scalar stands for: null, a
// boolean, an integer, a float or else the text itself.
YamlValue resolve_plain_scalar(std::string_view text);

// True when the text, written plain, reads back as that same text.
bool plain_scalar_is_text(std::string_view text);

// The texts a plain null stands for: "", "~", "null", "Null", "NULL".
bool is_plain_null(std::string_view text);

// Number texts that read back as the same value and kind: a float always
// carries a '.', an exponent or one of ".inf", "-.inf", ".nan".
std::string format_yaml_int(std::int64_t value);
std::string format_yaml_float(double value);

}  // namespace kestro

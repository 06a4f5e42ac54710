// Full Unicode case mapping and character classes, independent of the
// process locale.
#pragma once

#include <string>
#include <string_view>

namespace kestro {

// Full Unicode lower-casing with the root locale: the Turkish, Azeri and
// Lithuanian rules for I and İ never apply. The result may differ in length
// from the input, so its byte offsets say nothing about the input's.
// Invalid UTF-8 is replaced by U+FFFD first.
std::string unicode_lower(std::string_view text);

// Unicode's Alphabetic property (letters, and marks such as the vowel signs
// of Indic scripts).
bool is_unicode_alphabetic(char32_t cp);
// General Category N: decimal digits, letter numbers and other numbers.
bool is_unicode_numeric(char32_t cp);
inline bool is_unicode_alphanumeric(char32_t cp) {
  return is_unicode_alphabetic(cp) || is_unicode_numeric(cp);
}

}  // namespace kestro

// Raw HTML inside notes: the tag names that may pass, and the cleaning of the
// raw HTML that is kept. Tags and attributes are found the way a browser's
// tokenizer finds them (quoted values may hold ">" and white space, a quoted
// value may be followed directly by the next attribute, "/" separates
// attributes), so no event handler can hide from the cleaner behind an
// unusual spelling.
#pragma once

#include <string>
#include <string_view>

namespace kestro {

// The 15 tag names raw HTML may use; ASCII letter case is ignored.
bool is_allowed_tag_name(std::string_view name);

// Cleans raw HTML whose first tag was accepted:
// - a tag ("<" and a letter, or "</" and a letter, up to the ">" that ends it
//   outside quoted values) whose name is not allowed is written as escaped
//   text, and so is a tag that never ends;
// - from allowed tags every attribute whose name begins with "on" (any case)
//   is removed, and a script-capable address in an address attribute
//   (`href`, `src`, `xlink:href`, `action`, `formaction`, `poster`,
//   `background`, `data`, `cite` and the like) becomes "#"; the other
//   attributes are copied byte for byte;
// - any other "<" is written as "&lt;", so no comment or declaration can open;
// - all other text is copied unchanged.
std::string clean_raw_html(std::string_view html);

// Decodes the character references of an attribute value as a browser would
// for judging an address: numeric ones (decimal and hex, ";" optional) and the
// named ones that can spell a scheme ("&colon;", "&Tab;", "&NewLine;", ...).
// Sets `unknown_named` when a named reference it does not know remains.
std::string decode_attribute_value(std::string_view value, bool* unknown_named = nullptr);

}  // namespace kestro

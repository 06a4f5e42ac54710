#include "markdown/html_attributes.hpp"

#include <array>
#include <optional>
#include <vector>

#include "base/html_escape.hpp"
#include "base/text.hpp"
#include "markdown/markdown_render.hpp"
#include "markdown/url_safety.hpp"

namespace kestro {

namespace {

constexpr std::array<std::string_view, 15> kAllowedTags = {
    "b",   "i",   "s",    "u",    "br",   "em",    "sub",   "sup",
    "del", "ins", "code", "mark", "span", "small", "strong"};

// Every attribute some element loads or follows as an address. None of them
// does anything on the allowed tags; a script address in any of them is
// still replaced, so no reading of the output finds one.
constexpr std::array<std::string_view, 18> kUrlAttributes = {
    "href",       "src",    "xlink:href", "action",   "formaction", "poster",
    "background", "data",   "cite",       "codebase", "srcset",     "ping",
    "longdesc",   "lowsrc", "dynsrc",     "usemap",   "manifest",   "icon"};

// White space as the HTML tokenizer knows it (carriage returns become line
// feeds before tokenizing).
bool is_html_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool is_ascii_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One attribute, as byte offsets into the cleaned text.
struct Attribute {
  std::size_t begin = 0;                             // first byte of the name
  std::size_t name_end = 0;                          // just after the name
  std::size_t value_token = std::string_view::npos;  // first byte of the value, quote included
  std::size_t value_begin = 0;                       // the value without its quotes
  std::size_t value_end = 0;
  std::size_t end = 0;  // just after the attribute (after the closing quote)
};

struct Tag {
  std::string name;  // lower-cased
  std::vector<Attribute> attributes;
  std::size_t end = 0;  // just after the closing ">"
};

std::size_t skip_space(std::string_view s, std::size_t p) {
  while (p < s.size() && is_html_space(s[p])) ++p;
  return p;
}

// Reads an attribute value starting at `p` (after "=" and white space).
// Returns false when a quoted value never closes.
bool read_value(std::string_view s, std::size_t p, Attribute& a) {
  a.value_token = p;
  if (s[p] == '"' || s[p] == '\'') {
    const std::size_t close = s.find(s[p], p + 1);
    if (close == std::string_view::npos) return false;
    a.value_begin = p + 1;
    a.value_end = close;
    a.end = close + 1;
    return true;
  }
  std::size_t q = p;
  while (q < s.size() && !is_html_space(s[q]) && s[q] != '>') ++q;
  a.value_begin = p;
  a.value_end = q;
  a.end = q;
  return true;
}

// Tokenizes the tag whose "<" is at `start` (a letter or "/" and a letter
// follows). Returns nothing when the tag does not end before the text does.
std::optional<Tag> read_tag(std::string_view s, std::size_t start) {
  Tag tag;
  std::size_t p = start + 1;
  if (s[p] == '/') ++p;
  const std::size_t name_begin = p;
  while (p < s.size() && !is_html_space(s[p]) && s[p] != '/' && s[p] != '>') ++p;
  tag.name = ascii_lowercase(s.substr(name_begin, p - name_begin));
  for (;;) {
    p = skip_space(s, p);
    if (p >= s.size()) return std::nullopt;
    if (s[p] == '>') {
      tag.end = p + 1;
      return tag;
    }
    if (s[p] == '/') {
      ++p;
      continue;
    }
    Attribute a;
    a.begin = p++;  // the first character belongs to the name, even "="
    while (p < s.size() && !is_html_space(s[p]) && s[p] != '/' && s[p] != '>' && s[p] != '=') ++p;
    a.name_end = p;
    a.end = p;
    std::size_t q = skip_space(s, p);
    if (q < s.size() && s[q] == '=') {
      q = skip_space(s, q + 1);
      if (q >= s.size()) return std::nullopt;
      if (s[q] != '>') {
        if (!read_value(s, q, a)) return std::nullopt;
        p = a.end;
      } else {
        a.end = q;  // "name=" right before ">": an empty value
        p = q;
      }
    }
    tag.attributes.push_back(a);
  }
}

std::string attribute_name(std::string_view s, const Attribute& a) {
  return ascii_lowercase(s.substr(a.begin, a.name_end - a.begin));
}

bool is_event_handler(std::string_view name) {
  return starts_with(name, "on");
}

bool is_url_attribute(std::string_view name) {
  for (std::string_view url_name : kUrlAttributes)
    if (name == url_name) return true;
  return false;
}

bool is_unsafe_address(std::string_view value) {
  bool unknown_named = false;
  const std::string decoded = decode_attribute_value(value, &unknown_named);
  // A reference we cannot decode might spell part of the scheme: refuse it
  // unless the scheme ended before it.
  if (unknown_named) {
    const std::size_t colon = decoded.find(':');
    const std::size_t amp = decoded.find('&');
    if (amp < colon) return true;
  }
  return is_script_capable_url(decoded);
}

// Writes an allowed tag: its source with event handlers removed and unsafe
// addresses replaced.
void write_clean_tag(std::string_view s, std::size_t start, const Tag& tag, std::string& out) {
  std::size_t cursor = start;
  for (const Attribute& a : tag.attributes) {
    const std::string name = attribute_name(s, a);
    if (is_event_handler(name)) {
      std::size_t piece_end = a.begin;
      std::size_t next = a.end;
      const bool space_before = a.begin > cursor && is_html_space(s[a.begin - 1]);
      if (space_before && next < s.size() && is_html_space(s[next])) {
        next = skip_space(s, next);  // keep one run of spaces, not two
      } else if (space_before && next < s.size() && s[next] == '>') {
        while (piece_end > cursor && is_html_space(s[piece_end - 1])) --piece_end;
      }
      out.append(s, cursor, piece_end - cursor);
      cursor = next;
    } else if (is_url_attribute(name) && a.value_token != std::string_view::npos &&
               is_unsafe_address(s.substr(a.value_begin, a.value_end - a.value_begin))) {
      out.append(s, cursor, a.value_token - cursor);
      out += '"';
      out += kNeutralUrl;
      out += '"';
      cursor = a.end;
    }
  }
  out.append(s, cursor, tag.end - cursor);
}

struct NamedReference {
  std::string_view name;
  char32_t cp;
};

// The named references that can spell or hide the scheme of an address.
constexpr std::array<NamedReference, 16> kNamedReferences = {{
    {"amp", '&'},
    {"lt", '<'},
    {"gt", '>'},
    {"quot", '"'},
    {"apos", '\''},
    {"colon", ':'},
    {"Tab", '\t'},
    {"NewLine", '\n'},
    {"sol", '/'},
    {"lpar", '('},
    {"rpar", ')'},
    {"period", '.'},
    {"comma", ','},
    {"semi", ';'},
    {"nbsp", 0xA0},
    {"num", '#'},
}};

bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_hex_digit(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  return ascii_lower(c) - 'a' + 10;
}

// Decodes "&#...;" at `p` (pointing at "&"); returns the length consumed, or 0.
std::size_t decode_numeric(std::string_view s, std::size_t p, std::string& out) {
  std::size_t q = p + 2;
  const bool hex = q < s.size() && (s[q] == 'x' || s[q] == 'X');
  if (hex) ++q;
  const std::size_t digits = q;
  char32_t cp = 0;
  while (q < s.size() && (hex ? is_hex_digit(s[q]) : is_ascii_digit(s[q]))) {
    cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(hex ? hex_value(s[q]) : s[q] - '0');
    if (cp > 0x10FFFF) cp = 0x110000;  // keeps it out of range without overflow
    ++q;
  }
  if (q == digits) return 0;
  if (q < s.size() && s[q] == ';') ++q;
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  append_utf8(out, cp);
  return q - p;
}

std::size_t decode_named(std::string_view s, std::size_t p, std::string& out, bool& unknown) {
  std::size_t q = p + 1;
  while (q < s.size() && (is_ascii_alpha(s[q]) || is_ascii_digit(s[q]))) ++q;
  if (q == p + 1 || q >= s.size() || s[q] != ';') return 0;
  const std::string_view name = s.substr(p + 1, q - p - 1);
  for (const NamedReference& ref : kNamedReferences) {
    if (ref.name == name) {
      append_utf8(out, ref.cp);
      return q + 1 - p;
    }
  }
  unknown = true;
  return 0;
}

}  // namespace

bool is_allowed_tag_name(std::string_view name) {
  for (std::string_view allowed : kAllowedTags)
    if (ascii_iequals(name, allowed)) return true;
  return false;
}

std::string decode_attribute_value(std::string_view value, bool* unknown_named) {
  std::string out;
  out.reserve(value.size());
  bool unknown = false;
  std::size_t p = 0;
  while (p < value.size()) {
    if (value[p] == '&') {
      const std::size_t used = p + 1 < value.size() && value[p + 1] == '#'
                                   ? decode_numeric(value, p, out)
                                   : decode_named(value, p, out, unknown);
      if (used > 0) {
        p += used;
        continue;
      }
    }
    out += value[p++];
  }
  if (unknown_named != nullptr) *unknown_named = unknown;
  return out;
}

std::string clean_raw_html(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t p = 0;
  while (p < s.size()) {
    const std::size_t lt = s.find('<', p);
    if (lt == std::string_view::npos) {
      out.append(s, p);
      break;
    }
    out.append(s, p, lt - p);
    const std::size_t name_at = lt + 1 < s.size() && s[lt + 1] == '/' ? lt + 2 : lt + 1;
    if (name_at >= s.size() || !is_ascii_alpha(s[name_at])) {
      out += "&lt;";
      p = lt + 1;
      continue;
    }
    const std::optional<Tag> tag = read_tag(s, lt);
    if (!tag) {
      out += html_escape(s.substr(lt));
      break;
    }
    if (is_allowed_tag_name(tag->name)) {
      write_clean_tag(s, lt, *tag, out);
    } else {
      out += html_escape(s.substr(lt, tag->end - lt));
    }
    p = tag->end;
  }
  return out;
}

}  // namespace kestro

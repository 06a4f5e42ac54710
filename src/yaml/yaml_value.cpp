/*
 * Builds YAML values and compares them, directly or through an identity text. Each factory starts
 * from a default value and sets just the fields its kind uses. The rest keep their defaults, which
 * matters because both comparisons look at every field, whatever the kind. A field added to the
 * type must therefore go into both, or the two would disagree.
 */
#include "yaml/yaml_value.hpp"

#include <bit>
#include <cmath>

namespace kestro {

// The kind counts, so integer 1 and float 1.0 differ. Items and entries compare in order, so two
// mappings with the same pairs in another order are unequal.
bool operator==(const YamlValue& a, const YamlValue& b) {
  return a.kind == b.kind && a.boolean == b.boolean && a.integer == b.integer && a.text == b.text &&
         a.items == b.items && a.entries == b.entries &&
         (a.real == b.real || (std::isnan(a.real) && std::isnan(b.real)));
}

YamlValue::YamlValue() = default;
YamlValue::YamlValue(const YamlValue&) = default;
YamlValue::YamlValue(YamlValue&&) noexcept = default;
YamlValue& YamlValue::operator=(const YamlValue&) = default;
YamlValue& YamlValue::operator=(YamlValue&&) noexcept = default;
YamlValue::~YamlValue() = default;

YamlValue YamlValue::null() {
  return YamlValue();
}

YamlValue YamlValue::string(std::string text) {
  YamlValue v;
  v.kind = Kind::String;
  v.text = std::move(text);
  return v;
}

YamlValue YamlValue::boolean_value(bool value) {
  YamlValue v;
  v.kind = Kind::Bool;
  v.boolean = value;
  return v;
}

YamlValue YamlValue::int_value(std::int64_t value) {
  YamlValue v;
  v.kind = Kind::Int;
  v.integer = value;
  return v;
}

YamlValue YamlValue::float_value(double value) {
  YamlValue v;
  v.kind = Kind::Float;
  v.real = value;
  return v;
}

YamlValue YamlValue::sequence(std::vector<YamlValue> items) {
  YamlValue v;
  v.kind = Kind::Sequence;
  v.items = std::move(items);
  return v;
}

YamlValue YamlValue::mapping(std::vector<std::pair<YamlValue, YamlValue>> entries) {
  YamlValue v;
  v.kind = Kind::Mapping;
  v.entries = std::move(entries);
  return v;
}

// The tag shares the text field with strings; the kind tells the two apart.
YamlValue YamlValue::tagged(std::string tag, YamlValue value) {
  YamlValue v;
  v.kind = Kind::Tagged;
  v.text = std::move(tag);
  v.items.push_back(std::move(value));
  return v;
}

namespace {

// The length goes first ("ab" becomes "2:ab"), so brackets or digits inside a text cannot pass for
// structure.
void append_sized(std::string& out, std::string_view text) {
  out += std::to_string(text.size());
  out += ':';
  out += text;
}

// A null gives "0f0,0,0:[0:{0:" and the integer 7 gives "2f7,0,0:[0:{0:".
void append_identity(std::string& out, const YamlValue& v) {
  out += static_cast<char>('0' + static_cast<int>(v.kind));
  // Every field takes part, as in ==, so values built by hand compare alike.
  out += v.boolean ? 't' : 'f';
  out += std::to_string(v.integer);
  out += ',';
  // Every NaN gets one spelling and so do both zeros, to match ==. Other numbers use their exact
  // bits, so no rounding can merge two of them.
  if (std::isnan(v.real))
    out += "nan";
  else if (v.real == 0)
    out += '0';
  else
    out += std::to_string(std::bit_cast<std::uint64_t>(v.real));
  out += ',';
  append_sized(out, v.text);
  // The counts mark where nested items end, which keeps differently nested values apart.
  out += '[' + std::to_string(v.items.size()) + ':';
  for (const YamlValue& item : v.items) append_identity(out, item);
  out += '{' + std::to_string(v.entries.size()) + ':';
  for (const auto& [key, value] : v.entries) {
    append_identity(out, key);
    append_identity(out, value);
  }
}

}  // namespace

std::string yaml_value_identity(const YamlValue& value) {
  std::string out;
  append_identity(out, value);
  return out;
}

}  // namespace kestro

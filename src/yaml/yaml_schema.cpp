/*
 * Types an unquoted scalar by trying one form after another: the null words, the booleans,
 * integers in base 10, 8 and 16, floats, the infinities and NaN, and last plain text. The order
 * matters, because a text of digits alone also passes the float check. The test for text that may
 * stay unquoted runs the same resolution, so reading and quoting cannot drift apart. The
 * formatting functions are the way back, and their texts resolve to the kind they came from.
 */
#include "yaml/yaml_schema.hpp"

#include <locale.h>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kestro {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_octal(char c) {
  return c >= '0' && c <= '7';
}
bool is_hex(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Empty text fails, so a lone "+" or "-" is no integer once its sign is gone; it fails as a float
// too and stays text.
template <class Pred>
bool all_of(std::string_view text, Pred pred) {
  if (text.empty()) return false;
  for (char c : text)
    if (!pred(c)) return false;
  return true;
}

std::string_view without_sign(std::string_view text) {
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  return text;
}

// [-+]? ( \. [0-9]+ | [0-9]+ ( \. [0-9]* )? ) ( [eE] [-+]? [0-9]+ )?
bool is_float_text(std::string_view text) {
  std::string_view s = without_sign(text);
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    return i - start;
  };
  // A leading dot needs a digit after it, but a dot after digits may end the number: ".5" and "1."
  // pass, "." and "1e" do not.
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (digits() == 0) return false;
  } else {
    if (digits() == 0) return false;
    if (i < s.size() && s[i] == '.') {
      ++i;
      digits();
    }
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (digits() == 0) return false;
  }
  return i == s.size();
}

// strtod in the C locale, whatever locale the process has chosen.
double parse_c_double(const std::string& text) {
  // Created on the first call and kept for the life of the process. With plain strtod, a locale
  // with a decimal comma would stop "1.5" at the dot.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtod_l(text.c_str(), nullptr, c_locale);
}

// An integer beyond the 64-bit range reads as the nearest float.
YamlValue integer_in_base(std::string_view digits, int base, bool negative) {
  std::uint64_t magnitude = 0;
  const auto [end, ec] =
      std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
  (void)end;
  constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The negative range reaches one further: 9223372036854775808 is an integer with a minus sign
  // and a float without one. Negating in unsigned arithmetic avoids signed overflow at that limit.
  if (ec == std::errc{} && magnitude <= max + (negative ? 1 : 0)) {
    const auto value =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return YamlValue::int_value(value);
  }
  if (base == 10)
    return YamlValue::float_value(
        parse_c_double(negative ? "-" + std::string(digits) : std::string(digits)));
  double real = 0;
  for (char c : digits) {
    // The digits were checked by the caller, so a non-digit is a hex letter; setting bit 0x20
    // lowers its case, and 'F' gives 15.
    const int d = is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
    real = real * base + d;
  }
  return YamlValue::float_value(negative ? -real : real);
}

}  // namespace

bool is_plain_null(std::string_view text) {
  return text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL";
}

YamlValue resolve_plain_scalar(std::string_view text) {
  if (is_plain_null(text)) return YamlValue::null();
  if (text == "true" || text == "True" || text == "TRUE") return YamlValue::boolean_value(true);
  if (text == "false" || text == "False" || text == "FALSE") return YamlValue::boolean_value(false);

  const std::string_view unsigned_part = without_sign(text);
  // Empty text has already returned as null, so text[0] exists. A leading zero keeps base 10 here
  // ("012" is 12), while "0o14" below is octal and also 12.
  if (all_of(unsigned_part, is_digit)) return integer_in_base(unsigned_part, 10, text[0] == '-');
  if (text.size() > 2 && text[0] == '0' && text[1] == 'o' && all_of(text.substr(2), is_octal))
    return integer_in_base(text.substr(2), 8, false);
  if (text.size() > 2 && text[0] == '0' && text[1] == 'x' && all_of(text.substr(2), is_hex))
    return integer_in_base(text.substr(2), 16, false);

  if (is_float_text(text)) return YamlValue::float_value(parse_c_double(std::string(text)));
  // The infinities take either sign, but the NaN words below are matched whole, so "-.nan" stays
  // text.
  if (unsigned_part == ".inf" || unsigned_part == ".Inf" || unsigned_part == ".INF") {
    const double inf = std::numeric_limits<double>::infinity();
    return YamlValue::float_value(text[0] == '-' ? -inf : inf);
  }
  if (text == ".nan" || text == ".NaN" || text == ".NAN")
    return YamlValue::float_value(std::numeric_limits<double>::quiet_NaN());
  return YamlValue::string(std::string(text));
}

bool plain_scalar_is_text(std::string_view text) {
  return resolve_plain_scalar(text).kind == YamlValue::Kind::String;
}

std::string format_yaml_int(std::int64_t value) {
  return std::to_string(value);
}

std::string format_yaml_float(double value) {
  if (std::isnan(value)) return ".nan";
  if (std::isinf(value)) return value < 0 ? "-.inf" : ".inf";
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, ec == std::errc{} ? end : buf);
  // The shortest form of 3.0 is "3", which would read back as an integer, so it becomes "3.0";
  // "1e+20" already shows its kind.
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

}  // namespace kestro

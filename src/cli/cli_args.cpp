/*
 * Sorts a command's words into flag values, switches and positionals, pads text for tables and
 * parses bounded decimal numbers. The lookups each scan the same list and share no state. Only
 * positional_args skips the word after a value flag; flag_value can match a word that is itself
 * another flag's value.
 */
#include "cli/cli_args.hpp"

#include <algorithm>
#include <array>

#include "base/text.hpp"

namespace kestro {

namespace {

constexpr std::array<std::string_view, 7> kValueFlags = {
    "--note", "--port", "--bind", "--token", "--category", "--workspace", "--content-file"};

std::size_t code_point_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) decode_utf8(text, pos);
  return count;
}

}  // namespace

bool is_value_flag(std::string_view word) {
  return std::find(kValueFlags.begin(), kValueFlags.end(), word) != kValueFlags.end();
}

std::optional<std::string> flag_value(const CliArgs& args, std::string_view flag) {
  const auto it = std::find(args.begin(), args.end(), flag);
  if (it == args.end() || std::next(it) == args.end()) return std::nullopt;
  return *std::next(it);
}

bool has_flag(const CliArgs& args, std::string_view flag) {
  return std::find(args.begin(), args.end(), flag) != args.end();
}

// For {"a", "--note", "b", "--json", "c"} this gives {"a", "c"}: --note takes "b" with it, --json
// is dropped alone. A word with a single dash, such as "-x", counts as positional.
std::vector<std::string> positional_args(const CliArgs& args) {
  std::vector<std::string> positionals;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (is_value_flag(args[i])) {
      ++i;  // its value goes with it
    } else if (!starts_with(args[i], "--")) {
      positionals.push_back(args[i]);
    }
  }
  return positionals;
}

std::string pad_right(std::string_view text, std::size_t width) {
  std::string out(text);
  const std::size_t count = code_point_count(text);
  if (count < width) out.append(width - count, ' ');
  return out;
}

std::string pad_left(std::string_view text, std::size_t width) {
  const std::size_t count = code_point_count(text);
  std::string out(count < width ? width - count : 0, ' ');
  out.append(text);
  return out;
}

}  // namespace kestro

namespace kestro {

std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text, std::uint64_t max) {
  if (starts_with(text, "+")) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so for a max of at least 9 the value cannot pass it. With max
    // 65535, "65536" arrives here with value 6553 and digit 6; (65535 - 6) / 10 is 6552, so it is
    // refused.
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace kestro

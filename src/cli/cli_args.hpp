// The command line's argument model, shared by every command word: value
// flags that take the next word, switches, and the positional words left.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestro {

using CliArgs = std::vector<std::string>;

// Flags that take the next word as their value, whatever that word is. The
// set is the same for every command.
bool is_value_flag(std::string_view word);

// The word after the first occurrence of `flag`; nothing when the flag is
// absent or is the last word. Later occurrences are never consulted.
std::optional<std::string> flag_value(const CliArgs& args, std::string_view flag);
// Whether any word equals `flag` exactly (also a word swallowed as a value).
bool has_flag(const CliArgs& args, std::string_view flag);
// The words that are neither a flag nor the value after a value flag.
std::vector<std::string> positional_args(const CliArgs& args);

// `text` padded with spaces to at least `width` code points; never cut.
std::string pad_right(std::string_view text, std::size_t width);
// `text` preceded by spaces to at least `width` code points.
std::string pad_left(std::string_view text, std::size_t width);

}  // namespace kestro

namespace kestro {

// A decimal number with an optional leading '+', at most `max`; nothing for
// any other text (a sign '-', spaces, an empty text, a larger number).
std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text, std::uint64_t max);

}  // namespace kestro

// Small text helpers shared by every module: error texts, UTF-8, white space,
// ASCII case, byte order and local time.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kestro {

// "{message} (os error {code})", the form every failed file operation reports.
std::string os_error_text(int errnum);
std::string os_error_text(const std::error_code& ec);
// The same for the current errno.
std::string last_os_error();

bool is_valid_utf8(std::string_view text);
// Where the first sequence that is not UTF-8 starts; the size when none.
std::size_t valid_utf8_prefix(std::string_view text);
// Replaces every invalid UTF-8 sequence by U+FFFD (one per maximal invalid
// subpart, as the Unicode standard recommends).
std::string lossy_utf8(std::string_view text);
std::string path_to_text(const std::filesystem::path& path);

// Unicode White_Space at either end of a UTF-8 text.
bool is_unicode_space(char32_t cp);
std::string_view trim_unicode_space(std::string_view text);
std::string_view trim_unicode_space_end(std::string_view text);
std::string_view trim_unicode_space_start(std::string_view text);
// Decodes one code point at `pos` (advancing it); invalid bytes give U+FFFD
// and advance by one.
char32_t decode_utf8(std::string_view text, std::size_t& pos);
void append_utf8(std::string& out, char32_t cp);

char ascii_lower(char c);
std::string ascii_lowercase(std::string_view text);
// The same into `out`, whose storage is reused from call to call.
void ascii_lowercase_into(std::string& out, std::string_view text);
bool ascii_iequals(std::string_view a, std::string_view b);
bool starts_with(std::string_view text, std::string_view prefix);
bool ends_with(std::string_view text, std::string_view suffix);
std::vector<std::string_view> split(std::string_view text, char sep);
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

// Byte order: unsigned bytes, a prefix before any longer text.
inline bool byte_less(std::string_view a, std::string_view b) {
  return a.compare(b) < 0;
}

// strftime in local time; "%3f" stands for the milliseconds.
std::string format_local_time(std::string_view format, std::int64_t unix_ms);
std::string format_local_time_now(std::string_view format);
std::int64_t now_unix_ms();

// Home folder: HOME when set and not empty, else the user database entry.
std::optional<std::filesystem::path> home_dir();

}  // namespace kestro

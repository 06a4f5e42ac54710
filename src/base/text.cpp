/*
 * Turns system errors, raw bytes, clock times and the user's home folder into strings, views, code
 * points and paths the rest of the program can use. One strict decoder, utf8_sequence, decides
 * what counts as valid UTF-8: checking, repairing and decoding go through it, and trimming reaches
 * it by way of decode_utf8. ASCII text is tested and lowered several bytes at a time, with single
 * bytes for what is left over. Trimming and splitting return views into the caller's text, which
 * must outlive them.
 */
#include "base/text.hpp"

#include <pwd.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include <fmt/format.h>

namespace kestro {

std::string os_error_text(int errnum) {
  char buf[256];
  // GNU strerror_r returns the text, which may or may not live in buf.
  const char* text = strerror_r(errnum, buf, sizeof buf);
  // The text may point into buf, so it is copied into the result before buf goes out of scope.
  return fmt::format("{} (os error {})", text, errnum);
}

std::string os_error_text(const std::error_code& ec) {
  // In these two categories the value is an errno number, which strerror_r can name; other
  // categories number their errors in their own way, so only their message is used.
  if (ec.category() == std::system_category() || ec.category() == std::generic_category())
    return os_error_text(ec.value());
  return ec.message();
}

std::string last_os_error() {
  // Reads errno as it stands, so call this before anything else that may overwrite it.
  return os_error_text(errno);
}

namespace {

// Length of the valid sequence starting at text[pos], or 0 when invalid.
// Also reports how many bytes form the maximal invalid subpart.
std::size_t utf8_sequence(std::string_view text, std::size_t pos, char32_t* cp,
                          std::size_t* bad_len) {
  const auto b0 = static_cast<unsigned char>(text[pos]);
  *bad_len = 1;
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  std::size_t need;
  char32_t value;
  unsigned char lo = 0x80, hi = 0xBF;
  // The lead byte fixes how many continuation bytes must follow and supplies the top bits. C0 and
  // C1 are left out because they could only begin overlong forms of ASCII. E2 82 AC, for example,
  // needs two more bytes, and value goes from 0x2 to 0x82 to 0x20AC.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    value = b0 & 0x0F;
    // Some leads narrow the range of the second byte: E0 and F0 raise its floor to refuse overlong
    // forms, ED lowers its ceiling to refuse surrogates, and F4 lowers it to stop at U+10FFFF.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    value = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i <= need; ++i) {
    if (pos + i >= text.size()) return 0;
    const auto b = static_cast<unsigned char>(text[pos + i]);
    if (b < lo || b > hi) return 0;
    // Only the first continuation byte has a special range. The invalid length grows with each
    // accepted byte, so E2 82 41 fails at 41 with a length of 2, and 41 is left to be read afresh.
    lo = 0x80;
    hi = 0xBF;
    value = (value << 6) | (b & 0x3F);
    *bad_len = i + 1;
  }
  *cp = value;
  return need + 1;
}

}  // namespace

namespace {

// Whether the 16 bytes at `p` are all ASCII.
bool ascii_block(const char* p) {
  std::uint64_t a;
  std::uint64_t b;
  // memcpy reads the words whatever the alignment of p; a byte outside ASCII leaves its top bit
  // set in the OR.
  std::memcpy(&a, p, 8);
  std::memcpy(&b, p + 8, 8);
  return ((a | b) & 0x8080808080808080ULL) == 0;
}

// Whether the 64 bytes at `p` are all ASCII: one test for eight words,
// written out so that no loop is left to run.
bool ascii_run(const char* p) {
  std::uint64_t w[8];
  std::memcpy(w, p, sizeof w);
  const std::uint64_t any = (w[0] | w[1]) | (w[2] | w[3]) | (w[4] | w[5]) | (w[6] | w[7]);
  return (any & 0x8080808080808080ULL) == 0;
}

}  // namespace

std::size_t valid_utf8_prefix(std::string_view text) {
  std::size_t pos = 0;
  // Each turn starts at a sequence boundary, so skipping a block of pure ASCII cannot cut a
  // multi-byte sequence in two.
  while (pos < text.size()) {
    // Fast paths over ASCII: runs of blocks, whole blocks, then single bytes.
    if (text.size() - pos >= 64 && ascii_run(text.data() + pos)) {
      pos += 64;
      continue;
    }
    if (text.size() - pos >= 16 && ascii_block(text.data() + pos)) {
      pos += 16;
      continue;
    }
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    char32_t cp;
    std::size_t bad;
    const std::size_t len = utf8_sequence(text, pos, &cp, &bad);
    if (len == 0) return pos;
    pos += len;
  }
  return pos;
}

bool is_valid_utf8(std::string_view text) {
  return valid_utf8_prefix(text) == text.size();
}

std::string lossy_utf8(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp;
    std::size_t bad;
    const std::size_t len = utf8_sequence(text, pos, &cp, &bad);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      // bad is at least 1, so the loop moves on even when the lead byte itself is invalid.
      pos += bad;
    } else {
      out.append(text.substr(pos, len));
      pos += len;
    }
  }
  return out;
}

std::string path_to_text(const std::filesystem::path& path) {
  return lossy_utf8(path.native());
}

// pos must be below text.size(), as the byte there is read unchecked. Since a bad sequence
// advances one byte only, E2 82 41 gives U+FFFD twice and then 'A', where lossy_utf8 writes U+FFFD
// once.
char32_t decode_utf8(std::string_view text, std::size_t& pos) {
  char32_t cp;
  std::size_t bad;
  const std::size_t len = utf8_sequence(text, pos, &cp, &bad);
  if (len == 0) {
    pos += 1;
    return 0xFFFD;
  }
  pos += len;
  return cp;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC becomes E2 82 AC: the top four bits go into the lead byte and six into each
    // continuation byte.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool is_unicode_space(char32_t cp) {
  switch (cp) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

std::string_view trim_unicode_space_start(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    if (!is_unicode_space(decode_utf8(text, next))) break;
    pos = next;
  }
  return text.substr(pos);
}

std::string_view trim_unicode_space_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    // Step back to the start of the last code point.
    std::size_t start = end - 1;
    // Steps over three continuation bytes at most, as a sequence has no more than four bytes. For
    // 61 C2 A0, start goes from 2 to 1, decoding ends at 3, which equals end, and U+00A0 is cut
    // off.
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
      --start;
    std::size_t probe = start;
    const char32_t cp = decode_utf8(text, probe);
    if (probe != end) {  // not one whole code point: an invalid byte, not space
      break;
    }
    if (!is_unicode_space(cp)) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim_unicode_space(std::string_view text) {
  return trim_unicode_space_end(trim_unicode_space_start(text));
}

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

namespace {

// A..Z to a..z in eight bytes at once; every other byte, UTF-8 ones
// included, stays as it is.
std::uint64_t ascii_lower_word(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  const std::uint64_t low7 = word & ~kHigh;
  // The sums set a byte's top bit when its low seven bits reach 'A' or pass 'Z': 0x41 + 0x3F =
  // 0x80, while 0x5A + 0x25 = 0x7F stays clear. The largest sum is 0x7F + 0x3F = 0xBE, so nothing
  // carries into the next byte. Masking with ~word drops bytes outside ASCII.
  const std::uint64_t at_least_a = low7 + kOnes * (0x80 - 'A');
  const std::uint64_t above_z = low7 + kOnes * (0x7F - 'Z');
  const std::uint64_t upper = at_least_a & ~above_z & ~word & kHigh;
  // Shifting 0x80 right by two gives 0x20, the bit that separates 'A' from 'a'.
  return word | (upper >> 2);
}

}  // namespace

std::string ascii_lowercase(std::string_view text) {
  std::string out;
  ascii_lowercase_into(out, text);
  return out;
}

void ascii_lowercase_into(std::string& out, std::string_view text) {
  // One pass: each word is read from `text` and written lowered.
  out.resize(text.size());
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    word = ascii_lower_word(word);
    std::memcpy(out.data() + i, &word, 8);
  }
  // The zero to seven bytes left over: of 20 bytes, 16 go by words and 4 here.
  for (; i < text.size(); ++i) out[i] = ascii_lower(text[i]);
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  // substr stops at the end of the text, so a text shorter than the prefix simply compares
  // unequal.
  return text.substr(0, prefix.size()) == prefix;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  // The size test comes first because the subtraction would wrap round for a shorter text.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Empty parts are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  // An empty pattern is found at every position without moving start, so the loop below would
  // never end.
  if (from.empty()) return std::string(text);
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(from, start);
    if (at == std::string_view::npos) break;
    out.append(text.substr(start, at - start));
    out.append(to);
    // The search goes on after the match, so inserted text is not searched again: "aaa" with "aa"
    // replaced by "b" gives "ba".
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

std::int64_t now_unix_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string format_local_time(std::string_view format, std::int64_t unix_ms) {
  std::int64_t secs = unix_ms / 1000;
  std::int64_t millis = unix_ms % 1000;
  // Division rounds towards zero, so times before 1970 need a borrow: -1 ms becomes second -1 and
  // 999 ms.
  if (millis < 0) {
    millis += 1000;
    secs -= 1;
  }
  const std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return {};
  // Expand %3f ourselves; strftime knows no milliseconds.
  const std::string fmt_text =
      replace_all(format, "%3f", fmt::format("{:03}", static_cast<int>(millis)));
  char buf[256];
  // strftime returns 0 when the result does not fit in buf, and the text is then empty.
  const std::size_t n = std::strftime(buf, sizeof buf, fmt_text.c_str(), &tm);
  return std::string(buf, n);
}

std::string format_local_time_now(std::string_view format) {
  return format_local_time(format, now_unix_ms());
}

std::optional<std::filesystem::path> home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    return std::filesystem::path(home);
  struct passwd pw {};
  struct passwd* found = nullptr;
  std::vector<char> buf(16384);
  // The strings of pw lie in buf, so the path is built from them before buf is destroyed.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir != '\0')
    return std::filesystem::path(found->pw_dir);
  return std::nullopt;
}

}  // namespace kestro

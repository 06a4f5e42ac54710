/*
 * Searches haystacks for a byte string, exactly or with ASCII capitals in the haystack read as
 * lower case. The public functions pick a template argument and go straight to find_in or
 * count_in. find_in settles the simple cases, tests 16 start positions per step where SSE2 exists,
 * and leaves the last positions to a scalar loop; count_in calls it again and again, each time
 * from the end of the previous match.
 */
#include "base/byte_find.hpp"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestro {
namespace {

// Scalar search from `i`: memchr to each candidate first byte, then compare.
std::size_t find_scalar(const char* s, std::size_t n, std::string_view needle, std::size_t i) {
  // The needle must not be empty, or needle[0] and len - 1 break; find_in returns before this for
  // an empty one.
  const std::size_t len = needle.size();
  const char first = needle[0];
  while (i + len <= n) {
    // The length is the number of start positions left: with n = 10, len = 3 and i = 2 it is 6,
    // for starts 2 to 7.
    const void* hit = std::memchr(s + i, first, n - len + 1 - i);
    if (hit == nullptr) return kNotFound;
    i = static_cast<std::size_t>(static_cast<const char*>(hit) - s);
    if (std::memcmp(s + i + 1, needle.data() + 1, len - 1) == 0) return i;
    ++i;
  }
  return kNotFound;
}

inline char fold(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Whether the `len` bytes at `s`, folded, equal `needle`.
bool equal_folded(const char* s, const char* needle, std::size_t len) {
  for (std::size_t i = 0; i < len; ++i)
    if (fold(s[i]) != needle[i]) return false;
  return true;
}

std::size_t find_folded_scalar(const char* s, std::size_t n, std::string_view needle,
                               std::size_t i) {
  const std::size_t len = needle.size();
  const char first = needle[0];
  for (; i + len <= n; ++i)
    if (fold(s[i]) == first && equal_folded(s + i + 1, needle.data() + 1, len - 1)) return i;
  return kNotFound;
}

#if defined(__SSE2__)
// 16 bytes with 'A' to 'Z' turned into 'a' to 'z'; bytes from 0x80 on
// compare as negative and stay as they are.
inline __m128i fold16(__m128i x) {
  const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('A' - 1)),
                                      _mm_cmplt_epi8(x, _mm_set1_epi8('Z' + 1)));
  return _mm_or_si128(x, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
}
#endif

// The search of find_bytes and find_folded: candidates 16 bytes at a time
// by the needle's first and last bytes (folded first when kFold), then the
// full comparison.
template <bool kFold>
std::size_t find_in(std::string_view haystack, std::string_view needle, std::size_t from) {
  const std::size_t len = needle.size();
  if (from > haystack.size()) return kNotFound;
  if (len == 0) return from;
  const char* s = haystack.data() + from;
  const std::size_t n = haystack.size() - from;
  if (len > n) return kNotFound;
  // A folded single byte can't take this way, since memchr would miss its capital in the haystack.
  if (!kFold && len == 1) {
    const void* hit = std::memchr(s, needle[0], n);
    return hit == nullptr ? kNotFound
                          : from + static_cast<std::size_t>(static_cast<const char*>(hit) - s);
  }
  std::size_t i = 0;
#if defined(__SSE2__)
  const auto load = [](const char* at) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return kFold ? fold16(x) : x;
  };
  const __m128i first = _mm_set1_epi8(needle[0]);
  const __m128i last = _mm_set1_epi8(needle[len - 1]);
  // The load at the last byte reaches furthest, so it sets the bound. With n = 20 and len = 3 one
  // step runs (18 <= 20), and the scalar search goes on from i = 16.
  for (; i + len - 1 + 16 <= n; i += 16) {
    const __m128i a = load(s + i);
    const __m128i b = load(s + i + len - 1);
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
    // Bits are taken from the lowest up, so the leftmost match is the one returned.
    while (mask != 0) {
      const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
      const char* at = s + i + bit + 1;
      // The first and last bytes already match, leaving len - 2 in the middle. The test on len
      // comes first because len - 2 would wrap for a folded needle of one byte.
      if (len <= 2 || (kFold ? equal_folded(at, needle.data() + 1, len - 2)
                             : std::memcmp(at, needle.data() + 1, len - 2) == 0))
        return from + i + bit;
      mask &= mask - 1;
    }
  }
#endif
  const std::size_t found =
      kFold ? find_folded_scalar(s, n, needle, i) : find_scalar(s, n, needle, i);
  // Adding `from` to kNotFound would wrap into a plausible offset.
  return found == kNotFound ? kNotFound : from + found;
}

template <bool kFold>
std::uint32_t count_in(std::string_view haystack, std::string_view needle) {
  // An empty needle is found where the search starts, so the loop below would never advance.
  if (needle.empty()) return 0;
  std::uint32_t count = 0;
  std::size_t pos = find_in<kFold>(haystack, needle, 0);
  while (pos != kNotFound) {
    ++count;
    pos = find_in<kFold>(haystack, needle, pos + needle.size());
  }
  return count;
}

}  // namespace

std::size_t find_bytes(std::string_view haystack, std::string_view needle, std::size_t from) {
  return find_in<false>(haystack, needle, from);
}

std::uint32_t count_bytes(std::string_view haystack, std::string_view needle) {
  return count_in<false>(haystack, needle);
}

std::size_t find_folded(std::string_view haystack, std::string_view needle, std::size_t from) {
  return find_in<true>(haystack, needle, from);
}

std::uint32_t count_folded(std::string_view haystack, std::string_view needle) {
  return count_in<true>(haystack, needle);
}

}  // namespace kestro

// Fast substring search over bytes: the linear pass of a search query runs
// on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestro {

inline constexpr std::size_t kNotFound = std::string_view::npos;

// The offset of the first occurrence of `needle` in `haystack` that begins
// at or after `from`, or kNotFound. An empty needle is found at `from`.
// Candidates are found 16 bytes at a time by comparing the needle's first
// and last bytes; only those are compared in full.
std::size_t find_bytes(std::string_view haystack, std::string_view needle, std::size_t from = 0);

inline bool contains_bytes(std::string_view haystack, std::string_view needle) {
  return find_bytes(haystack, needle) != kNotFound;
}

// Non-overlapping occurrences, left to right ("aa" occurs twice in "aaaa");
// an empty needle counts 0. Counted modulo 2^32.
std::uint32_t count_bytes(std::string_view haystack, std::string_view needle);

// find_bytes and count_bytes over the haystack with its ASCII letters
// 'A' to 'Z' read as 'a' to 'z' (no copy is made): a needle lower-cased the
// same way is found where it occurs in the lower-cased haystack, at the
// same offsets.
std::size_t find_folded(std::string_view haystack, std::string_view needle, std::size_t from = 0);
inline bool contains_folded(std::string_view haystack, std::string_view needle) {
  return find_folded(haystack, needle) != kNotFound;
}
std::uint32_t count_folded(std::string_view haystack, std::string_view needle);

}  // namespace kestro

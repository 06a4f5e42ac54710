// A large answer compressed for the page, its parts on several threads at
// once: one gzip member whose deflate stream is the parts' streams in order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestro::window {

// The bytes of `text` each thread compresses on its own, with no window
// into the part before: small enough to share the work out, large enough
// that the text still shrinks as much as it does whole.
inline constexpr std::size_t kGzipPartBytes = 1024 * 1024;

// `text` as gzip at the fastest level, which any gzip reader takes back to
// `text` exactly; `part_bytes` (at least 1) only changes where the parts are
// cut.
std::string gzip_in_parts(std::string_view text, std::size_t part_bytes = kGzipPartBytes);

}  // namespace kestro::window

// PNG encoding of 8-bit RGBA pixels (pasted images): one fixed layout, no
// choices per image.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace kestro::platform {

// Encodes `rgba` (width * height pixels, four bytes each, rows top to bottom
// without padding) as a PNG file: the signature, IHDR (depth 8, colour type 6,
// no interlace), the zlib stream of the Sub-filtered rows (compression level
// 1) in one IDAT chunk unless it passes the chunk limit, and IEND.
Result<std::string> encode_png_rgba(std::uint32_t width, std::uint32_t height,
                                    std::string_view rgba);

}  // namespace kestro::platform

// An interface file as the program hands it to the window: Brotli bytes
// the window unpacks itself, so only the window module links the decoder.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestro::window {

// Compressed bytes (alive as long as the program) and their unpacked size.
struct PackedAsset {
  std::string_view bytes;
  std::size_t size = 0;
};

// The unpacked bytes, or none when they do not unpack to exactly `size`.
std::optional<std::string> unpack_asset(const PackedAsset& asset);

}  // namespace kestro::window

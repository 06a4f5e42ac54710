// Unpacking the interface files the window serves.
#include "desktop/gtk/packed_asset.hpp"

#include <brotli/decode.h>

#include <cstdint>

namespace kestro::window {

// Unpacks a whole asset in one call, into a buffer of its declared size.
std::optional<std::string> unpack_asset(const PackedAsset& asset) {
  std::string out(asset.size, '\0');
  // Goes in as the buffer's capacity and comes back as the bytes written, which exposes a short
  // result.
  std::size_t size = out.size();
  const auto result = BrotliDecoderDecompress(
      asset.bytes.size(), reinterpret_cast<const std::uint8_t*>(asset.bytes.data()), &size,
      reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != asset.size) return std::nullopt;
  return out;
}

}  // namespace kestro::window

// The PNG writer: Sub filter on every row, a fast deflate, only the critical
// chunks.
#include "platform/png_writer.hpp"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <vector>

#include <fmt/format.h>

namespace kestro::platform {
namespace {

constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
// PNG's limit on a chunk's length and on each image dimension.
constexpr std::size_t kMaxChunk = 0x7fffffffu;

// PNG stores its integers most significant byte first: 258 is appended as 00 00 01 02, whatever
// the byte order of the machine.
void put_u32(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value >> 24));
  out.push_back(static_cast<char>(value >> 16));
  out.push_back(static_cast<char>(value >> 8));
  out.push_back(static_cast<char>(value));
}

// The length field counts `data` alone, while the checksum covers type and data, so `typed_at` is
// taken after the length is written. `data` must not pass kMaxChunk.
void put_chunk(std::string& out, std::string_view type, std::string_view data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typed_at = out.size();
  out.append(type);
  out.append(data);
  uLong crc = crc32(0L, Z_NULL, 0);
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + typed_at);
  std::size_t left = out.size() - typed_at;
  // zlib takes the length as a uInt, narrower than size_t, so the checksum is carried over slices
  // of at most 1 GiB.
  while (left > 0) {
    const auto step = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
    crc = crc32(crc, bytes, step);
    bytes += step;
    left -= step;
  }
  put_u32(out, static_cast<std::uint32_t>(crc));
}

// Row i's filtered form: its filter type byte, then each byte less the byte of
// the pixel to its left (nothing to the left of the first pixel).
void filter_row_sub(const unsigned char* row, std::size_t length, std::vector<Bytef>& out) {
  out[0] = 1;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char left = i >= 4 ? row[i - 4] : 0;
    // The difference wraps modulo 256: 10 after 250 is stored as 16, and a decoder gets 10 back
    // from 250 + 16.
    out[i + 1] = static_cast<Bytef>(row[i] - left);
  }
}

// All rows go through one zlib stream, filtered one at a time into a reused buffer. `height` must
// not be 0: only the last row asks for Z_FINISH, and only Z_STREAM_END counts as success.
Result<std::string> deflate_rows(std::uint32_t width, std::uint32_t height, std::string_view rgba) {
  z_stream stream{};
  if (deflateInit(&stream, 1) != Z_OK) return make_error("cannot start the PNG compressor");
  const std::size_t row_bytes = std::size_t{width} * 4;
  std::vector<Bytef> filtered(row_bytes + 1);
  std::string compressed;
  std::vector<Bytef> buffer(256 * 1024);
  const auto* pixels = reinterpret_cast<const unsigned char*>(rgba.data());
  int status = Z_OK;
  for (std::uint32_t y = 0; y < height && status == Z_OK; ++y) {
    filter_row_sub(pixels + std::size_t{y} * row_bytes, row_bytes, filtered);
    stream.next_in = filtered.data();
    stream.avail_in = static_cast<uInt>(filtered.size());
    const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    do {
      stream.next_out = buffer.data();
      stream.avail_out = static_cast<uInt>(buffer.size());
      // A full output buffer may mean that more is waiting, so the call is repeated. On the last
      // row it is repeated until the status is no longer Z_OK.
      status = deflate(&stream, flush);
      compressed.append(reinterpret_cast<const char*>(buffer.data()),
                        buffer.size() - stream.avail_out);
    } while (status == Z_OK && (stream.avail_out == 0 || (flush == Z_FINISH)));
    // When the previous call filled the buffer exactly, the repeat finds nothing to do and answers
    // Z_BUF_ERROR, which must not stop the remaining rows.
    if (status == Z_BUF_ERROR) status = Z_OK;
  }
  deflateEnd(&stream);
  if (status != Z_STREAM_END) return make_error("cannot compress the PNG image data");
  return compressed;
}

}  // namespace

Result<std::string> encode_png_rgba(std::uint32_t width, std::uint32_t height,
                                    std::string_view rgba) {
  if (width == 0 || height == 0) {
    return make_error(fmt::format("invalid image size {}x{}", width, height));
  }
  if (width > kMaxChunk || height > kMaxChunk) {
    return make_error(fmt::format("image too large for PNG: {}x{}", width, height));
  }
  // The row pointers in deflate_rows rely on this exact match. A 2x1 image needs 8 bytes.
  const auto expected = static_cast<unsigned __int128>(width) * height * 4;
  if (expected != rgba.size()) {
    return make_error(fmt::format("pixel buffer of {} bytes does not match {}x{} RGBA", rgba.size(),
                                  width, height));
  }
  auto stream = deflate_rows(width, height, rgba);
  if (!stream) return stream;

  std::string png(kSignature);
  std::string header;
  put_u32(header, width);
  put_u32(header, height);
  // The list form keeps the zero bytes, which would end a C string.
  header.append({'\x08', '\x06', '\x00', '\x00', '\x00'});
  put_chunk(png, "IHDR", header);
  const std::string_view data = *stream;
  // `substr` shortens the last piece to what is left.
  for (std::size_t at = 0; at < data.size(); at += kMaxChunk) {
    put_chunk(png, "IDAT", data.substr(at, kMaxChunk));
  }
  put_chunk(png, "IEND", {});
  return png;
}

}  // namespace kestro::platform

// The pasted-image PNG writer: its exact chunk layout, filter bytes and zlib
// header, and libpng reading the pixels back.
#include "platform/png_writer.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace kestro::platform {
namespace {

// Reads a big-endian number; four bytes must be there at `at`. The unsigned view matters because a
// plain char of 0x80 or more may be negative and would spoil the shifts.
std::uint32_t be32(std::string_view bytes, std::size_t at) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
         b[3];
}

struct Chunk {
  std::string type;
  std::string data;
};

// Walks the chunks after the 8-byte signature. Each has four bytes of length, four of type, the
// data and four of checksum, hence 12 + length. An empty last chunk takes exactly 12 bytes, so the
// loop condition still admits it.
std::vector<Chunk> chunks_of(std::string_view png) {
  std::vector<Chunk> chunks;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = be32(png, at);
    Chunk chunk{std::string(png.substr(at + 4, 4)), std::string(png.substr(at + 8, length))};
    // The checksum covers the type and the data but not the length field.
    const std::string_view typed = png.substr(at + 4, 4 + length);
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    EXPECT_EQ(be32(png, at + 8 + length), crc) << chunk.type;
    chunks.push_back(std::move(chunk));
    at += 12 + length;
  }
  return chunks;
}

// `expected` must be at least the true size, or uncompress reports an error. `length` goes in as
// the room available and comes back as the bytes written, so a shorter stream shows in the
// result's size.
std::string inflate_all(std::string_view stream, std::size_t expected) {
  std::string out(expected, '\0');
  uLongf length = expected;
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                       reinterpret_cast<const Bytef*>(stream.data()), stream.size()),
            Z_OK);
  out.resize(length);
  return out;
}

std::string decode_with_libpng(const std::string& png, std::uint32_t& width,
                               std::uint32_t& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
  image.format = PNG_FORMAT_RGBA;
  // The size is known only once the header has been read and the output format chosen, so this
  // order must stay.
  std::string pixels(PNG_IMAGE_SIZE(image), '\0');
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
  width = image.width;
  height = image.height;
  png_image_free(&image);
  return pixels;
}

TEST(PngWriter, OneTransparentPixelHasTheFixedLayout) {
  auto png = encode_png_rgba(1, 1, std::string(4, '\0'));
  ASSERT_TRUE(png) << png.error();
  EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  const auto chunks = chunks_of(*png);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  // The explicit length is needed because the literal holds zero bytes, where a C string would
  // end. Two four-byte sizes and five single bytes make 13.
  EXPECT_EQ(chunks[0].data, std::string("\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 13));
  EXPECT_EQ(chunks[1].type, "IDAT");
  ASSERT_GE(chunks[1].data.size(), 2u);
  EXPECT_EQ(chunks[1].data.substr(0, 2), "\x78\x01");
  // One row of one pixel: the filter byte and four colour bytes, 5 in all.
  EXPECT_EQ(inflate_all(chunks[1].data, 5), std::string("\x01\0\0\0\0", 5));
  EXPECT_EQ(chunks[2].type, "IEND");
  EXPECT_EQ(chunks[2].data, "");
}

TEST(PngWriter, EveryRowIsSubFilteredAndDecodesBack) {
  // Unequal sizes, so that swapping width and height would show; the fixed seed gives the same
  // pixels in each run.
  const std::uint32_t width = 37, height = 23;
  std::mt19937 random(7);
  std::string rgba(std::size_t{width} * height * 4, '\0');
  for (auto& byte : rgba) byte = static_cast<char>(random());
  auto png = encode_png_rgba(width, height, rgba);
  ASSERT_TRUE(png) << png.error();

  const auto chunks = chunks_of(*png);
  ASSERT_EQ(chunks.size(), 3u);
  // The filter byte leads each row: 37 * 4 + 1 = 149 bytes, and 23 rows make 3427.
  const std::size_t row = width * 4 + 1;
  const std::string rows = inflate_all(chunks[1].data, row * height);
  ASSERT_EQ(rows.size(), row * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    EXPECT_EQ(rows[y * row], '\x01') << "row " << y;
    // Sub: each byte less the same byte of the pixel to the left.
    for (std::size_t x = 0; x < width * 4; ++x) {
      const auto raw = static_cast<unsigned char>(rgba[y * width * 4 + x]);
      // The first pixel has no left neighbour, so zero is subtracted there.
      const auto left = x >= 4 ? static_cast<unsigned char>(rgba[y * width * 4 + x - 4]) : 0;
      // The difference wraps modulo 256: 5 less 250 is -245, stored as 11.
      ASSERT_EQ(static_cast<unsigned char>(rows[y * row + 1 + x]),
                static_cast<unsigned char>(raw - left));
    }
  }

  std::uint32_t decoded_width = 0, decoded_height = 0;
  EXPECT_EQ(decode_with_libpng(*png, decoded_width, decoded_height), rgba);
  EXPECT_EQ(decoded_width, width);
  EXPECT_EQ(decoded_height, height);
}

TEST(PngWriter, RefusesWhatIsNoImage) {
  // A 2x2 image needs 16 bytes, so 15 and 17 miss by one on either side. A zero width or height is
  // refused even though its 0 bytes would match.
  const struct {
    std::uint32_t width, height;
    std::size_t bytes;
  } cases[] = {{0, 1, 0}, {1, 0, 0}, {2, 2, 15}, {2, 2, 17}, {1, 1, 0}};
  for (const auto& c : cases) {
    auto png = encode_png_rgba(c.width, c.height, std::string(c.bytes, 'x'));
    EXPECT_FALSE(png) << c.width << "x" << c.height << " with " << c.bytes;
  }
}

}  // namespace
}  // namespace kestro::platform

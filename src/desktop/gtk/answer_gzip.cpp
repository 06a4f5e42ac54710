// Compressing a large answer part by part on the loop helpers.
#include "desktop/gtk/answer_gzip.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "base/parallel_for.hpp"

namespace kestro::window {

namespace {

constexpr int kLevel = 1;
// A raw deflate stream (no zlib header), the one gzip carries.
constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 8;

struct Part {
  std::string deflated;
  uLong crc = 0;
};

// One part's deflate blocks. Every part but the last ends on a byte
// boundary with a block that is not the final one (a sync flush), so the
// next part's blocks follow it as if one compressor had made them all; the
// last part ends the stream.
Part deflate_part(std::string_view part, bool last) {
  z_stream stream{};
  if (deflateInit2(&stream, kLevel, Z_DEFLATED, kRawWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("cannot start the compressor");
  }
  Part out;
  out.deflated.resize(deflateBound(&stream, static_cast<uLong>(part.size())) + 16);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.data()));
  stream.avail_in = static_cast<uInt>(part.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.deflated.data());
  stream.avail_out = static_cast<uInt>(out.deflated.size());
  const int status = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
  const bool done = last ? status == Z_STREAM_END
                         : status == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
  out.deflated.resize(stream.total_out);
  deflateEnd(&stream);
  if (!done) throw std::runtime_error("cannot compress the answer");
  out.crc = crc32(0, reinterpret_cast<const Bytef*>(part.data()), static_cast<uInt>(part.size()));
  return out;
}

void append_le32(std::string& out, uLong value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<char>((value >> shift) & 0xff));
  }
}

}  // namespace

std::string gzip_in_parts(std::string_view text, std::size_t part_bytes) {
  // A part's size must fit the compressor's counts.
  part_bytes = std::clamp<std::size_t>(part_bytes, 1, std::size_t{1} << 30);
  const std::size_t count = std::max<std::size_t>(1, (text.size() + part_bytes - 1) / part_bytes);
  const auto part_of = [&](std::size_t index) {
    return text.substr(std::min(index * part_bytes, text.size()), part_bytes);
  };
  std::vector<Part> parts(count);
  parallel_for(count, 1, [&](std::size_t index) {
    parts[index] = deflate_part(part_of(index), index + 1 == count);
  });
  // The member's header: deflate, no name, no time, the fastest level,
  // made on Unix.
  static constexpr std::array<unsigned char, 10> kHeader{0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 4, 3};
  std::size_t total = kHeader.size() + 8;
  for (const Part& part : parts) total += part.deflated.size();
  std::string out;
  out.reserve(total);
  out.append(reinterpret_cast<const char*>(kHeader.data()), kHeader.size());
  uLong crc = crc32(0, nullptr, 0);
  for (std::size_t index = 0; index < count; ++index) {
    out += parts[index].deflated;
    crc = crc32_combine(crc, parts[index].crc, static_cast<z_off_t>(part_of(index).size()));
    std::string().swap(parts[index].deflated);
  }
  append_le32(out, crc);
  append_le32(out, static_cast<uLong>(text.size() & 0xffffffffu));
  return out;
}

}  // namespace kestro::window

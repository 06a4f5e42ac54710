// The window's compression of a large answer: whatever the parts, a gzip
// reader gives the text back exactly, its check and length verified.
#include <zlib.h>

#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/gtk/answer_gzip.hpp"

namespace kestro::window {
namespace {

// zlib's own gzip reader, which fails on a wrong check or length.
std::optional<std::string> gunzip(const std::string& packed) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + 15) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  std::string out;
  std::vector<char> buffer(64 * 1024);
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer.data(), buffer.size() - stream.avail_out);
  }
  const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  return whole ? std::optional(out) : std::nullopt;
}

// Text like a graph answer, with bytes of every value mixed in.
std::string answer_like(std::size_t size) {
  std::mt19937 random(7);
  std::string text;
  for (std::size_t k = 0; text.size() < size; ++k) {
    text += R"({"source":"Area/Note )" + std::to_string(k) + R"(.md","relation":"links_to"},)";
    if (k % 5 == 0) text.push_back(static_cast<char>(random()));
  }
  text.resize(size);
  return text;
}

TEST(AnswerGzip, AnyTextInAnyPartsComesBackExactly) {
  const std::vector<std::tuple<std::size_t, std::size_t>> cases{
      // text bytes, part bytes
      {0, kGzipPartBytes}, {1, kGzipPartBytes},
      {1000, 1},           {4096, 4096},
      {4097, 4096},        {4095, 4096},
      {300000, 7919},      {3 * kGzipPartBytes + 5, kGzipPartBytes},
  };
  for (const auto& [size, part] : cases) {
    const std::string text = answer_like(size);
    const std::string packed = gzip_in_parts(text, part);
    EXPECT_EQ(gunzip(packed), text) << size << " bytes in parts of " << part;
  }
}

TEST(AnswerGzip, AnAnswerShrinksAboutAsMuchAsWhole) {
  const std::string text = answer_like(4 * kGzipPartBytes);
  const std::string in_parts = gzip_in_parts(text);
  const std::string whole = gzip_in_parts(text, text.size());
  EXPECT_LT(in_parts.size(), text.size() / 4);
  EXPECT_LT(in_parts.size(), whole.size() + whole.size() / 20);
}

}  // namespace
}  // namespace kestro::window

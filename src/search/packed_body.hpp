// A note body as the search index keeps it: compressed, unpacked only while
// a query looks through it. The bytes of many bodies share large blocks
// mapped apart from the allocator's heap, so that a whole vault's bodies
// neither lie among the texts they were read from, which the allocator
// could then not hand back, nor leave holes in the heap when they go.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kestro {

enum class Packing {
  compressed,  // compressed when that makes it smaller
  as_is,       // copied as it is, to be compressed later (repacked)
};

class PackedBody {
 public:
  PackedBody() = default;
  explicit PackedBody(std::string_view text, Packing packing = Packing::compressed);

  // The text's length in bytes.
  std::size_t size() const { return size_; }
  // The text, unpacked into `buffer` (reused from body to body) unless it
  // is held as it is; the view lives as long as the buffer and the body.
  std::string_view unpack(std::string& buffer) const;
  std::string text() const;
  // Whether it was stored as_is and not compressed since.
  bool waits_for_packing() const { return waiting_; }
  // The same text, compressed.
  PackedBody repacked() const;

  bool operator==(const PackedBody& other) const { return text() == other.text(); }

 private:
  std::shared_ptr<const char> block_;  // keeps the bytes' block mapped
  const char* bytes_ = nullptr;        // a zstd frame, or the text itself when that is not larger
  std::size_t packed_size_ = 0;
  std::size_t size_ = 0;
  bool raw_ = true;
  bool waiting_ = false;
};

}  // namespace kestro

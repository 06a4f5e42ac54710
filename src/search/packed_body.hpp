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
#include <vector>

namespace kestro {

enum class Packing {
  compressed,  // compressed when that makes it smaller
  as_is,       // copied as it is, to be compressed later (repacked)
};

class PackedBody {
 public:
  PackedBody() = default;
  explicit PackedBody(std::string_view text, Packing packing = Packing::compressed);

  // The text's length in bytes, and the bytes it is held in.
  std::size_t size() const { return size_; }
  std::size_t stored_size() const { return packed_size_; }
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
  const void* dictionary_ = nullptr;  // the dictionary it was compressed with, if any
  bool raw_ = true;
  bool waiting_ = false;
};

// Makes, once in the process, the dictionary that bodies packed from then
// on are compressed with, from sample bodies; when the samples give none
// (too few, too short), bodies are compressed without one.
void make_body_dictionary(const std::vector<std::string_view>& samples);

}  // namespace kestro

// A note's metadata as the long-lived lists keep it (the search index, the
// kept listing): one block of bytes instead of eight texts and a list, so
// that a vault's worth of records takes a fraction of the memory, and
// copies that share the block, so that two lists holding the same note
// hold it once.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vault/note_records.hpp"

namespace kestro {

// Immutable. The block holds a table of where each text lies, then the
// texts; a text found among those already stored (the name inside the
// path, a title equal to the name, a date twice) is stored once.
class PackedMeta {
 public:
  PackedMeta() = default;  // every text empty, no tags
  explicit PackedMeta(const NoteMeta& meta);

  std::string_view path() const { return field(kPath); }
  std::string_view name() const { return field(kName); }
  std::string_view category() const { return field(kCategory); }
  std::string_view title() const { return field(kTitle); }
  std::string_view created() const { return field(kCreated); }
  std::string_view updated() const { return field(kUpdated); }
  std::string_view workspace() const { return field(kWorkspace); }
  std::size_t tag_count() const;
  std::string_view tag(std::size_t i) const { return field(kFirstTag + i); }
  std::vector<std::string_view> tags() const;

  // The record as its own texts again.
  NoteMeta unpacked() const;

  // The same texts; blocks are not compared.
  bool operator==(const PackedMeta& other) const;
  bool operator==(const NoteMeta& meta) const;

 private:
  // The fields in the order of the block's table; the tags follow.
  enum : std::size_t {
    kTitle,
    kCategory,
    kPath,
    kName,
    kCreated,
    kUpdated,
    kWorkspace,
    kFirstTag,
  };
  std::string_view field(std::size_t index) const;

  std::shared_ptr<const unsigned char[]> block_;
};

// Whether `a` comes before `b` in note order: by category, then name, both
// in byte order.
bool comes_before_in_note_order(const PackedMeta& a, const PackedMeta& b);

std::vector<NoteMeta> unpack_note_metas(const std::vector<PackedMeta>& metas);

// note_metas_to_json of the records unpacked, written straight from the
// blocks.
std::string note_metas_to_json(const std::vector<PackedMeta>& metas, bool sorted = false);

}  // namespace kestro

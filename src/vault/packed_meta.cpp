// The block of a packed record:
//   width | tag count | (offset, length) per field, then per tag | texts
// every number but the first `width` bytes wide (1, 2, 4 or 8: the least
// that holds the texts' length), offsets counted from the start of the
// texts, so that a field is found without reading the others. A record of
// short texts has a table of one byte per number.
#include "vault/packed_meta.hpp"

#include <algorithm>
#include <cstring>

#include "vault/note_meta_json.hpp"

namespace kestro {
namespace {

// The one width serves offsets, lengths and the tag count alike, so `largest` must bound them all:
// 255 still fits one byte, 256 takes two.
std::size_t width_for(std::size_t largest) {
  if (largest <= 0xFF) return 1;
  if (largest <= 0xFFFF) return 2;
  if (largest <= 0xFFFFFFFF) return 4;
  return 8;
}

void put_number(unsigned char*& at, std::size_t value, std::size_t width) {
  // Lowest byte first, whatever the machine's own order, as number_at reads it back: 300 at width
  // 2 becomes 0x2C, 0x01. `at` is left behind the number, ready for the next one.
  for (std::size_t i = 0; i < width; ++i) *at++ = static_cast<unsigned char>(value >> (8 * i));
}

std::size_t number_at(const unsigned char* at, std::size_t width) {
  std::size_t value = 0;
  // The cast comes before the shift because a byte promoted to int could not be shifted by 32 bits
  // or more.
  for (std::size_t i = 0; i < width; ++i) value |= static_cast<std::size_t>(at[i]) << (8 * i);
  return value;
}

// Where a text lies among the texts: after those stored before it, or
// inside them when it is there already.
struct Span {
  std::size_t offset = 0;
  std::size_t length = 0;
};

Span place_text(std::string& texts, std::string_view text) {
  if (text.empty()) return {};
  // A match may also run across the border of two stored texts, as only the bytes count: after
  // "ab" and "cd", the text "bc" is {1, 2}.
  if (const std::size_t at = std::string_view(texts).find(text); at != std::string_view::npos)
    return {at, text.size()};
  const Span span{texts.size(), text.size()};
  texts.append(text);
  return span;
}

}  // namespace

PackedMeta::PackedMeta(const NoteMeta& meta) {
  // The order must be that of the enum in the header, since field() finds a text by its index
  // alone. With title "Plan", category "Work" and path "Work/Plan.md", the texts are
  // "PlanWorkWork/Plan.md", and the name "Plan" is found at offset 0.
  const std::string_view fields[] = {meta.title,   meta.category, meta.path,     meta.name,
                                     meta.created, meta.updated,  meta.workspace};
  std::string texts;
  std::vector<Span> spans;
  spans.reserve(kFirstTag + meta.tags.size());
  for (const std::string_view text : fields) spans.push_back(place_text(texts, text));
  for (const std::string& tag : meta.tags) spans.push_back(place_text(texts, tag));

  // No span reaches past the texts, so their size bounds every offset and length. The tag count
  // needs its own say because empty or repeated tags add no text: 300 empty tags beside ten bytes
  // of text still need width 2.
  const std::size_t width = width_for(std::max(texts.size(), meta.tags.size()));
  // The width byte, the tag count and two numbers per span: a record without tags at width 1 has a
  // table of 1 + 1 * (1 + 2 * 7) = 16 bytes.
  const std::size_t table = 1 + width * (1 + 2 * spans.size());
  // The bytes start out uninitialised, so the writes below must fill exactly this size.
  auto block = std::make_shared_for_overwrite<unsigned char[]>(table + texts.size());
  unsigned char* at = block.get();
  *at++ = static_cast<unsigned char>(width);
  put_number(at, meta.tags.size(), width);
  for (const Span& span : spans) {
    put_number(at, span.offset, width);
    put_number(at, span.length, width);
  }
  std::memcpy(at, texts.data(), texts.size());
  block_ = std::move(block);
}

std::size_t PackedMeta::tag_count() const {
  if (!block_) return 0;
  return number_at(block_.get() + 1, block_[0]);
}

// `index` must be below kFirstTag + tag_count(); it is not checked here. The view points into the
// block and lasts only as long as some PackedMeta shares it.
std::string_view PackedMeta::field(std::size_t index) const {
  if (!block_) return {};
  const unsigned char* block = block_.get();
  const std::size_t width = block[0];
  // Even a fixed field needs the tag count, because the texts begin after the whole table: with
  // two tags at width 1 they start at 1 + (1 + 2 * 9) = 20.
  const std::size_t fields = kFirstTag + number_at(block + 1, width);
  const unsigned char* texts = block + 1 + width * (1 + 2 * fields);
  const unsigned char* span = block + 1 + width * (1 + 2 * index);
  return {reinterpret_cast<const char*>(texts) + number_at(span, width),
          number_at(span + width, width)};
}

std::vector<std::string_view> PackedMeta::tags() const {
  std::vector<std::string_view> out(tag_count());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = tag(i);
  return out;
}

NoteMeta PackedMeta::unpacked() const {
  NoteMeta meta;
  meta.path = path();
  meta.name = name();
  meta.category = category();
  meta.title = title();
  meta.tags.reserve(tag_count());
  for (const std::string_view tag : tags()) meta.tags.emplace_back(tag);
  meta.created = created();
  meta.updated = updated();
  meta.workspace = workspace();
  return meta;
}

bool PackedMeta::operator==(const PackedMeta& other) const {
  // Copies share a block and are settled here. Different blocks must still be compared, as a
  // default record equals one packed from empty texts.
  if (block_ == other.block_) return true;
  return path() == other.path() && name() == other.name() && category() == other.category() &&
         title() == other.title() && created() == other.created() && updated() == other.updated() &&
         workspace() == other.workspace() && tags() == other.tags();
}

bool PackedMeta::operator==(const NoteMeta& meta) const {
  const std::vector<std::string_view> own_tags = tags();
  return path() == meta.path && name() == meta.name && category() == meta.category &&
         title() == meta.title && created() == meta.created && updated() == meta.updated &&
         workspace() == meta.workspace &&
         std::equal(own_tags.begin(), own_tags.end(), meta.tags.begin(), meta.tags.end());
}

bool comes_before_in_note_order(const PackedMeta& a, const PackedMeta& b) {
  if (const int c = a.category().compare(b.category()); c != 0) return c < 0;
  return a.name().compare(b.name()) < 0;
}

std::vector<NoteMeta> unpack_note_metas(const std::vector<PackedMeta>& metas) {
  std::vector<NoteMeta> out;
  out.reserve(metas.size());
  for (const PackedMeta& meta : metas) out.push_back(meta.unpacked());
  return out;
}

std::string note_metas_to_json(const std::vector<PackedMeta>& metas, bool sorted) {
  return note_meta_list_json(
      metas.size(), [&](std::size_t i) -> const PackedMeta& { return metas[i]; }, sorted);
}

}  // namespace kestro

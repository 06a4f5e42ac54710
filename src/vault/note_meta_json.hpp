// Lists of note records written as compact JSON text straight from
// whatever holds them. A record is read through its texts: path(),
// name(), category(), title(), created(), updated(), workspace(),
// tag_count() and tag(i).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/json_writer.hpp"
#include "vault/note_records.hpp"

namespace kestro {

// A NoteMeta read through those texts.
class NoteMetaFields {
 public:
  explicit NoteMetaFields(const NoteMeta& meta) : meta_(meta) {}
  std::string_view path() const { return meta_.path; }
  std::string_view name() const { return meta_.name; }
  std::string_view category() const { return meta_.category; }
  std::string_view title() const { return meta_.title; }
  std::string_view created() const { return meta_.created; }
  std::string_view updated() const { return meta_.updated; }
  std::string_view workspace() const { return meta_.workspace; }
  std::size_t tag_count() const { return meta_.tags.size(); }
  std::string_view tag(std::size_t i) const { return meta_.tags[i]; }

 private:
  const NoteMeta& meta_;
};

template <class Record>
void write_note_meta_tags(JsonTextWriter& out, const Record& meta) {
  out.begin_array();
  for (std::size_t i = 0, count = meta.tag_count(); i < count; ++i) out.string(meta.tag(i));
  out.end_array();
}

// One record: its keys in field order, or with `sorted` in byte order.
template <class Record>
void write_note_meta(JsonTextWriter& out, const Record& meta, bool sorted) {
  out.begin_object();
  if (sorted) {
    out.key("category");
    out.string(meta.category());
    out.key("created");
    out.string(meta.created());
    out.key("name");
    out.string(meta.name());
    out.key("path");
    out.string(meta.path());
    out.key("tags");
    write_note_meta_tags(out, meta);
    out.key("title");
    out.string(meta.title());
    out.key("updated");
    out.string(meta.updated());
  } else {
    out.key("path");
    out.string(meta.path());
    out.key("name");
    out.string(meta.name());
    out.key("category");
    out.string(meta.category());
    out.key("title");
    out.string(meta.title());
    out.key("tags");
    write_note_meta_tags(out, meta);
    out.key("created");
    out.string(meta.created());
    out.key("updated");
    out.string(meta.updated());
  }
  out.key("workspace");
  out.string(meta.workspace());
  out.end_object();
}

// About the size of a record's text, a little more unless strings need
// escapes.
template <class Record>
std::size_t note_meta_size_hint(const Record& meta) {
  std::size_t size = 100 + meta.path().size() + meta.name().size() + meta.category().size() +
                     meta.title().size() + meta.created().size() + meta.updated().size() +
                     meta.workspace().size();
  for (std::size_t i = 0, count = meta.tag_count(); i < count; ++i) size += 3 + meta.tag(i).size();
  return size;
}

// The array of `count` records, record_of(i) giving the i-th: the text
// json_compact gives for the array of their records, or with `sorted` the
// one json_compact_sorted gives.
template <class RecordOf>
std::string note_meta_list_json(std::size_t count, const RecordOf& record_of, bool sorted) {
  std::size_t size = 2;
  for (std::size_t i = 0; i < count; ++i) size += note_meta_size_hint(record_of(i));
  JsonTextWriter out(JsonTextWriter::Form::compact);
  out.reserve(size);
  out.begin_array();
  out.elements(count, [&](JsonTextWriter& piece, std::size_t i) {
    write_note_meta(piece, record_of(i), sorted);
  });
  out.end_array();
  return out.finish();
}

}  // namespace kestro

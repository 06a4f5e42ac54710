// Writes JSON text piece by piece, without building a tree first: for large
// answers and files written straight from their records. The text is the
// one json_compact or json_pretty gives for the same values, byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestro {

class JsonTextWriter {
 public:
  enum class Form { compact, pretty };
  // Receives the text written so far whenever it grows past a chunk, and
  // the rest at finish(); without it the whole text stays in the writer.
  using Drain = std::function<void(std::string_view)>;

  explicit JsonTextWriter(Form form, Drain drain = {});

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // The key of the next member of the object being written.
  void key(std::string_view name);
  void string(std::string_view text);
  // A string already written as JSON text (append_json_string), as it is.
  void quoted(std::string_view json_text);
  void null();
  void number(std::uint64_t value);
  void strings(const std::vector<std::string>& texts);
  // The `count` elements of the array being written, element(writer, i)
  // writing the i-th: made apart on a few threads, a batch at a time, and
  // added in order, the same text as writing them one after the other.
  using Element = std::function<void(JsonTextWriter&, std::size_t)>;
  void elements(std::size_t count, const Element& element);
  // Room for a text of about this size, so that a large one is not copied
  // as it grows.
  void reserve(std::size_t bytes) { out_.reserve(bytes); }

  // Hands what is left to the drain; the text itself without one.
  std::string finish();

 private:
  void before_value();
  void open(char bracket);
  void close(char bracket);
  void line_break(std::size_t depth);
  void maybe_drain();

  Form form_;
  Drain drain_;
  std::string out_;
  // One entry per open object or array: whether it holds a member yet.
  std::vector<bool> filled_;
  bool after_key_ = false;
};

// Appends `text` as a JSON string, escaped as json_compact escapes it
// (invalid UTF-8 replaced).
void append_json_string(std::string& out, std::string_view text);
// The same without the quotes around it: a long string written in pieces.
// Escaping goes byte by byte, so a text cut anywhere between two code
// points gives the same bytes piece by piece as whole.
void append_json_string_content(std::string& out, std::string_view text);
// The size of append_json_string's text.
std::size_t json_string_size(std::string_view text);

// Many short texts as JSON strings, side by side in one buffer, each
// escaped once: for texts a large answer names over and over (the ids of a
// graph's edges, the paths of a link list), and a small buffer stays in
// the cache. `text_of(item)` gives the text of each item of `items`.
class QuotedTexts {
 public:
  template <class Items, class TextOf>
  QuotedTexts(const Items& items, TextOf text_of) {
    starts_.reserve(items.size() + 1);
    for (const auto& item : items) {
      starts_.push_back(text_.size());
      append_json_string(text_, text_of(item));
    }
    starts_.push_back(text_.size());
  }
  std::string_view operator[](std::size_t i) const {
    return std::string_view(text_).substr(starts_[i], starts_[i + 1] - starts_[i]);
  }

 private:
  std::string text_;
  std::vector<std::size_t> starts_;
};

// A long text handed on in order, a batch of pieces at a time.
using TextPieces = std::function<void(std::span<const std::string> pieces)>;

// Writes the texts of `count` elements with `separator` between two of
// them: element(out, i) appends the i-th. The elements are written apart
// on a few threads, a few thousand to a piece, and handed to `take` a batch
// at a time, so that the text is never whole in memory.
using ElementText = std::function<void(std::string& out, std::size_t i)>;
void write_element_pieces(std::size_t count, std::string_view separator, const ElementText& element,
                          const TextPieces& take);

}  // namespace kestro

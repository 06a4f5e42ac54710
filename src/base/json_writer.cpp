// The piecewise JSON writer: the library's own layout, written as it goes.
#include "base/json_writer.hpp"

#include <algorithm>

#include "base/json.hpp"
#include "base/parallel_for.hpp"
#include "base/text.hpp"

namespace kestro {
namespace {

// Text gathered before it goes to the drain, 1 MiB.
constexpr std::size_t kDrainChunk = std::size_t{1} << 20;
// Elements a thread writes at a time, and pieces made before they are
// added: a batch stays a few megabytes whatever the array's length.
constexpr std::size_t kElementsPerPiece = 2048;
// A full batch is 2048 * 32 = 65536 elements.
constexpr std::size_t kPiecesPerBatch = 32;

// Printable ASCII without quote or backslash reads the same escaped.
bool is_plain(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\') return false;
  }
  return true;
}

bool needs_escape(unsigned char byte) {
  // Unlike is_plain, this lets 0x7f and the bytes of multi-byte characters through, as JSON needs
  // no escape for them.
  return byte < 0x20 || byte == '"' || byte == '\\';
}

}  // namespace

void append_json_string_content(std::string& out, std::string_view text) {
  if (!is_valid_utf8(text)) {
    // Through the library, which replaces what is not UTF-8.
    const std::string quoted = json_compact(Json(std::string(text)));
    // Leaves out the quotes that json_compact puts at both ends.
    out.append(quoted, 1, quoted.size() - 2);
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  // Start of the bytes not yet copied; stretches without escapes are appended in one go.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!needs_escape(byte)) continue;
    out.append(text, run, i - run);
    run = i + 1;
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
  }
  out.append(text, run, text.size() - run);
}

std::size_t json_string_size(std::string_view text) {
  if (is_plain(text)) return text.size() + 2;
  std::string quoted;
  append_json_string(quoted, text);
  return quoted.size();
}

void write_element_pieces(std::size_t count, std::string_view separator, const ElementText& element,
                          const TextPieces& take) {
  constexpr std::size_t kBatch = kElementsPerPiece * kPiecesPerBatch;
  // Writes the batch that begins at `batch` into `pieces`, whose strings
  // keep their room from batch to batch.
  const auto make = [&](std::size_t batch, std::vector<std::string>& pieces) {
    const std::size_t batch_end = std::min(count, batch + kBatch);
    // Rounds up, so 5000 elements make 3 pieces, the last with 904.
    pieces.resize((batch_end - batch + kElementsPerPiece - 1) / kElementsPerPiece);
    parallel_for(pieces.size(), 1, [&](std::size_t p) {
      const std::size_t first = batch + p * kElementsPerPiece;
      const std::size_t last = std::min(batch_end, first + kElementsPerPiece);
      std::string& out = pieces[p];
      out.clear();
      for (std::size_t i = first; i < last; ++i) {
        // The test is on the index in the whole sequence, so a later piece begins with its
        // separator and the pieces join without further work.
        if (i > 0) out += separator;
        element(out, i);
      }
    });
  };
  std::vector<std::string> pieces;
  for (std::size_t batch = 0; batch < count; batch += kBatch) {
    make(batch, pieces);
    // The next batch overwrites these strings, so `take` must use or copy them before it returns.
    take(pieces);
  }
}

void append_json_string(std::string& out, std::string_view text) {
  if (is_plain(text)) {
    out += '"';
    out += text;
    out += '"';
    return;
  }
  // Anything else through the library's escaping, so the bytes match.
  out += json_compact(Json(std::string(text)));
}

JsonTextWriter::JsonTextWriter(Form form, Drain drain) : form_(form), drain_(std::move(drain)) {}

void JsonTextWriter::line_break(std::size_t depth) {
  out_ += '\n';
  out_.append(depth * 2, ' ');
}

// Writes what stands between the previous item and the next, and so must run before any key or
// value is added. A value after a key needs nothing, as key has written the colon; neither does
// one at the top level. Otherwise a comma follows an earlier member, and the pretty form starts a
// new line at the current depth.
void JsonTextWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (filled_.empty()) return;
  if (filled_.back()) out_ += ',';
  filled_.back() = true;
  if (form_ == Form::pretty) line_break(filled_.size());
}

void JsonTextWriter::open(char bracket) {
  before_value();
  out_ += bracket;
  // Pushed after before_value, which has to mark the parent as filled and not this new container.
  filled_.push_back(false);
}

void JsonTextWriter::close(char bracket) {
  const bool filled = filled_.back();
  filled_.pop_back();
  // The size after the pop is the depth of the bracket itself. An empty container skips the break
  // and stays "[]" or "{}".
  if (filled && form_ == Form::pretty) line_break(filled_.size());
  out_ += bracket;
  maybe_drain();
}

void JsonTextWriter::begin_object() {
  open('{');
}
void JsonTextWriter::end_object() {
  close('}');
}
void JsonTextWriter::begin_array() {
  open('[');
}
void JsonTextWriter::end_array() {
  close(']');
}

void JsonTextWriter::key(std::string_view name) {
  before_value();
  append_json_string(out_, name);
  out_ += form_ == Form::pretty ? ": " : ":";
  after_key_ = true;
}

void JsonTextWriter::string(std::string_view text) {
  before_value();
  append_json_string(out_, text);
}

void JsonTextWriter::quoted(std::string_view json_text) {
  before_value();
  out_ += json_text;
}

void JsonTextWriter::null() {
  before_value();
  out_ += "null";
}

void JsonTextWriter::number(std::uint64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void JsonTextWriter::strings(const std::vector<std::string>& texts) {
  begin_array();
  for (const auto& text : texts) string(text);
  end_array();
}

// Needs an open array, whose entry in filled_ it reads and sets. `element` runs on several threads
// at once, each call with the writer of its own piece, and must close whatever it opens, since
// that writer's nesting is dropped afterwards.
void JsonTextWriter::elements(std::size_t count, const Element& element) {
  std::vector<std::string> pieces;
  for (std::size_t batch = 0; batch < count; batch += kElementsPerPiece * kPiecesPerBatch) {
    const std::size_t batch_end = std::min(count, batch + kElementsPerPiece * kPiecesPerBatch);
    pieces.assign((batch_end - batch + kElementsPerPiece - 1) / kElementsPerPiece, {});
    const bool filled_before = filled_.back();
    parallel_for(pieces.size(), 1, [&](std::size_t p) {
      // A writer standing where this piece begins: as deep, and after an
      // element unless it holds the array's first.
      JsonTextWriter piece(form_);
      piece.filled_ = filled_;
      // In an empty array only piece 0 of batch 0 starts without a comma; with an element already
      // written, that one gets a comma too.
      piece.filled_.back() = filled_before || batch > 0 || p > 0;
      const std::size_t first = batch + p * kElementsPerPiece;
      const std::size_t last = std::min(batch_end, first + kElementsPerPiece);
      for (std::size_t i = first; i < last; ++i) element(piece, i);
      pieces[p] = std::move(piece.out_);
    });
    for (auto& piece : pieces) {
      out_ += piece;
      // Frees the piece as soon as it is added, so the batch isn't held twice.
      piece = {};
      maybe_drain();
    }
  }
  // Lets close put the bracket on its own line and a later value begin with a comma. With a count
  // of 0 the array stays as it was.
  if (count > 0) filled_.back() = true;
}

void JsonTextWriter::maybe_drain() {
  // Checked when a container closes and after each piece of elements, so a long run of plain
  // values in one array can gather more than a chunk.
  if (drain_ && out_.size() >= kDrainChunk) {
    drain_(out_);
    out_.clear();
  }
}

std::string JsonTextWriter::finish() {
  // Without a drain the text is moved out, leaving the writer done; with one, the return value is
  // empty.
  if (!drain_) return std::move(out_);
  if (!out_.empty()) drain_(out_);
  out_.clear();
  return {};
}

}  // namespace kestro

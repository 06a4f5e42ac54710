// The piecewise JSON writer: the library's own layout, written as it goes.
#include "base/json_writer.hpp"

#include <algorithm>

#include "base/json.hpp"

namespace kestro {
namespace {

constexpr std::size_t kDrainChunk = std::size_t{1} << 20;

// Printable ASCII without quote or backslash reads the same escaped.
bool is_plain(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
  });
}

}  // namespace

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
  filled_.push_back(false);
}

void JsonTextWriter::close(char bracket) {
  const bool filled = filled_.back();
  filled_.pop_back();
  if (filled && form_ == Form::pretty) line_break(filled_.size());
  out_ += bracket;
  maybe_drain();
}

void JsonTextWriter::begin_object() { open('{'); }
void JsonTextWriter::end_object() { close('}'); }
void JsonTextWriter::begin_array() { open('['); }
void JsonTextWriter::end_array() { close(']'); }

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

void JsonTextWriter::maybe_drain() {
  if (drain_ && out_.size() >= kDrainChunk) {
    drain_(out_);
    out_.clear();
  }
}

std::string JsonTextWriter::finish() {
  if (!drain_) return std::move(out_);
  if (!out_.empty()) drain_(out_);
  out_.clear();
  return {};
}

}  // namespace kestro

/*
 * Writes a value tree by walking it depth first and handing libyaml one event at a time. One class
 * owns the emitter and remembers the first failure; the other turns each kind of value into events
 * and picks the style of its scalars. A tag travels down as an argument until it reaches the node
 * that carries it. Output collects in a string owned by the entry function, which returns it only
 * when the whole event sequence went through.
 */
#include "yaml/yaml_write.hpp"

#include <string_view>

#include <yaml.h>

#include "base/text.hpp"
#include "yaml/yaml_schema.hpp"

namespace kestro {
namespace {

// libyaml calls this whenever it flushes its buffer, so one document may arrive in several parts.
// Returning 1 reports success.
int append_output(void* data, unsigned char* buffer, size_t size) {
  static_cast<std::string*>(data)->append(reinterpret_cast<const char*>(buffer), size);
  return 1;
}

// libyaml's signatures want a mutable pointer, but its event initialisers copy the text, so the
// const string is not changed.
yaml_char_t* yaml_text(const std::string& text) {
  return reinterpret_cast<yaml_char_t*>(const_cast<char*>(text.c_str()));
}

// Lines of text read best as a literal block. Kept out: other line breaks
// (CR, U+0085, U+2028, U+2029), which a block would not carry as they are,
// and trailing blank lines, whose "keep" marker makes the emitter end the
// document with "...".
bool suits_literal_block(std::string_view text) {
  if (text.find('\n') == std::string_view::npos) return false;
  // "a\nb" and "a\nb\n" may become blocks; "a\n\n" and a text of line breaks alone may not.
  if (text.find_first_not_of('\n') == std::string_view::npos || ends_with(text, "\n\n"))
    return false;
  return text.find('\r') == std::string_view::npos &&
         text.find("\xC2\x85") == std::string_view::npos &&
         text.find("\xE2\x80\xA8") == std::string_view::npos &&
         text.find("\xE2\x80\xA9") == std::string_view::npos;
}

class Emitter {
 public:
  // The emitter keeps the address of `out`, so the string must outlive this object.
  explicit Emitter(std::string& out) {
    ok_ = yaml_emitter_initialize(&raw_) != 0;
    if (!ok_) return;
    yaml_emitter_set_output(&raw_, append_output, &out);
    yaml_emitter_set_unicode(&raw_, 1);
    // A negative width means no limit; otherwise libyaml would fold long texts at its default
    // width.
    yaml_emitter_set_width(&raw_, -1);
    yaml_emitter_set_indent(&raw_, 2);
    yaml_emitter_set_break(&raw_, YAML_LN_BREAK);
  }
  ~Emitter() { yaml_emitter_delete(&raw_); }
  // A copy would make two destructors free the same libyaml buffers.
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;

  // Hands an initialised event to the emitter, which takes it over; a
  // failed initialisation (ok false) leaves nothing to free.
  bool emit(bool initialised, yaml_event_t& event) {
    // After a failure no event reaches libyaml any more, but one that was initialised still owns
    // memory and has to be freed here.
    if (!ok_) {
      if (initialised) yaml_event_delete(&event);
      return false;
    }
    if (!initialised || yaml_emitter_emit(&raw_, &event) == 0) ok_ = false;
    return ok_;
  }

  bool ok() const { return ok_; }
  std::string error() const {
    // A failed event initialisation sets no problem text in the emitter, hence the general
    // message.
    return raw_.problem != nullptr ? raw_.problem : "the YAML writer failed";
  }

 private:
  yaml_emitter_t raw_{};
  bool ok_ = false;
};

class DocumentWriter {
 public:
  explicit DocumentWriter(Emitter& emitter) : emitter_(emitter) {}

  bool document(const YamlValue& root) {
    yaml_event_t event;
    // libyaml accepts events only in this nesting, and && stops at the first failure. The 1 passed
    // to the document start and end makes them implicit, which leaves out the markers.
    return emitter_.emit(yaml_stream_start_event_initialize(&event, YAML_UTF8_ENCODING), event) &&
           emitter_.emit(yaml_document_start_event_initialize(&event, nullptr, nullptr, nullptr, 1),
                         event) &&
           value(root, {}) && emitter_.emit(yaml_document_end_event_initialize(&event, 1), event) &&
           emitter_.emit(yaml_stream_end_event_initialize(&event), event);
  }

 private:
  bool value(const YamlValue& v, const std::string& tag) {
    switch (v.kind) {
      case YamlValue::Kind::Null:
        return plain(tag, "null");
      case YamlValue::Kind::Bool:
        return plain(tag, v.boolean ? "true" : "false");
      case YamlValue::Kind::Int:
        return plain(tag, format_yaml_int(v.integer));
      case YamlValue::Kind::Float:
        return plain(tag, format_yaml_float(v.real));
      case YamlValue::Kind::String:
        return string(tag, v.text);
      case YamlValue::Kind::Sequence:
        return sequence(tag, v);
      case YamlValue::Kind::Mapping:
        return mapping(tag, v);
      case YamlValue::Kind::Tagged:
        // A node carries one tag; an inner tag of its own wins.
        if (v.items.empty()) return plain(v.text, "null");
        // The current tag is replaced, not joined: "!a" around "!b" around 1 is written as "!b 1".
        return value(v.items.front(), v.text);
    }
    return false;
  }

  bool scalar(const std::string& tag, const std::string& text, yaml_scalar_style_t style,
              bool plain_implicit) {
    // The two flags tell libyaml that the tag may be left out in plain and in quoted style. With a
    // tag both are false, so it is written.
    const bool untagged = tag.empty();
    yaml_event_t event;
    const int ok = yaml_scalar_event_initialize(
        &event, nullptr, untagged ? nullptr : yaml_text(tag), yaml_text(text),
        static_cast<int>(text.size()), untagged && plain_implicit, untagged, style);
    return emitter_.emit(ok != 0, event);
  }

  bool plain(const std::string& tag, const std::string& text) {
    return scalar(tag, text, YAML_PLAIN_SCALAR_STYLE, true);
  }

  bool string(const std::string& tag, const std::string& raw_text) {
    // Repaired before the checks below, so that they judge the text that is written; libyaml
    // refuses invalid UTF-8.
    const std::string text = is_valid_utf8(raw_text) ? raw_text : lossy_utf8(raw_text);
    // Quoted when plain would read as null, a boolean or a number; the
    // emitter itself quotes what plain style cannot carry.
    if (!plain_scalar_is_text(text))
      return scalar(tag, text, YAML_SINGLE_QUOTED_SCALAR_STYLE, false);
    // Reached only by texts that resolve to themselves: "12" was quoted above, "a\nb" becomes a
    // block, and "a: b" goes on to the style libyaml picks.
    if (suits_literal_block(text)) return scalar(tag, text, YAML_LITERAL_SCALAR_STYLE, true);
    return scalar(tag, text, YAML_ANY_SCALAR_STYLE, true);
  }

  // The tag belongs to the list itself, so the items start without one. An empty list comes out as
  // "[]" although block style is asked for.
  bool sequence(const std::string& tag, const YamlValue& v) {
    yaml_event_t event;
    if (!emitter_.emit(yaml_sequence_start_event_initialize(&event, nullptr,
                                                            tag.empty() ? nullptr : yaml_text(tag),
                                                            tag.empty(), YAML_BLOCK_SEQUENCE_STYLE),
                       event))
      return false;
    for (const YamlValue& item : v.items)
      if (!value(item, {})) return false;
    return emitter_.emit(yaml_sequence_end_event_initialize(&event), event);
  }

  bool mapping(const std::string& tag, const YamlValue& v) {
    yaml_event_t event;
    if (!emitter_.emit(yaml_mapping_start_event_initialize(&event, nullptr,
                                                           tag.empty() ? nullptr : yaml_text(tag),
                                                           tag.empty(), YAML_BLOCK_MAPPING_STYLE),
                       event))
      return false;
    // libyaml tells keys from values by position alone, so each key must be followed at once by
    // its value.
    for (const auto& [key, item] : v.entries)
      if (!value(key, {}) || !value(item, {})) return false;
    return emitter_.emit(yaml_mapping_end_event_initialize(&event), event);
  }

  Emitter& emitter_;
};

}  // namespace

Result<std::string> write_yaml_document(const YamlValue& root) {
  // Declared before the emitter and so destroyed after it. On failure the partial text is dropped.
  std::string out;
  Emitter emitter(out);
  DocumentWriter writer(emitter);
  if (!writer.document(root)) return make_error(emitter.error());
  return out;
}

}  // namespace kestro

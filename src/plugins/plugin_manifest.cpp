/*
 * Finds the plugins of a vault and reads their plugin.json files. discover_plugins visits each
 * folder under _plugins, and read_plugin_folder loads the text, parses it and checks that the
 * entrypoint exists. Parsing is event driven: the JSON parser calls ManifestReader, which fills a
 * PluginMeta and stops at the first error, while the shared cursor tells it the position to
 * report. A folder that fails is logged and left out, so one broken plugin does not hide the
 * others.
 */
#include "plugins/plugin_manifest.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "base/text.hpp"
#include "config/config.hpp"
#include "platform/fs_write.hpp"

namespace kestro {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStructName = "struct PluginMeta";
constexpr std::size_t kFieldCount = 5;

// The order must match kFieldNames and the element order of the array form, since indexes are cast
// straight to Field. kUnknown equals kFieldCount, so it must not be used to index seen_.
enum Field : int { kName, kDescription, kVersion, kEntrypoint, kArgs, kUnknown };

constexpr std::array<std::string_view, kFieldCount> kFieldNames{"name", "description", "version",
                                                                "entrypoint", "args"};

Field field_of(std::string_view key) {
  for (std::size_t i = 0; i < kFieldNames.size(); ++i)
    if (kFieldNames[i] == key) return static_cast<Field>(i);
  return kUnknown;
}

// Reads a manifest while the parser goes, so that every error knows where
// the reader stood. Depth 1 is the top-level object or array; anything
// deeper under an unknown key is skipped.
class ManifestReader : public JsonSax {
 public:
  explicit ManifestReader(JsonCursor& cursor) : cursor_(cursor) {}

  bool null() override { return scalar(nullptr, std::nullopt); }
  bool boolean(bool v) override { return scalar(v, std::nullopt); }
  bool number_integer(number_integer_t v) override { return scalar(v, std::nullopt); }
  bool number_unsigned(number_unsigned_t v) override { return scalar(v, std::nullopt); }
  bool number_float(number_float_t v, const string_t&) override { return scalar(v, std::nullopt); }
  // Only strings pass a text along; the other scalars pass nullopt, which is how scalar() tells a
  // wrong type.
  bool string(string_t& v) override { return scalar(v, v); }
  bool binary(binary_t&) override { return fail("binary values are not JSON"); }

  bool start_object(std::size_t) override { return open(false); }
  bool start_array(std::size_t) override { return open(true); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& k) override {
    // Keys of nested objects are ignored, so a "name" inside an unknown field neither sets the
    // plugin's name nor counts as a duplicate.
    if (depth_ != 1) return true;
    current_ = field_of(k);
    if (current_ != kUnknown) {
      // Only known fields are checked for duplicates; an unknown key may repeat. Returning false
      // stops the parser.
      if (seen_[current_]) return fail(fmt::format("duplicate field `{}`", k));
      seen_[current_] = true;
    }
    return true;
  }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    // The first error wins, so a message already set by fail() is not overwritten.
    if (error_.empty()) error_ = json_parse_error_text(cursor_.text(), position, ex);
    return false;
  }

  const std::string& error() const { return error_; }
  // Moves the result out, so call it once, after a successful run.
  PluginMeta take() { return std::move(meta_); }

 private:
  bool fail(const std::string& message) {
    if (error_.empty()) error_ = json_error_at(message, cursor_.position());
    return false;
  }

  // The field the next value at depth 1 belongs to.
  Field target() {
    // In the object form key() has already set the field. In the array form each call consumes one
    // position, so it must run exactly once per value at depth 1: the third element has index 2
    // and becomes kVersion. A sixth is unknown but still counted, which lets close() reject it.
    if (!top_is_array_) return current_;
    const std::size_t index = elements_++;
    current_ = index < kFieldCount ? static_cast<Field>(index) : kUnknown;
    if (index < kFieldCount) seen_[current_] = true;
    return index < kFieldCount ? current_ : kUnknown;
  }

  bool scalar(const Json& value, const std::optional<std::string>& text) {
    const std::string desc = json_unexpected_text(value);
    if (depth_ == 0) return fail(fmt::format("invalid type: {}, expected {}", desc, kStructName));
    if (depth_ == 1) {
      const Field field = target();
      // Checked before the type, so an unknown field accepts a value of any kind.
      if (field == kUnknown) return true;
      if (field == kArgs) return fail(fmt::format("invalid type: {}, expected a sequence", desc));
      if (!text) return fail(fmt::format("invalid type: {}, expected a string", desc));
      store(field, *text);
      return true;
    }
    // Other values at this depth or below lie inside an unknown field and are dropped.
    if (depth_ == 2 && in_args_) {
      if (!text) return fail(fmt::format("invalid type: {}, expected a string", desc));
      meta_.args.push_back(*text);
    }
    return true;
  }

  void store(Field field, const std::string& text) {
    switch (field) {
      case kName:
        meta_.name = text;
        break;
      case kDescription:
        meta_.description = text;
        break;
      case kVersion:
        meta_.version = text;
        break;
      case kEntrypoint:
        meta_.entrypoint = text;
        break;
      // scalar() has already dealt with kArgs and kUnknown, so neither gets here.
      default:
        break;
    }
  }

  bool open(bool array) {
    const std::string desc = json_unexpected_text(array ? Json::array() : Json::object());
    if (depth_ == 0) {
      top_is_array_ = array;
    } else if (depth_ == 1) {
      const Field field = target();
      if (field == kArgs && array) {
        in_args_ = true;
      } else if (field == kArgs) {
        return fail(fmt::format("invalid type: {}, expected a sequence", desc));
      } else if (field != kUnknown) {
        return fail(fmt::format("invalid type: {}, expected a string", desc));
      }
    } else if (depth_ == 2 && in_args_) {
      // Arguments must be plain strings, so a nested array or object is refused.
      return fail(fmt::format("invalid type: {}, expected a string", desc));
    }
    // Raised only after the checks, which need the depth of the enclosing container. For
    // {"args":["x"]} the object opens at 0 and the list at 1, so "x" arrives at depth 2 with
    // in_args_ set.
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    if (depth_ == 1) in_args_ = false;
    // Required fields can only be judged once the top-level container closes.
    if (depth_ != 0) return true;
    if (top_is_array_) {
      // The entrypoint is the fourth element, so an array passes with four or five. Three elements
      // fail with "invalid length 3", and six fail because of the count.
      if (elements_ > kFieldCount || !seen_[kName] || !seen_[kEntrypoint])
        return fail(fmt::format("invalid length {}, expected {} with {} elements", elements_,
                                kStructName, kFieldCount));
      return true;
    }
    // Only name and entrypoint are required; description, version and args stay empty when absent.
    if (!seen_[kName]) return fail("missing field `name`");
    if (!seen_[kEntrypoint]) return fail("missing field `entrypoint`");
    return true;
  }

  // Held by reference, so the cursor must outlive the reader. It is the same cursor the parser
  // advances, which is what makes the error positions current.
  JsonCursor& cursor_;
  PluginMeta meta_;
  std::string error_;
  int depth_ = 0;
  bool top_is_array_ = false;
  bool in_args_ = false;
  std::size_t elements_ = 0;
  Field current_ = kUnknown;
  std::array<bool, kFieldCount> seen_{};
};

// The whole file as UTF-8 text, or the error text.
Result<std::string> read_manifest_text(const fs::path& manifest) {
  std::string text;
  if (const auto ec = read_file(manifest, text)) return make_error(os_error_text(ec));
  // Checked before parsing, so a badly encoded file gets this message and not a JSON syntax error.
  if (!is_valid_utf8(text)) return make_error("stream did not contain valid UTF-8");
  return text;
}

std::optional<PluginMeta> read_plugin_folder(const fs::path& folder) {
  std::error_code ec;
  const fs::path manifest = folder / "plugin.json";
  // A folder without a plugin.json is skipped without a warning; the later failures are logged.
  if (!fs::exists(fs::status(manifest, ec))) return std::nullopt;
  const auto warn = [&](const std::string& error) {
    log_warn("plugins", fmt::format("invalid plugin.json in {}: {}", path_to_text(folder), error));
  };
  auto text = read_manifest_text(manifest);
  if (!text) {
    warn(text.error());
    return std::nullopt;
  }
  auto meta = parse_plugin_manifest(*text);
  if (!meta) {
    warn(meta.error());
    return std::nullopt;
  }
  if (!fs::exists(fs::status(folder / meta->entrypoint, ec))) {
    log_warn("plugins",
             fmt::format("{}: entrypoint '{}' not found, skipped", meta->name, meta->entrypoint));
    return std::nullopt;
  }
  meta->dir = path_to_text(folder);
  return std::move(*meta);
}

}  // namespace

Result<PluginMeta> parse_plugin_manifest(std::string_view text) {
  JsonCursor cursor(text);
  ManifestReader reader(cursor);
  if (!json_sax_run(cursor, reader)) {
    // Covers a run that stopped without the reader recording a reason, so the caller does not get
    // an empty message.
    if (reader.error().empty()) {
      return make_error(ErrorKind::parse, json_error_at("invalid JSON", cursor.position()));
    }
    return make_error(ErrorKind::parse, reader.error());
  }
  return reader.take();
}

std::vector<PluginMeta> discover_plugins(const fs::path& vault_root) {
  const fs::path plugins_dir = vault_root / "_plugins";
  std::error_code ec;
  fs::directory_iterator it(plugins_dir, ec);
  // A missing or unreadable _plugins folder gives an empty list with no log line.
  if (ec) return {};
  std::vector<PluginMeta> found;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    // An error while advancing ends the scan but keeps the plugins found so far.
    if (ec) break;
    const fs::path folder = plugins_dir / it->path().filename();
    std::error_code type_ec;
    // status follows symbolic links, so a link to a plugin folder counts as a folder.
    if (!fs::is_directory(fs::status(folder, type_ec))) continue;
    if (auto meta = read_plugin_folder(folder)) found.push_back(std::move(*meta));
  }
  // Directory order is up to the file system, so sorting gives a steady list. Plugins that share a
  // name are all kept, in the order they were met.
  std::stable_sort(found.begin(), found.end(), [](const PluginMeta& a, const PluginMeta& b) {
    return byte_less(a.name, b.name);
  });
  log_info("plugins", fmt::format("discovered {} plugin(s)", found.size()));
  return found;
}

Json plugin_meta_to_json(const PluginMeta& meta) {
  Json obj = Json::object();
  obj["name"] = meta.name;
  obj["description"] = meta.description;
  obj["version"] = meta.version;
  obj["entrypoint"] = meta.entrypoint;
  obj["args"] = meta.args;
  obj["dir"] = meta.dir;
  return obj;
}

JsonValue plugin_entries_to_value(const std::vector<PluginMeta>& plugins) {
  JsonValue list = JsonValue::array();
  // Built from plugin_meta_to_json, so a key added there shows up in this form too.
  for (const auto& meta : plugins) list.push_back(to_value(plugin_meta_to_json(meta)));
  return list;
}

PluginMeta clone_plugin_meta(const PluginMeta& meta) {
  return meta;
}

}  // namespace kestro
